/*
 * Draws the playing board in layers and turns mouse presses into square numbers. The owner writes
 * pieces, last move and side to move into public fields and calls update(), while the setters
 * ignore an unchanged value and otherwise ask for a repaint where it would show. Squares pass
 * through CellOfSquare to a screen cell and then through the geometry table to pixels; SquareAt
 * goes the other way, so both must apply the same half turn on a reversed board. A second widget
 * tiles a background picture.
 */
#include "board/ccBoard.h"

#include "rules/ccPosition.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numeric>

QPoint TBoardGeometry::Origin(int index) const
{
    return {First + Pitch * (index % 9), First + Pitch * (index / 9)};
}

const TBoardGeometry& BoardGeometry(TBoardSize size)
{
    // The enum value is the index, so the rows must keep the enum's order. First is also the
    // margin on the far side: for the middle row 36 + 9 * 40 + 36 = 432 wide and 36 + 10 * 40 + 36
    // = 472 high.
    static const TBoardGeometry geometries[3] = {
        {QSize(292, 318), 26, {QPoint(8, 8), QPoint(268, 8), QPoint(8, 294), QPoint(268, 294)}, 29},
        {QSize(432, 472), 40, {QPoint(8, 8), QPoint(408, 8), QPoint(8, 448), QPoint(408, 448)}, 36},
        {QSize(572, 626), 54, {QPoint(8, 8), QPoint(548, 8), QPoint(8, 602), QPoint(548, 602)}, 43},
    };
    return geometries[size];
}

bool InEllipse(QPoint p, QPoint corner, int side)
{
    const double r = side / 2.0;
    // The 0.5 moves from the pixel's corner to its centre. With side 38 and corner (0, 0), pixel
    // (0, 0) gives about 0.95 + 0.95 and is outside, while (18, 0) gives about 0.95 and is inside.
    const double dx = (p.x() + 0.5 - (corner.x() + r)) / r;
    const double dy = (p.y() + 0.5 - (corner.y() + r)) / r;
    return dx * dx + dy * dy <= 1.0;
}

// Board view

TccBoard::TccBoard(QWidget* parent)
    : QWidget(parent)
{
    static const std::array<uint8_t, 48> start = TccPosition().m_Pieces;
    BoardPieces = start;
    setFixedSize(BoardGeometry(m_BoardSize).Size);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void TccBoard::SetBoardSize(TBoardSize size)
{
    if (size == m_BoardSize)
        return;
    // Must be set before setFixedSize: resizeEvent compares the new size with the geometry of
    // m_BoardSize and would push the control back to the old size.
    m_BoardSize = size;
    setFixedSize(BoardGeometry(size).Size);
    update();
}

void TccBoard::SetChessResource(TccResource* resource)
{
    if (resource == m_Resource)
        return;
    m_Resource = resource;
    update();
}

void TccBoard::SetReverse(bool reverse)
{
    if (reverse == m_Reverse)
        return;
    m_Reverse = reverse;
    update();
}

void TccBoard::SetShowMask(bool show)
{
    if (show == m_ShowMask)
        return;
    m_ShowMask = show;
    update();
}

void TccBoard::SetArrows(std::vector<TBoardArrow> arrows)
{
    if (arrows == m_Arrows)
        return;
    m_Arrows = std::move(arrows);
    // The drawing order is worked out here, once, so that painting only walks it.
    m_ArrowOrder.resize(m_Arrows.size());
    std::iota(m_ArrowOrder.begin(), m_ArrowOrder.end(), size_t {0});
    // Ascending order puts the strongest arrow last and so on top; the stable sort keeps equal
    // ones in the order given. Strengths 80, 30, 80 give the order 1, 0, 2.
    std::stable_sort(m_ArrowOrder.begin(), m_ArrowOrder.end(),
        [this](size_t a, size_t b) { return m_Arrows[a].Strength < m_Arrows[b].Strength; });
    if (m_ArrowsVisible)
        update();
}

void TccBoard::SetArrowsVisible(bool visible)
{
    if (visible == m_ArrowsVisible)
        return;
    m_ArrowsVisible = visible;
    if (!m_Arrows.empty())
        update();
}

int TccBoard::CellOfSquare(int square) const
{
    // A negative index means the square is off the board; it is passed on as -1 and callers skip
    // it. Reversing is a half turn, so index 0 lands on cell 89.
    const int i = SquareToIndex(square);
    if (i < 0)
        return -1;
    return m_Reverse ? 89 - i : i;
}

void TccBoard::paintEvent(QPaintEvent*)
{
    ++m_PaintCount;
    QPainter painter(this);
    const TBoardGeometry& g = BoardGeometry(m_BoardSize);
    if (!m_Resource) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    const int s = m_BoardSize;
    auto draw = [&](QPoint at, int slot) {
        if (const QPixmap* image = m_Resource->GetImages(s, slot))
            painter.drawPixmap(at, *image);
    };
    draw(QPoint(0, 0), 2);
    draw(QPoint(0, 0), m_Reverse ? 4 : 3);
    // A piece number is also its picture slot, hence the same n for both. An entry of 0 is a piece
    // off the board and is not looked up.
    for (int n = 16; n < 48; ++n) {
        const int cell = BoardPieces[static_cast<size_t>(n)] ? CellOfSquare(BoardPieces[static_cast<size_t>(n)]) : -1;
        if (cell >= 0)
            draw(g.Origin(cell), n);
    }
    // Drawn after the pieces so that the marker of the last move lies over the piece that moved. A
    // square of 0 means there is no move to mark.
    for (int square : {MoveFrom, MoveTo}) {
        const int cell = square ? CellOfSquare(square) : -1;
        if (cell >= 0)
            draw(g.Origin(cell), 1);
    }
    // The lamps beside the side to move are lit.
    const bool topLit = (CurrTurn == 0 && m_Reverse) || (CurrTurn != 0 && !m_Reverse);
    // These index Lamps, where 0 and 1 are the top pair and 2 and 3 the bottom pair. With CurrTurn
    // 0 on an unreversed board, 2 and 3 get the lit picture (slot 5) and 0 and 1 the unlit one
    // (slot 6).
    const int lit1 = topLit ? 0 : 2, lit2 = topLit ? 1 : 3, off1 = topLit ? 2 : 0, off2 = topLit ? 3 : 1;
    draw(g.Lamps[static_cast<size_t>(lit1)], 5);
    draw(g.Lamps[static_cast<size_t>(lit2)], 5);
    draw(g.Lamps[static_cast<size_t>(off1)], 6);
    draw(g.Lamps[static_cast<size_t>(off2)], 6);

    if (m_ArrowsVisible && !m_Arrows.empty())
        PaintArrows(painter);

    if (m_ShowMask) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::blue, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        for (int i = 0; i < 90; ++i) {
            const QPoint o = g.Origin(i);
            // The same inset ellipse that SquareAt tests, so the mask shows where a press counts.
            // Change both together.
            painter.drawEllipse(QRect(o.x() + 1, o.y() + 1, g.Pitch - 2, g.Pitch - 2));
        }
    }
}

namespace {

// The outline of an arrow from a to tip: a shaft of width shaft with a rounded
// tail, then a head of the given length and width whose point is tip.
QPainterPath ArrowOutline(QPointF a, QPointF tip, double shaft, double headLength, double headWidth)
{
    const QPointF d = tip - a;
    const double length = std::hypot(d.x(), d.y());
    // u points along the arrow and n across it, both of length 1. The two ends must differ, or
    // this divides by zero; PaintArrows skips arrows that stay on one cell.
    const QPointF u = d / length, n(-u.y(), u.x());
    // On a short arrow the head leaves some shaft showing.
    const double head = std::min(headLength, length * 0.7);
    const QPointF base = tip - u * head;
    const QPointF s = n * (shaft / 2), h = n * (headWidth / 2);
    QPainterPath path(a + s);
    path.lineTo(base + s);
    path.lineTo(base + h);
    path.lineTo(tip);
    path.lineTo(base - h);
    path.lineTo(base - s);
    path.lineTo(a - s);
    // A half circle behind a, as one cubic.
    const QPointF back = u * (shaft * 2 / 3);
    // A cubic's midpoint goes three quarters of the way to its control points: 3/4 of 2/3 of the
    // shaft width is half the width, the depth of a half circle.
    path.cubicTo(a - s - back, a + s - back, a + s);
    path.closeSubpath();
    return path;
}

} // namespace

void TccBoard::PaintArrows(QPainter& painter) const
{
    const TBoardGeometry& g = BoardGeometry(m_BoardSize);
    const double pitch = g.Pitch;
    auto centre = [&](int cell) { return QPointF(g.Origin(cell)) + QPointF(pitch / 2, pitch / 2); };
    // Paired with the restore below, so that antialiasing, pen and brush do not leak into later
    // painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (size_t i : m_ArrowOrder) {
        const TBoardArrow& arrow = m_Arrows[i];
        const int from = CellOfSquare(arrow.From), to = CellOfSquare(arrow.To);
        if (from < 0 || to < 0 || from == to)
            continue;
        const double t = std::clamp(arrow.Strength, 0, 100) / 100.0;
        const QPointF a = centre(from), b = centre(to);
        const QPointF d = b - a;
        const QPointF u = d / std::hypot(d.x(), d.y());
        // The shaft leaves the piece's middle free; the point stops short of
        // the target's middle so that the piece there can still be read.
        const QPointF start = a + u * (pitch * 0.28), tip = b - u * (pitch * 0.14);
        // Strength widens both shaft and head. Between neighbouring cells at pitch 40 the arrow is
        // 40 * (1 - 0.28 - 0.14) = 23.2 long; at strength 100 the head would be 17.6, which
        // ArrowOutline cuts to 0.7 * 23.2 = 16.24.
        const QPainterPath outline
            = ArrowOutline(start, tip, pitch * (0.08 + 0.12 * t), pitch * (0.28 + 0.16 * t), pitch * (0.28 + 0.20 * t));
        QColor fill(16, 112, 208);
        fill.setAlphaF(static_cast<float>(0.40 + 0.48 * t));
        QColor edge(8, 56, 120);
        edge.setAlphaF(static_cast<float>(0.30 + 0.45 * t));
        QPen pen(edge, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(fill);
        painter.drawPath(outline);
    }
    painter.restore();
}

int TccBoard::SquareAt(QPoint p) const
{
    const TBoardGeometry& g = BoardGeometry(m_BoardSize);
    for (int i = 0; i < 90; ++i) {
        const QPoint o = g.Origin(i);
        // The hit area is round, so a press in the gap between cells finds nothing and gives 0.
        // Taking 89 - i undoes the turn made by CellOfSquare, being its own inverse.
        if (InEllipse(p, QPoint(o.x() + 1, o.y() + 1), g.Pitch - 2))
            return IndexToSquare(m_Reverse ? 89 - i : i);
    }
    return 0;
}

void TccBoard::mousePressEvent(QMouseEvent* event)
{
    const bool left = event->button() == Qt::LeftButton, right = event->button() == Qt::RightButton;
    if (!left && !right)
        return QWidget::mousePressEvent(event);
    event->accept(); // both presses belong to the board
    // Left selects and right unselects. The handler is tested first because calling an empty
    // std::function throws.
    const auto& handler = left ? OnSelectSquare : OnUnSelectSquare;
    if (!handler)
        return;
    const QPoint p = event->position().toPoint();
    const int square = SquareAt(p);
    if (square)
        handler(p.x(), p.y(), square);
}

void TccBoard::resizeEvent(QResizeEvent* event)
{
    // The control keeps the size of its picture set.
    if (size() != BoardGeometry(m_BoardSize).Size)
        resize(BoardGeometry(m_BoardSize).Size);
    QWidget::resizeEvent(event);
}

void TccBoard::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_PopupMenu)
        m_PopupMenu->popup(event->globalPos());
}

// Background

TccBackGround::TccBackGround(QWidget* parent)
    : QWidget(parent)
{
    resize(105, 105);
}

void TccBackGround::SetImageIndex(int index)
{
    if (index == m_ImageIndex)
        return;
    m_ImageIndex = index;
    update();
}

void TccBackGround::SetChessResource(TccResource* resource)
{
    if (resource == m_Resource)
        return;
    m_Resource = resource;
    update();
}

void TccBackGround::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPixmap* image = m_Resource ? m_Resource->GetBgImage(m_ImageIndex) : nullptr;
    // This also guards the loops below: a null picture has width and height 0, so their steps
    // would never advance.
    if (!image || image->isNull()) {
        painter.fillRect(rect(), palette().button());
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        return;
    }
    for (int y = 0; y < height(); y += image->height())
        for (int x = 0; x < width(); x += image->width())
            painter.drawPixmap(x, y, *image);
}
