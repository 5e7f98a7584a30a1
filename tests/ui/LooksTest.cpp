// The three looks: their styles and colours, the shaded toolbars, and the grids' own background.
#include "ui/Looks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>

#include <set>
#include <utility>

namespace {

struct TSeen {
    QString Style;
    QColor Window, Button, Highlight;
    QColor GridBase;
    bool ShadedToolBar;
};

TEST(Looks, ThreeDistinctLooksAndTheGridsKeepTheirColourInEach)
{
    QMainWindow window;
    QToolBar* bar = window.addToolBar(QStringLiteral("常用"));
    auto* grid = new QTableWidget(2, 2);
    window.setCentralWidget(grid);
    window.menuBar()->addMenu(QStringLiteral("文件(&F)"));

    std::vector<TSeen> seen;
    for (int look : {lkOffice, lkXp, lkStandard}) {
        ApplyLook(&window, look);
        const QPalette p = QApplication::palette();
        seen.push_back({QApplication::style()->name(), p.color(QPalette::Window), p.color(QPalette::Button),
            p.color(QPalette::Highlight), grid->palette().color(QPalette::Base), !bar->styleSheet().isEmpty()});
        const TSeen& s = seen.back();
        EXPECT_EQ(s.Style.compare(LookStyleName(look), Qt::CaseInsensitive), 0) << look << " " << s.Style.toStdString();
        EXPECT_EQ(s.GridBase, GridColor()) << look;
        EXPECT_EQ(s.ShadedToolBar, look == lkOffice) << look;
        EXPECT_EQ(grid->palette().color(QPalette::Highlight), p.color(QPalette::Highlight))
            << "only the grid's background is its own";
    }
    EXPECT_EQ(GridColor(), QColor(181, 223, 214));
    EXPECT_EQ(seen[lkOffice].Style.toLower(), "fusion");
    EXPECT_EQ(seen[lkStandard].Style.toLower(), "fusion");
    EXPECT_NE(seen[lkXp].Style.toLower(), "fusion") << "the platform's own look, or Windows where that is Fusion";
    // Office is blue-grey: more blue than red in its window colour.
    EXPECT_GT(seen[lkOffice].Window.blue(), seen[lkOffice].Window.red() + 10);
    EXPECT_EQ(seen[lkStandard].Window, QApplication::style()->standardPalette().color(QPalette::Window));
    for (size_t a = 0; a < seen.size(); ++a)
        for (size_t b = a + 1; b < seen.size(); ++b)
            EXPECT_TRUE(
                seen[a].Style != seen[b].Style || seen[a].Window != seen[b].Window || seen[a].Button != seen[b].Button)
                << "looks " << a << " and " << b << " are the same";

    // Going back gives the same look again; a number out of range is Office.
    ApplyLook(&window, 7);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), seen[lkOffice].Window);
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    EXPECT_FALSE(bar->styleSheet().isEmpty());
}

} // namespace
