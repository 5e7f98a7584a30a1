// The pictures of the toolbar commands, 24 x 24: simple pictograms in one
// palette (slate outlines, paper, one accent colour each), drawn on a 24-unit
// grid with antialiasing so that they read the same in menus and on buttons.
#include "AssetArt.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace {

// These colours are shared between icons, and many edges and gradients are derived from them with
// darker() and lighter(). Changing one therefore shifts the shades made from it too.
const QColor kInk(52, 64, 84); // outlines
const QColor kPaper(252, 252, 248);
const QColor kBlue(47, 109, 181); // navigation arrows, floppy
const QColor kGreen(46, 140, 72);
const QColor kRed(196, 40, 34);
const QColor kYellow(242, 193, 78);
const QColor kGrid(120, 96, 60); // the little boards

// Round caps reach half the pen width beyond the end points, so shapes need that much room to the
// picture's edge.
QPen Ink(double width = 1.2)
{
    return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The gradient runs along y only, so the x position of a shape does not matter. Beyond y0 and y1
// the end colours simply continue. The values are in the painter's current coordinates and turn
// with it, which Pencil uses.
QLinearGradient Vertical(const QColor& top, const QColor& bottom, double y0 = 2, double y1 = 22)
{
    QLinearGradient g(0, y0, 0, y1);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// A sheet of paper with its top-right corner folded.
void Sheet(QPainter& p, const QRectF& r, double fold = 5)
{
    // The outline cuts the top right corner off diagonally; the fold drawn afterwards fills the
    // inner side of that cut.
    QPainterPath sheet;
    sheet.moveTo(r.left(), r.top());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.right(), r.bottom());
    sheet.lineTo(r.left(), r.bottom());
    sheet.closeSubpath();
    // Pen and brush are left changed on return, as in the other helpers that do not save the
    // painter. Code that draws after such a call has to set its own.
    p.setPen(Ink());
    p.setBrush(Vertical(kPaper, QColor(226, 230, 236), r.top(), r.bottom()));
    p.drawPath(sheet);
    QPainterPath corner;
    // Left open on purpose of the stroke: filling closes the triangle by itself, while the pen
    // draws just the two inner edges. The diagonal is already there from the outline.
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(QColor(210, 216, 226));
    p.drawPath(corner);
}

// Text lines on a sheet (a game record).
void Lines(QPainter& p, const QRectF& r, int count)
{
    // The height of r is not looked at, so the caller picks a count that fits. Lines are 3 units
    // apart: with top 8 and count 4 they lie at 8.5, 11.5, 14.5 and 17.5.
    p.setPen(QPen(QColor(110, 124, 146), 1.2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < count; ++i) {
        const double y = r.top() + 0.5 + i * 3.0;
        // Every second line ends 2 units earlier, which gives the ragged edge of text.
        const double right = i % 2 ? r.right() - 2 : r.right();
        p.drawLine(QPointF(r.left(), y), QPointF(right, y));
    }
}

// A small board: a grid of lines with a red and a black piece on it.
void LittleBoard(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kGrid.darker(130), 1));
    p.setBrush(QColor(240, 214, 160));
    p.drawRect(r);
    p.setPen(QPen(kGrid, 0.8));
    const int columns = 3, rows = 3;
    // Starts at 1 because the rectangle has already drawn the outer edges; that leaves two inner
    // lines in each direction.
    for (int i = 1; i < columns; ++i) {
        const double x = r.left() + r.width() * i / columns;
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    }
    for (int i = 1; i < rows; ++i) {
        const double y = r.top() + r.height() * i / rows;
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    // Slightly less than a third of the shorter side, so a piece stays smaller than one square. A
    // board of 8 by 8 has squares of 2.67 and pieces of 2.5. They sit on two diagonally opposite
    // inner crossings, red at the lower left.
    const double d = std::min(r.width(), r.height()) / 3.2;
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(r.left() + r.width() / 3, r.bottom() - r.height() / 3), d / 2, d / 2);
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(QPointF(r.right() - r.width() / 3, r.top() + r.height() / 3), d / 2, d / 2);
}

// A clipboard: the board, its clip, and the paper on it.
QRectF Clipboard(QPainter& p)
{
    // Draws from back to front and returns the area left for contents. The paper spans 6 to 18 by
    // 7 to 20.5, and the margins reduce that to 7.5 to 16.5 by 9 to 19. Callers draw into the
    // returned rectangle instead of repeating these numbers.
    p.setPen(Ink());
    p.setBrush(Vertical(QColor(196, 150, 96), QColor(150, 104, 58)));
    p.drawRoundedRect(QRectF(3.5, 3.5, 17, 19), 2, 2);
    const QRectF paper(6, 7, 12, 13.5);
    p.setBrush(kPaper);
    p.setPen(QPen(QColor(150, 150, 150), 0.8));
    p.drawRect(paper);
    p.setPen(Ink());
    // The clip comes last so that it overlaps the top edge of the wooden board.
    p.setBrush(Vertical(QColor(210, 216, 226), QColor(150, 160, 176), 1.5, 6));
    p.drawRoundedRect(QRectF(8, 1.5, 8, 4.5), 1.5, 1.5);
    return paper.adjusted(1.5, 2, -1.5, -1.5);
}

// Two sheets, the one behind shifted up and left.
QRectF TwoSheets(QPainter& p)
{
    // The rear sheet has to be drawn first, so the front one hides its lower right part.
    Sheet(p, QRectF(2.5, 2.5, 12, 15), 4);
    const QRectF front(8.5, 6.5, 13, 15.5);
    Sheet(p, front, 4);
    // The contents begin 5 units down, just below the fold of 4. The result is 10.5, 11.5 with a
    // size of 9 by 8.5.
    return QRectF(front.left() + 2, front.top() + 5, front.width() - 4, front.height() - 7);
}

// A solid triangle pointing left (dir -1) or right (dir 1) with its tip at x.
void Triangle(QPainter& p, double tipX, double dir, const QColor& color)
{
    // The base lies 8 units behind the tip, against dir: tip 14 with dir -1 has its base at 22,
    // tip 16 with dir 1 at 8. The shape is centred on y 12.
    QPainterPath t;
    t.moveTo(tipX, 12);
    t.lineTo(tipX - dir * 8, 5);
    t.lineTo(tipX - dir * 8, 19);
    t.closeSubpath();
    p.setPen(QPen(color.darker(140), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Vertical(color.lighter(135), color));
    p.drawPath(t);
}

// Here x is the middle of the bar, not its left edge. It spans y 5 to 19, the same height as
// Triangle, so the two line up.
void Bar(QPainter& p, double x, const QColor& color)
{
    p.setPen(QPen(color.darker(140), 1));
    p.setBrush(Vertical(color.lighter(135), color));
    p.drawRoundedRect(QRectF(x - 1.75, 5, 3.5, 14), 1, 1);
}

// An arrow head at the end of a curve, pointing along angle (degrees, screen coordinates).
void ArrowHead(QPainter& p, QPointF tip, double angleDegrees, double size, const QColor& color)
{
    // Since y grows downwards, 0 points right, 90 down, 180 left and 270 up.
    const double a = angleDegrees * M_PI / 180;
    // Both vectors start from the tip: back runs the length of the head against its direction,
    // side is at right angles to it. For angle 0, size 5 and tip (10, 13.5) they are (-5, 0) and
    // (0, 3), so the base corners are (5, 16.5) and (5, 10.5).
    const QPointF back(-std::cos(a) * size, -std::sin(a) * size);
    const QPointF side(-std::sin(a) * size * 0.6, std::cos(a) * size * 0.6);
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip + back + side);
    head.lineTo(tip + back - side);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(head);
}

// An engine's chip: a round piece of the side's colour with a small processor on it.
void EngineChip(QPainter& p, bool red)
{
    const QColor face = red ? kRed : QColor(44, 44, 48);
    // The bright centre is up and left of the disc's own centre at 12, which makes the piece look
    // domed and lit from the top left.
    QRadialGradient fill(QPointF(9, 8), 13);
    fill.setColorAt(0, face.lighter(150));
    fill.setColorAt(1, face.darker(115));
    p.setPen(QPen(face.darker(160), 1.2));
    p.setBrush(fill);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    p.setPen(QPen(QColor(255, 240, 220), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(4.5, 4.5, 15, 15));
    // The processor: a square with two pins a side.
    p.setPen(QPen(QColor(255, 240, 220), 1.2, Qt::SolidLine, Qt::FlatCap));
    // The two values mirror each other about 12 and serve as x for the upper and lower pins and as
    // y for the left and right ones. Flat caps make the pins stop exactly at the body's edges, 8.5
    // and 15.5.
    for (double at : {10.5, 13.5}) {
        p.drawLine(QPointF(at, 6.5), QPointF(at, 8.5));
        p.drawLine(QPointF(at, 15.5), QPointF(at, 17.5));
        p.drawLine(QPointF(6.5, at), QPointF(8.5, at));
        p.drawLine(QPointF(15.5, at), QPointF(17.5, at));
    }
    p.setBrush(QColor(255, 240, 220));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(8.5, 8.5, 7, 7), 1, 1);
    // The core takes the colour of the piece, so it reads as an opening in the processor.
    p.setBrush(face.darker(110));
    p.drawRect(QRectF(10.5, 10.5, 3, 3));
}

// A pencil from the bottom left to the top right, its tip at (x, y).
void Pencil(QPainter& p, QPointF tip)
{
    // The translation and rotation must not leak into the caller's drawing, hence the save here
    // and the restore at the end.
    p.save();
    p.translate(tip);
    // A negative angle turns counter-clockwise, so +x now points up and to the right. The pencil
    // is 16.5 long; with its tip at (11.5, 19.5) the other end comes to about (23.2, 7.8).
    p.rotate(-45);
    // Along +x from the tip.
    QPainterPath point;
    point.moveTo(0, 0);
    point.lineTo(4, -2);
    point.lineTo(4, 2);
    point.closeSubpath();
    p.setPen(QPen(kInk, 0.8));
    p.setBrush(QColor(238, 210, 160));
    p.drawPath(point);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(0.8, 0), 0.8, 0.6);
    // In the turned frame y runs across the pencil, so the limits -2 and 2 shade it from one side
    // to the other.
    p.setBrush(Vertical(QColor(255, 206, 84), QColor(220, 150, 30), -2, 2));
    p.drawRect(QRectF(4, -2, 10, 4));
    p.setBrush(QColor(230, 120, 130));
    p.drawRect(QRectF(14, -2, 2.5, 4));
    p.restore();
}

void DrawNew(QPainter& p)
{
    Sheet(p, QRectF(3.5, 2.5, 14, 19), 5);
    Lines(p, QRectF(6, 9, 8, 6), 2);
    // A star in the corner: something new.
    QPainterPath star;
    const QPointF c(16.5, 16.5);
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, alternate between radius 6 and 2.4 and make a star of
        // five points. Subtracting a quarter turn puts the first corner straight up, at (16.5,
        // 10.5).
        const double a = i * M_PI / 5 - M_PI / 2, r = i % 2 ? 2.4 : 6;
        const QPointF at = c + QPointF(std::cos(a) * r, std::sin(a) * r);
        if (i == 0)
            star.moveTo(at);
        else
            star.lineTo(at);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(196, 128, 10), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Vertical(QColor(255, 236, 120), QColor(245, 170, 30), 10, 22));
    p.drawPath(star);
}

void DrawOpen(QPainter& p)
{
    // The back of the folder with its tab, a sheet, then the front flap tilted open.
    QPainterPath back;
    // The three parts depend on their order. The flap begins at y 11.5 and hides most of the
    // sheet, of which mainly the strip from 9.5 shows.
    back.moveTo(2.5, 19.5);
    back.lineTo(2.5, 5.5);
    back.lineTo(8.5, 5.5);
    back.lineTo(10.5, 7.5);
    back.lineTo(19.5, 7.5);
    back.lineTo(19.5, 19.5);
    back.closeSubpath();
    p.setPen(Ink());
    p.setBrush(Vertical(kYellow.darker(115), kYellow.darker(135)));
    p.drawPath(back);
    p.setBrush(kPaper);
    p.drawRect(QRectF(5.5, 9.5, 12, 7));
    QPainterPath front;
    front.moveTo(2.5, 19.5);
    front.lineTo(6, 11.5);
    front.lineTo(22, 11.5);
    front.lineTo(19.5, 19.5);
    front.closeSubpath();
    p.setBrush(Vertical(kYellow.lighter(120), kYellow, 11, 20));
    p.drawPath(front);
}

void DrawSave(QPainter& p)
{
    QPainterPath body;
    // The top right corner is bevelled, from 18 to 20.5, to give the outline of a floppy disk.
    body.moveTo(3.5, 3.5);
    body.lineTo(18, 3.5);
    body.lineTo(20.5, 6);
    body.lineTo(20.5, 20.5);
    body.lineTo(3.5, 20.5);
    body.closeSubpath();
    p.setPen(Ink());
    p.setBrush(Vertical(kBlue.lighter(130), kBlue));
    p.drawPath(body);
    // The shutter and its window, the label below.
    p.setBrush(QColor(214, 220, 228));
    p.drawRect(QRectF(7.5, 3.5, 9, 6));
    p.setBrush(kBlue.darker(120));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(13, 4.5, 2, 4));
    p.setPen(Ink(1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(6.5, 12.5, 11, 8));
    p.setPen(QPen(QColor(150, 160, 176), 1));
    p.drawLine(QPointF(8.5, 15), QPointF(15.5, 15));
    p.drawLine(QPointF(8.5, 17.5), QPointF(15.5, 17.5));
}

void DrawReverse(QPainter& p)
{
    // Two arcs chasing round a little board: the board turns half round.
    LittleBoard(p, QRectF(8, 8, 8, 8));
    const QColor arrow = kBlue;
    p.setPen(QPen(arrow, 2, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(3, 3, 18, 18);
    // Arc angles are in sixteenths of a degree, counter-clockwise from three o'clock. The arcs run
    // from 100 to 230 and from 280 to 410, which is 50, so each is the other turned by 180
    // degrees.
    p.drawArc(ring, 100 * 16, 130 * 16);
    p.drawArc(ring, 280 * 16, 130 * 16);
    // Heads at the arcs' ends (counter-clockwise from the start angles).
    auto onRing = [](double degrees) {
        const double a = degrees * M_PI / 180;
        // The sine is subtracted because arc angles go counter-clockwise while y grows downwards;
        // 230 degrees gives about (6.2, 18.9), at the lower left.
        return QPointF(12 + 9 * std::cos(a), 12 - 9 * std::sin(a));
    };
    // The tips are pushed a little past the arc ends so the heads cover the blunt ends of the
    // strokes. The second head is the first turned half round: 240 is 60 + 180 and the offset is
    // negated. Changing the arcs means changing these angles too.
    ArrowHead(p, onRing(230) + QPointF(0.6, 1.4), 60, 5, arrow);
    ArrowHead(p, onRing(50) + QPointF(-0.6, -1.4), 240, 5, arrow);
}

void DrawClock(QPainter& p)
{
    QRadialGradient face(QPointF(10, 9), 12);
    face.setColorAt(0, Qt::white);
    face.setColorAt(1, QColor(214, 224, 236));
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(face);
    p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
    p.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::RoundCap));
    // Steps of three hours give four marks. The angle runs clockwise from twelve, so sine gives x
    // and minus cosine gives y: h = 3 draws from (19.2, 12) to (20.3, 12).
    for (int h = 0; h < 12; h += 3) {
        const double a = h * M_PI / 6;
        p.drawLine(QPointF(12 + 7.2 * std::sin(a), 12 - 7.2 * std::cos(a)),
            QPointF(12 + 8.3 * std::sin(a), 12 - 8.3 * std::cos(a)));
    }
    p.setPen(QPen(kInk, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 12), QPointF(12, 6));
    p.setPen(QPen(kRed, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 12), QPointF(16.5, 14.5));
    // The hub goes on last and hides the place where the two hands meet.
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(12, 12), 1.3, 1.3);
}

void DrawDemo(QPainter& p)
{
    QRadialGradient fill(QPointF(9, 8), 14);
    fill.setColorAt(0, kGreen.lighter(150));
    fill.setColorAt(1, kGreen.darker(110));
    p.setPen(QPen(kGreen.darker(160), 1.2));
    p.setBrush(fill);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    QPainterPath play;
    // The corners average to x = (9.5 + 17 + 9.5) / 3 = 12, so the triangle's weight sits at the
    // middle of the disc although its box lies to the right.
    play.moveTo(9.5, 7);
    play.lineTo(17, 12);
    play.lineTo(9.5, 17);
    play.closeSubpath();
    p.setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(play);
}

void DrawAnalyze(QPainter& p)
{
    // The handle goes first; the lens drawn over it hides its rounded inner end.
    p.setPen(QPen(kInk, 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14.5, 14.5), QPointF(20.5, 20.5));
    QRadialGradient glass(QPointF(8, 7), 9);
    glass.setColorAt(0, Qt::white);
    glass.setColorAt(1, QColor(170, 206, 236));
    p.setPen(QPen(kInk, 1.8));
    p.setBrush(glass);
    p.drawEllipse(QRectF(2.5, 2.5, 13, 13));
    // A rising line of scores seen through the glass.
    p.setPen(QPen(kGreen, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The values of y fall from 11.5 to 6.5, which on the screen is a rise.
    p.drawPolyline(QPolygonF({QPointF(5.5, 11.5), QPointF(8, 8.5), QPointF(10, 10), QPointF(12.5, 6.5)}));
}

void DrawMoveNow(QPainter& p)
{
    QPainterPath bolt;
    // The zigzag comes from the two level steps at y 13.5 and 9.5; without them the path would be
    // a plain slanted sliver.
    bolt.moveTo(14, 1.5);
    bolt.lineTo(5, 13.5);
    bolt.lineTo(11, 13.5);
    bolt.lineTo(9, 22.5);
    bolt.lineTo(19, 9.5);
    bolt.lineTo(13, 9.5);
    bolt.closeSubpath();
    p.setPen(QPen(QColor(176, 110, 10), 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Vertical(QColor(255, 236, 120), QColor(245, 170, 30)));
    p.drawPath(bolt);
}

void DrawTakeBack(QPainter& p)
{
    // A hooked arrow going back to the left.
    const QColor c = QColor(206, 110, 30);
    QPainterPath path;
    path.moveTo(19.5, 19);
    // The second control point is nearly level with the end, so the curve arrives almost
    // horizontally and meets the head that points left.
    path.cubicTo(QPointF(21, 11), QPointF(15, 8), QPointF(7.5, 8.5));
    p.setPen(QPen(c, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // The head reaches back from 2.5 to 9.5 and so covers the round end of the stroke at 7.5.
    ArrowHead(p, QPointF(2.5, 8.5), 180, 7, c);
}

void DrawFirst(QPainter& p)
{
    // The bar covers 3.25 to 6.75, clear of the first tip at 8. DrawLast uses the positions
    // mirrored about 12: 5, 8 and 14 become 19, 16 and 10. Move both together to keep the pair
    // matching.
    Bar(p, 5, kBlue);
    Triangle(p, 8, -1, kBlue);
    Triangle(p, 14, -1, kBlue);
}

void DrawBackFive(QPainter& p)
{
    // The tips mirror those of DrawForwardFive, 4 with 20 and 11 with 13. The triangles overlap by
    // one unit, so the second is painted over the base of the first.
    Triangle(p, 4, -1, kBlue);
    Triangle(p, 11, -1, kBlue);
}

void DrawBack(QPainter& p)
{
    Triangle(p, 8, -1, kBlue);
}

void DrawForward(QPainter& p)
{
    Triangle(p, 16, 1, kBlue);
}

void DrawForwardFive(QPainter& p)
{
    Triangle(p, 13, 1, kBlue);
    Triangle(p, 20, 1, kBlue);
}

void DrawLast(QPainter& p)
{
    Triangle(p, 10, 1, kBlue);
    Triangle(p, 16, 1, kBlue);
    Bar(p, 19, kBlue);
}

void DrawGoto(QPainter& p)
{
    // A list of moves, an arrow pointing at one of them.
    Sheet(p, QRectF(8.5, 2.5, 13, 19), 4);
    Lines(p, QRectF(11, 8, 8, 12), 4);
    p.setPen(Qt::NoPen);
    // Partly transparent, so the text line at y 14.5 still shows through. The band is centred on
    // 13.5, the height of the arrow.
    p.setBrush(QColor(255, 214, 110, 200));
    p.drawRect(QRectF(10.5, 12.2, 9.5, 2.6));
    p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(1.5, 13.5), QPointF(6, 13.5));
    ArrowHead(p, QPointF(10, 13.5), 0, 5, kBlue);
}

void DrawEditPosition(QPainter& p)
{
    LittleBoard(p, QRectF(2.5, 2.5, 15, 16));
    // After the board, so that the pencil lies across it.
    Pencil(p, QPointF(11.5, 19.5));
}

void DrawCopyPosition(QPainter& p)
{
    const QRectF room = TwoSheets(p);
    // The width is used for both sides to keep the board square. The room of 9 by 8.5 becomes 10
    // by 10, starting at (10, 10), which still ends above the sheet's lower edge at 22.
    LittleBoard(p, QRectF(room.left() - 0.5, room.top() - 1.5, room.width() + 1, room.width() + 1));
}

void DrawPastePosition(QPainter& p)
{
    const QRectF room = Clipboard(p);
    // The room is 9 by 10; taking half a unit off the top and bottom makes the board square.
    LittleBoard(p, room.adjusted(0, 0.5, 0, -0.5));
}

void DrawCopyGame(QPainter& p)
{
    // The sheets are drawn while the argument is evaluated, before Lines starts, so the text ends
    // up on top. The fourth line falls at y 21, still on the sheet, which ends at 22.
    Lines(p, TwoSheets(p), 4);
}

void DrawPasteGame(QPainter& p)
{
    // As in DrawCopyGame, the call in the argument paints the background first. Lines at 9.5 to
    // 18.5 fit the room, which ends at 19.
    Lines(p, Clipboard(p), 4);
}

// Two links of a chain, tilted; with broken, a gap and a red stroke across.
void Chain(QPainter& p, bool broken)
{
    p.save();
    p.translate(12, 12);
    p.rotate(-45);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, 2.4, Qt::SolidLine, Qt::RoundCap));
    // Moves the links apart by this much each. Whole, they span -10.5 to 0.5 and -0.5 to 10.5 and
    // overlap by one unit; broken, they end at -2 and begin at 2.
    const double gap = broken ? 2.5 : 0;
    // A corner radius of half the height turns the ends into half circles.
    p.drawRoundedRect(QRectF(-10.5 - gap, -3.5, 11, 7), 3.5, 3.5);
    p.drawRoundedRect(QRectF(-0.5 + gap, -3.5, 11, 7), 3.5, 3.5);
    p.restore();
    if (broken) {
        p.setPen(QPen(kRed, 2.2, Qt::SolidLine, Qt::RoundCap));
        // Drawn after the restore, so these are plain icon coordinates. The strokes run at right
        // angles to the chain, one across the middle of each link.
        p.drawLine(QPointF(15, 4), QPointF(20, 9));
        p.drawLine(QPointF(4, 15), QPointF(9, 20));
    }
}

// A small screen with the chain's cue: a letter A (automatic) or a hand on a board (manual).
void DrawAutoMode(QPainter& p)
{
    p.setPen(Ink());
    p.setBrush(Vertical(QColor(200, 224, 250), QColor(150, 190, 232)));
    p.drawRoundedRect(QRectF(2.5, 3.5, 19, 14), 2, 2);
    p.drawLine(QPointF(9, 20.5), QPointF(15, 20.5));
    p.drawLine(QPointF(12, 17.5), QPointF(12, 20.5));
    QPainterPath a;
    a.moveTo(8, 15);
    a.lineTo(12, 6);
    a.lineTo(16, 15);
    p.setPen(QPen(kBlue.darker(120), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(a);
    // The ends lie close to the legs of the A at this height, so the crossbar joins both without
    // sticking out.
    p.drawLine(QPointF(9.8, 11.5), QPointF(14.2, 11.5));
}

void DrawManualMode(QPainter& p)
{
    LittleBoard(p, QRectF(2, 10, 12, 12));
    // A person: head and shoulders.
    p.setPen(Ink());
    p.setBrush(QColor(250, 214, 170));
    p.drawEllipse(QRectF(13, 2, 7, 7));
    p.setBrush(kGreen);
    QPainterPath body;
    body.moveTo(10.5, 19);
    // With both control points at y 11 the curve peaks at 13, leaving a gap below the head, which
    // ends at 9. Closing the path gives the straight lower edge.
    body.cubicTo(10.5, 11, 22.5, 11, 22.5, 19);
    body.closeSubpath();
    p.drawPath(body);
}

void DrawRefresh(QPainter& p)
{
    p.setPen(QPen(kGreen, 2.4, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(4, 4, 16, 16);
    // The arcs cover 30 to 180 and 210 to 360 degrees, leaving a gap of 30 degrees after each.
    p.drawArc(ring, 30 * 16, 150 * 16);
    p.drawArc(ring, 210 * 16, 150 * 16);
    auto onRing = [](double degrees) {
        const double a = degrees * M_PI / 180;
        // The radius of 8 has to match ring, whose box is 16 wide.
        return QPointF(12 + 8 * std::cos(a), 12 - 8 * std::sin(a));
    };
    // Going counter-clockwise the first arc ends at the far left moving down and the second at the
    // far right moving up, hence 90 and 270. Each tip is moved 1.2 further along that direction.
    ArrowHead(p, onRing(180) + QPointF(0, 1.2), 90, 5, kGreen);
    ArrowHead(p, onRing(0) + QPointF(0, -1.2), 270, 5, kGreen);
}

void DrawSyncBoard(QPainter& p)
{
    LittleBoard(p, QRectF(9, 9, 13, 13));
    p.setPen(Ink());
    p.setBrush(Vertical(QColor(200, 224, 250), QColor(150, 190, 232)));
    // Painted after the board because the screen overlaps its top left corner.
    p.drawRoundedRect(QRectF(2, 2, 10, 8), 1.5, 1.5);
    p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 11), QPointF(6, 17));
    // Half the width of the head is 2.7, so it ends at x 8.7, just left of the board at 9.
    ArrowHead(p, QPointF(6, 19), 90, 4.5, kBlue);
}

void DrawArena(QPainter& p)
{
    // A cup on a stand.
    p.setPen(Ink());
    p.setBrush(Vertical(kYellow.lighter(120), kYellow.darker(115)));
    QPainterPath cup;
    cup.moveTo(6, 3);
    cup.lineTo(18, 3);
    // The second curve mirrors the first about x 12; change their control points in pairs to keep
    // the cup even.
    cup.cubicTo(18, 11, 15, 14, 12, 14);
    cup.cubicTo(9, 14, 6, 11, 6, 3);
    cup.closeSubpath();
    p.drawPath(cup);
    p.setBrush(Qt::NoBrush);
    // Half circles for the handles: the left one spans 90 to 270 degrees, the right one 270 to
    // 450, so both bulge away from the cup.
    p.drawArc(QRectF(2, 4, 6, 6), 90 * 16, 180 * 16);
    p.drawArc(QRectF(16, 4, 6, 6), 270 * 16, 180 * 16);
    p.setBrush(kYellow.darker(115));
    p.drawRect(QRectF(11, 14, 2, 4));
    p.drawRoundedRect(QRectF(7, 18, 10, 3.5), 1, 1);
}

// A book whose two pages are red and black: each side its own book.
void DrawAutoBook(QPainter& p)
{
    p.setPen(Ink());
    QPainterPath left;
    left.moveTo(12, 6);
    left.cubicTo(9, 4, 5, 4, 2.5, 5);
    left.lineTo(2.5, 19);
    left.cubicTo(5, 18, 9, 18, 12, 20);
    left.closeSubpath();
    p.setBrush(Vertical(kRed.lighter(150), kRed));
    p.drawPath(left);
    QPainterPath right;
    // Each x here is 24 minus that of the left page, so the pages meet at the spine at 12.
    right.moveTo(12, 6);
    right.cubicTo(15, 4, 19, 4, 21.5, 5);
    right.lineTo(21.5, 19);
    right.cubicTo(19, 18, 15, 18, 12, 20);
    right.closeSubpath();
    p.setBrush(Vertical(QColor(110, 110, 118), QColor(40, 40, 46)));
    p.drawPath(right);
    p.setPen(QPen(kPaper, 1.1, Qt::SolidLine, Qt::RoundCap));
    for (double y : {9.0, 12.0, 15.0}) {
        // The lines drop 0.6 towards the spine on both pages, following the slant of the paper.
        p.drawLine(QPointF(5, y), QPointF(10, y + 0.6));
        p.drawLine(QPointF(14, y + 0.6), QPointF(19, y));
    }
}

// Draw is a plain function pointer. Lambdas without captures convert to it, which lets EngineChip
// and Chain each serve two icons with a fixed flag.
struct TIcon {
    const char* Name;
    void (*Draw)(QPainter&);
};

// The single list behind both public functions: a new icon needs a drawing function above and one
// entry here. The order is the one ToolbarIconNames returns. Names have to differ, since the
// lookup stops at the first match.
const TIcon kIcons[] = {
    {"new", DrawNew},
    {"open", DrawOpen},
    {"save", DrawSave},
    {"reverse", DrawReverse},
    {"clock", DrawClock},
    {"demo", DrawDemo},
    {"ai-red", [](QPainter& p) { EngineChip(p, true); }},
    {"ai-black", [](QPainter& p) { EngineChip(p, false); }},
    {"analyze", DrawAnalyze},
    {"move-now", DrawMoveNow},
    {"take-back", DrawTakeBack},
    {"first", DrawFirst},
    {"back-five", DrawBackFive},
    {"back", DrawBack},
    {"goto", DrawGoto},
    {"forward", DrawForward},
    {"forward-five", DrawForwardFive},
    {"last", DrawLast},
    {"edit-position", DrawEditPosition},
    {"copy-position", DrawCopyPosition},
    {"paste-position", DrawPastePosition},
    {"copy-game", DrawCopyGame},
    {"paste-game", DrawPasteGame},
    {"link", [](QPainter& p) { Chain(p, false); }},
    {"link-off", [](QPainter& p) { Chain(p, true); }},
    {"link-auto", DrawAutoMode},
    {"link-manual", DrawManualMode},
    {"refresh", DrawRefresh},
    {"sync-board", DrawSyncBoard},
    {"arena", DrawArena},
    {"auto-book", DrawAutoBook},
};

} // namespace

std::vector<QString> ToolbarIconNames()
{
    std::vector<QString> names;
    for (const TIcon& icon : kIcons)
        names.push_back(QString::fromLatin1(icon.Name));
    return names;
}

// Finds the entry by its exact name, case included, and draws it on a fresh picture. An unknown
// name yields a null image, which the caller can test with isNull().
QImage DrawToolbarIcon(const QString& name)
{
    for (const TIcon& icon : kIcons) {
        if (name != QLatin1String(icon.Name))
            continue;
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, and the drawing functions leave the background
        // untouched.
        image.fill(Qt::transparent);
        QPainter p(&image);
        // Set once here for all drawing functions. No scale is applied, so one unit of their grid
        // is one pixel; another picture size would need a scale on the painter.
        p.setRenderHint(QPainter::Antialiasing);
        icon.Draw(p);
        return image;
    }
    return {};
}
