#pragma once

#include "board/ccBoard.h"

class TccResource;
class TGameController;

// The board panel: the tiled background with the board in its middle. It
// shows the session's board and hands a left press on a square to the
// session (with Ctrl held, a move marked for the book). A press that does not
// come with the pointer (posted by another program) is dropped unless posted
// presses are allowed.
class TBoardPanel : public TccBackGround {
public:
    // resource may be null (no pictures); both outlive the panel.
    TBoardPanel(TccResource* resource, TGameController& controller, bool allowPostedPresses, QWidget* parent = nullptr);

    TccBoard* Board() const { return m_Board; }
    // A new board size: the panel is never smaller than the board.
    void SetBoardSize(TBoardSize size);
    // The pieces, the last move, the side to move and the enabling as the session has them.
    void ShowBoard();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The board in the middle of the panel when the panel is the larger.
    void PlaceBoard();

    TGameController& m_Controller;
    TccBoard* m_Board;
};
