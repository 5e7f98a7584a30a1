#include "ui/Looks.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTableView>
#include <QToolBar>

namespace {

// What the application had before any look was applied.
struct TStartLook {
    QString Style;
    QPalette Palette;
};

const TStartLook& StartLook()
{
    static const TStartLook start {QApplication::style()->name(), QApplication::palette()};
    return start;
}

bool IsFusion(const QString& style)
{
    return style.compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

// Every role of every group: the disabled texts greyed.
QPalette MakePalette(const QColor& window, const QColor& button, const QColor& text, const QColor& highlight,
    const QColor& mid, const QColor& disabled)
{
    QPalette p(button, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, window.lighter(106));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, button.lighter(104));
    p.setColor(QPalette::Mid, mid);
    p.setColor(QPalette::Dark, mid.darker(130));
    p.setColor(QPalette::Shadow, mid.darker(200));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    p.setColor(QPalette::ToolTipText, Qt::black);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Link, highlight);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, mid);
    return p;
}

// Light blue-grey, as the windows of an office suite of the 2000s.
QPalette OfficePalette()
{
    return MakePalette(QColor(221, 231, 245), QColor(230, 238, 250), QColor(21, 32, 54), QColor(49, 106, 197),
        QColor(150, 172, 206), QColor(136, 148, 166));
}

// Beige and blue, as the desktop of those years, where the platform has no style of its own.
QPalette LunaPalette()
{
    return MakePalette(QColor(236, 233, 216), QColor(241, 239, 226), Qt::black, QColor(49, 106, 197),
        QColor(172, 168, 153), QColor(161, 161, 146));
}

// The shaded toolbars and menu bar of the Office look.
const char* const kOfficeToolBar = "QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                   " stop:0 #f4f8fe, stop:0.5 #dde8f8, stop:1 #c3d6f1);"
                                   " border: 1px solid #a6c0e6; border-radius: 3px; margin: 1px; }";
const char* const kOfficeMenuBar = "QMenuBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                   " stop:0 #eef4fd, stop:1 #cfdff5); }";

} // namespace

QColor GridColor()
{
    return QColor(181, 223, 214);
}

QString LookStyleName(int look)
{
    if (look != lkXp)
        return QStringLiteral("Fusion");
    const QString native = StartLook().Style;
    return IsFusion(native) ? QStringLiteral("Windows") : native;
}

void ApplyLook(QMainWindow* window, int look)
{
    if (look < 0 || look >= lkCount)
        look = lkOffice;
    const TStartLook& start = StartLook();
    const QString name = LookStyleName(look);
    if (QApplication::style()->name().compare(name, Qt::CaseInsensitive) != 0)
        if (QStyle* style = QStyleFactory::create(name))
            QApplication::setStyle(style); // the application owns it
    if (look == lkOffice)
        QApplication::setPalette(OfficePalette());
    else if (look == lkXp)
        QApplication::setPalette(IsFusion(start.Style) ? LunaPalette() : start.Palette);
    else
        QApplication::setPalette(QApplication::style()->standardPalette());
    // The widgets take the colours from posted events: taken now, the grids
    // below are set over the new colours, and the window reads as it looks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);

    const bool office = look == lkOffice;
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        bar->setStyleSheet(office ? QString::fromLatin1(kOfficeToolBar) : QString());
    window->menuBar()->setStyleSheet(office ? QString::fromLatin1(kOfficeMenuBar) : QString());
    // Only the grids' background is their own; selection and headers follow the look.
    QPalette grid;
    grid.setColor(QPalette::Base, GridColor());
    for (QTableView* table : window->findChildren<QTableView*>())
        table->setPalette(grid);
}
