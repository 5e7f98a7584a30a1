/*
 * Shows the spare pieces in a fixed grid and reports presses as piece numbers. Drawing and hit
 * testing both derive the cell from the piece number minus 16, so their arithmetic must stay in
 * step. The owner fills BoxPieces and SelectChessId and asks for a repaint; a press changes
 * neither here but goes to a handler.
 */
#include "board/ccBox.h"

#include "board/ccBoard.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Matches the cell pitch in BoardGeometry, so the box can use the board's picture sets.
int Step(TBoardSize size)
{
    return size == bsSmall ? 26 : size == bsMedium ? 40 : 54;
}

} // namespace

TccBox::TccBox(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(ControlSize(m_BoardSize));
}

QSize TccBox::ControlSize(TBoardSize size)
{
    // Four steps by eight plus a one-pixel border on both sides: 4 * 26 + 2 = 106 and 8 * 26 + 2 =
    // 210. A change to Step must be carried over here.
    return size == bsSmall ? QSize(106, 210) : size == bsMedium ? QSize(162, 322) : QSize(218, 434);
}

QPoint TccBox::CellOrigin(TBoardSize size, int cell)
{
    return {(cell % 4) * Step(size) + 1, (cell / 4) * Step(size) + 1};
}

void TccBox::SetBoardSize(TBoardSize size)
{
    if (size == m_BoardSize)
        return;
    m_BoardSize = size;
    setFixedSize(ControlSize(size));
    update();
}

void TccBox::SetChessResource(TccResource* resource)
{
    if (resource == m_Resource)
        return;
    m_Resource = resource;
    update();
}

void TccBox::SetShowMask(bool show)
{
    m_ShowMask = show;
    update();
}

// Does not look at BoxPieces: a cell whose piece is on the board still gives its number. At step
// 40, cell 5 has its ellipse in the box at (42, 42) with side 38 and gives piece 21.
int TccBox::PieceAt(QPoint p) const
{
    const int step = Step(m_BoardSize);
    for (int cell = 0; cell < 32; ++cell) {
        const QPoint corner((cell % 4) * step + 2, (cell / 4) * step + 2);
        if (InEllipse(p, corner, step - 2))
            return 16 + cell;
    }
    return 0;
}

void TccBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    painter.setPen(QColor(100, 149, 237));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_Resource) {
        for (int n = 16; n < 48; ++n)
            if (BoxPieces[static_cast<size_t>(n)] == 0)
                if (const QPixmap* image = m_Resource->GetImages(m_BoardSize, n))
                    painter.drawPixmap(CellOrigin(m_BoardSize, n - 16), *image);
        // The range check keeps 0, no selection, from putting the marker at a negative cell.
        if (SelectChessId >= 16 && SelectChessId < 48)
            if (const QPixmap* marker = m_Resource->GetImages(m_BoardSize, 1))
                painter.drawPixmap(CellOrigin(m_BoardSize, SelectChessId - 16), *marker);
    }
    if (m_ShowMask) {
        const int step = Step(m_BoardSize);
        painter.setPen(QPen(Qt::blue, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        for (int cell = 0; cell < 32; ++cell)
            painter.drawEllipse(QRect((cell % 4) * step + 2, (cell / 4) * step + 2, step - 2, step - 2));
    }
}

void TccBox::mousePressEvent(QMouseEvent* event)
{
    const bool left = event->button() == Qt::LeftButton, right = event->button() == Qt::RightButton;
    if (!left && !right)
        return QWidget::mousePressEvent(event);
    event->accept();
    const auto& handler = left ? OnSelectSquare : OnUnSelectSquare;
    if (!handler)
        return;
    const QPoint p = event->position().toPoint();
    if (const int piece = PieceAt(p))
        handler(p.x(), p.y(), piece);
}
