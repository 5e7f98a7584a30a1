#include "ui/BoardPanel.h"

#include "control/GameController.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

#include <algorithm>

TBoardPanel::TBoardPanel(TccResource* resource, TGameController& controller, bool allowPostedPresses, QWidget* parent)
    : TccBackGround(parent)
    , m_Controller(controller)
    , m_Board(new TccBoard(this))
{
    SetChessResource(resource);
    m_Board->SetChessResource(resource);
    m_Board->move(0, 0);
    setMinimumSize(m_Board->size());
    m_Board->OnSelectSquare = [this](int, int, int square) {
        m_Controller.BoardClick(square, QApplication::keyboardModifiers() & Qt::ControlModifier);
    };
    if (!allowPostedPresses)
        m_Board->installEventFilter(this); // presses must come with the pointer
}

void TBoardPanel::SetBoardSize(TBoardSize size)
{
    m_Board->SetBoardSize(size);
    // The window grows with the panel's least size; a larger panel keeps the board in its middle.
    setMinimumSize(m_Board->size());
    PlaceBoard();
}

void TBoardPanel::ShowBoard()
{
    const TccPosition& g = m_Controller.Game();
    m_Board->BoardPieces = g.m_Pieces;
    m_Board->MoveFrom = m_Controller.BoardFrom();
    m_Board->MoveTo = m_Controller.BoardTo();
    m_Board->CurrTurn = g.m_Side;
    m_Board->setEnabled(m_Controller.BoardEnabled());
    m_Board->update();
}

void TBoardPanel::PlaceBoard()
{
    const QSize room = size() - m_Board->size();
    m_Board->move(std::max(0, room.width() / 2), std::max(0, room.height() / 2));
}

void TBoardPanel::resizeEvent(QResizeEvent* event)
{
    TccBackGround::resizeEvent(event);
    PlaceBoard();
}

bool TBoardPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_Board && event->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton && e->spontaneous()) {
            const QPoint pointer = m_Board->mapFromGlobal(QCursor::pos());
            const QPoint at = e->position().toPoint();
            if (pointer.x() != at.x() && pointer.y() != at.y())
                return true;
        }
    }
    return TccBackGround::eventFilter(watched, event);
}
