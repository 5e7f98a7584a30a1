#pragma once

#include <QColor>
#include <QString>

class QMainWindow;

// The looks of the program ("样式"), by their stored number.
enum TLook : int {
    lkOffice = 0, // Fusion in light blue-grey, the toolbars shaded, as an office suite's window
    lkXp = 1, // the platform's own style and colours
    lkStandard = 2, // Fusion with its plain colours
    lkCount
};

// The background of the grids (book, search lines, game information) in every look.
QColor GridColor();

// The style a look uses: Fusion for Office and standard; for XP the style the
// application started with, or Qt's Windows style where that was Fusion
// itself (a desktop without a style of its own), so that the looks differ.
QString LookStyleName(int look);

// Gives the application the look's style and colours, and the window's
// toolbars, menu bar and grids their share of it. A number out of range is
// taken as Office. The style and colours the application started with are
// noted on the first call, so XP can go back to them.
void ApplyLook(QMainWindow* window, int look);
