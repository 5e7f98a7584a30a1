// The debug console: which engine and debug lines it shows, in one edit per
// batch; the scrolling, wrapping, clearing and score commands; its layout.
#include "ui/DebugConsole.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A little of everything an engine prints while it searches.
const std::vector<std::string> Output = {
    "id name Fake",
    "info depth 5 score cp 12 pv h2e2 h9g7",
    "info depth 5 nps 123456",
    "information only", // not an info line: the word is longer
    "bestmove h2e2 ponder h9g7",
};

std::string Text(const TDebugConsole& c)
{
    return c.memDebug->toPlainText().toStdString();
}

// Lines enough to overflow any text area of the console's size.
std::vector<std::string> ManyLines(int count, const std::string& prefix)
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(prefix + std::to_string(i));
    return lines;
}

// Counts the events a widget receives of one type.
class TEventCounter : public QObject {
public:
    explicit TEventCounter(QEvent::Type type)
        : m_Type(type)
    {
    }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == m_Type)
            ++Count;
        return false;
    }

private:
    QEvent::Type m_Type;
};

TEST(DebugConsole, EngineLinesAreFilteredByTheBoxes)
{
    struct Case {
        bool show, noInfo, onlyPv;
        const char* text; // what the console holds afterwards
    };
    const Case cases[] = {
        {false, false, false, ""}, {false, true, false, ""},
        {true, false, false,
            "id name Fake\ninfo depth 5 score cp 12 pv h2e2 h9g7\ninfo depth 5 nps 123456\ninformation only\n"
            "bestmove h2e2 ponder h9g7"},
        {true, false, true,
            "id name Fake\ninfo depth 5 score cp 12 pv h2e2 h9g7\ninformation only\nbestmove h2e2 ponder h9g7"},
        {true, true, false, "id name Fake\ninformation only\nbestmove h2e2 ponder h9g7"},
        {true, true, true, "id name Fake\ninformation only\nbestmove h2e2 ponder h9g7"}, // "No info" wins
    };
    for (const Case& c : cases) {
        TDebugConsole console;
        console.cbShow->setChecked(c.show);
        console.cbNoInfo->setChecked(c.noInfo);
        console.cbOnlyPv->setChecked(c.onlyPv);
        console.AppendEngineOutput(Output);
        EXPECT_EQ(Text(console), c.text) << c.show << c.noInfo << c.onlyPv;
    }
}

TEST(DebugConsole, ABatchIsAppendedInOneEditAfterTheLinesBefore)
{
    TDebugConsole console;
    console.cbShow->setChecked(true);
    console.AppendEngineOutput({"uciok"});
    QSignalSpy edits(console.memDebug->document(), &QTextDocument::contentsChange);
    console.AppendEngineOutput(Output);
    EXPECT_EQ(edits.count(), 1) << "the text area is changed once for the whole batch";
    EXPECT_EQ(console.memDebug->blockCount(), 1 + int(Output.size()));
    EXPECT_EQ(Text(console),
        "uciok\nid name Fake\ninfo depth 5 score cp 12 pv h2e2 h9g7\ninfo depth 5 nps 123456\ninformation only\n"
        "bestmove h2e2 ponder h9g7");
    // A batch the filters leave empty changes nothing, not even by an empty line.
    console.cbNoInfo->setChecked(true);
    console.AppendEngineOutput({"info depth 6", "info nps 1"});
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(console.memDebug->blockCount(), 1 + int(Output.size()));
}

TEST(DebugConsole, OnlyTheLastLinesAreKept)
{
    TDebugConsole console;
    console.cbShow->setChecked(true);
    const int extra = 150;
    console.AppendEngineOutput(ManyLines(TDebugConsole::MaxLines - 100, "a"));
    console.AppendEngineOutput(ManyLines(extra + 100, "b"));
    QTextDocument* doc = console.memDebug->document();
    EXPECT_EQ(doc->blockCount(), TDebugConsole::MaxLines);
    EXPECT_EQ(doc->firstBlock().text(), "a" + QString::number(extra)) << "the oldest lines went first";
    EXPECT_EQ(doc->lastBlock().text(), "b" + QString::number(extra + 99));
}

TEST(DebugConsole, DebugLinesNeedBothShowBoxes)
{
    struct Case {
        bool show, showDebug, shown;
    };
    const Case cases[] = {
        {false, false, false},
        {false, true, false},
        {true, false, false},
        {true, true, true},
    };
    for (const Case& c : cases) {
        TDebugConsole console;
        console.cbShow->setChecked(c.show);
        console.cbShowDebugInfo->setChecked(c.showDebug);
        console.AppendDebugLine("[GUI]position startpos");
        console.AppendDebugLine("[DEBUG]stopped");
        EXPECT_EQ(Text(console), c.shown ? "[GUI]position startpos\n[DEBUG]stopped" : "") << c.show << c.showDebug;
    }
}

TEST(DebugConsole, AutoScrollFollowsTheEndOtherwiseTheViewStays)
{
    struct Case {
        bool autoScroll;
        bool fromEnd; // the view was at the end before (else at the top)
        bool debugLine; // appended as a debug line (else as engine output)
    };
    const Case cases[] = {
        {true, false, false},
        {true, false, true},
        {false, false, false},
        {false, true, false}, // the editor on its own would follow the end
        {false, true, true},
    };
    for (const Case& c : cases) {
        TDebugConsole console;
        console.cbShow->setChecked(true);
        console.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&console));
        QScrollBar* bar = console.memDebug->verticalScrollBar();
        console.AppendEngineOutput(ManyLines(100, "first "));
        ASSERT_GT(bar->maximum(), 0) << "the text overflows";
        bar->setValue(c.fromEnd ? bar->maximum() : 0);
        const int before = bar->value();
        console.cbAutoScroll->setChecked(c.autoScroll);
        if (c.debugLine) {
            for (const std::string& line : ManyLines(100, "[DEBUG]"))
                console.AppendDebugLine(QString::fromStdString(line));
        } else {
            console.AppendEngineOutput(ManyLines(100, "second "));
        }
        ASSERT_GT(bar->maximum(), before) << "more text to scroll";
        EXPECT_EQ(bar->value(), c.autoScroll ? bar->maximum() : before) << c.autoScroll << c.fromEnd << c.debugLine;
    }
}

TEST(DebugConsole, WordWrapFollowsItsBox)
{
    TDebugConsole console;
    EXPECT_EQ(console.memDebug->lineWrapMode(), QPlainTextEdit::NoWrap);
    console.cbWordWrap->click();
    EXPECT_EQ(console.memDebug->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    console.cbWordWrap->click();
    EXPECT_EQ(console.memDebug->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST(DebugConsole, ClearIsTheOnlyCommandOfThePopupMenu)
{
    TDebugConsole console;
    console.cbShow->setChecked(true);
    console.AppendEngineOutput(Output);
    ASSERT_FALSE(Text(console).empty());
    console.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&console));
    // A right click on the text; the menu is read and its "C" pressed once it is up.
    QStringList commands;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (const QAction* a : menu->actions())
                commands << a->text();
            QTest::keyClick(menu, Qt::Key_C);
        }
    });
    QWidget* text = console.memDebug->viewport();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 20), text->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(text, &click);
    QCoreApplication::processEvents();
    EXPECT_EQ(commands.join('|').toStdString(), "&Clear");
    EXPECT_TRUE(Text(console).empty());
    EXPECT_EQ(console.memDebug->blockCount(), 1);
    console.AppendDebugLine("[GUI]isready");
    EXPECT_EQ(Text(console), "[GUI]isready") << "no empty line is left above";
}

TEST(DebugConsole, ScoreAsksOncePerClickAndDoesNothingElse)
{
    TDebugConsole console;
    console.cbShow->setChecked(true);
    console.AppendDebugLine("[GUI]go depth 8");
    QSignalSpy asked(&console, &TDebugConsole::ScoreAsked);
    console.btnScore->click();
    EXPECT_EQ(asked.count(), 1);
    console.btnScore->click();
    EXPECT_EQ(asked.count(), 2);
    EXPECT_EQ(Text(console), "[GUI]go depth 8");
}

TEST(DebugConsole, ShowConsoleShowsAHiddenConsoleAndLeavesAVisibleOneAlone)
{
    for (bool visible : {false, true}) {
        TDebugConsole console;
        if (visible) {
            console.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&console));
        }
        TEventCounter shown(QEvent::Show), raised(QEvent::ZOrderChange);
        console.installEventFilter(&shown);
        console.installEventFilter(&raised);
        console.ShowConsole();
        EXPECT_TRUE(console.isVisible());
        EXPECT_EQ(shown.Count > 0, !visible) << visible;
        EXPECT_EQ(raised.Count > 0, !visible) << visible;
    }
}

TEST(DebugConsole, AFloatingToolWindowWithTheBoxesAsTheyStart)
{
    TDebugConsole console;
    EXPECT_EQ(console.windowTitle(), "Debug Window");
    EXPECT_EQ(console.windowType(), Qt::Tool);
    EXPECT_EQ(console.size(), QSize(600, 300));
    EXPECT_TRUE(console.memDebug->isReadOnly());
    EXPECT_EQ(console.memDebug->palette().color(QPalette::Base), QColor(181, 223, 214));
    EXPECT_EQ(console.memDebug->palette().color(QPalette::Text), QColor(Qt::black));
    struct Case {
        QAbstractButton* control;
        const char* text;
        bool checked;
    };
    const Case cases[] = {
        {console.cbShow, "Show", false},
        {console.cbShowDebugInfo, "Show debug info", true},
        {console.cbNoInfo, "No info", false},
        {console.cbOnlyPv, "Only info with pv", false},
        {console.cbWordWrap, "WordWrap", false},
        {console.cbAutoScroll, "AutoScroll", true},
        {console.btnScore, "&Score", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.control->text(), c.text);
        EXPECT_EQ(c.control->isChecked(), c.checked) << c.text;
        EXPECT_TRUE(c.control->isEnabled()) << c.text;
    }
}

// The application's font while a test runs.
class TAppFont {
public:
    explicit TAppFont(const QFont& font) { QApplication::setFont(font); }
    ~TAppFont() { QApplication::setFont(m_Was); }

private:
    QFont m_Was = QApplication::font();
};

TEST(DebugConsole, EveryTextIsShownInFullWhateverTheFont)
{
    struct Case {
        const char* family; // nullptr: the application's own
        int points;
        bool asDesigned; // every control at its designed place, the panel 70 pixels high
    };
    const Case cases[] = {
        {"DejaVu Sans", 9, true},
        {nullptr, 0, false},
        {"Noto Sans CJK SC", 9, false}, // the sans-serif font of a Chinese desktop
        {"Noto Sans CJK SC", 12, false},
        {"DejaVu Sans", 16, false},
    };
    for (const Case& f : cases) {
        SCOPED_TRACE(f.family ? f.family : "the application's font");
        SCOPED_TRACE(f.points);
        TAppFont font(f.family ? QFont(f.family, f.points) : QApplication::font());
        TDebugConsole console;
        // The places as designed: column and row of each control.
        struct Place {
            QAbstractButton* control;
            int left, top;
        };
        const Place places[] = {
            {console.cbShow, 11, 31},
            {console.cbShowDebugInfo, 178, 31},
            {console.cbNoInfo, 338, 31},
            {console.cbOnlyPv, 11, 50},
            {console.cbWordWrap, 178, 50},
            {console.cbAutoScroll, 338, 50},
            {console.btnScore, 350, 5},
        };
        QWidget* panel = console.btnScore->parentWidget();
        for (const Place& p : places) {
            SCOPED_TRACE(p.control->text().toStdString());
            EXPECT_EQ(p.control->parentWidget(), panel);
            const QRect place = p.control->geometry();
            // A check box needs the height of its box and of a line of text;
            // the margins for the focus frame it asks for besides may be cut.
            const int height = qobject_cast<QCheckBox*>(p.control) ? std::max(p.control->fontMetrics().height(),
                                   p.control->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, p.control))
                                                                   : p.control->sizeHint().height();
            EXPECT_GE(place.width(), p.control->sizeHint().width()) << "the text is cut";
            EXPECT_GE(place.height(), height) << "the text is cut";
            EXPECT_LT(place.bottom(), panel->height()) << "inside the panel";
            EXPECT_LT(place.right(), console.width()) << "inside the window";
            if (f.asDesigned) {
                EXPECT_EQ(place.topLeft(), QPoint(p.left, p.top));
            } else {
                EXPECT_GE(place.left(), p.left);
                EXPECT_GE(place.top(), p.top);
            }
            for (const Place& other : places) {
                // Neighbours in a row or column stay in line; no two controls overlap.
                const QRect there = other.control->geometry();
                if (other.top == p.top) {
                    EXPECT_EQ(there.top(), place.top()) << "in line with " << other.control->text().toStdString();
                }
                if (other.left == p.left) {
                    EXPECT_EQ(there.left(), place.left()) << "in line with " << other.control->text().toStdString();
                }
                if (other.control != p.control) {
                    EXPECT_FALSE(place.intersects(there)) << "overlaps " << other.control->text().toStdString();
                }
            }
        }
        if (f.asDesigned) {
            EXPECT_EQ(panel->height(), 70);
        }

        // A picture with some traffic, for review.
        console.cbShow->setChecked(true);
        console.AppendDebugLine("[GUI]uci");
        console.AppendEngineOutput({"id name Fake", "uciok"});
        console.AppendDebugLine("[GUI]position startpos moves h2e2");
        console.AppendDebugLine("[GUI]go wtime 300000 btime 300000");
        console.AppendEngineOutput(Output);
        console.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&console));
        const QString name = f.family
            ? QStringLiteral("debug-console-%1-%2.png").arg(QString(f.family).remove(' ')).arg(f.points)
            : QStringLiteral("debug-console.png");
        QDir().mkpath(QStringLiteral(KELMIRA_SCREENSHOT_DIR));
        EXPECT_TRUE(console.grab().save(QStringLiteral(KELMIRA_SCREENSHOT_DIR) + "/" + name));
    }
}

} // namespace
