#pragma once

#include "board/ccBoard.h"
#include "board/ccBox.h"
#include "board/ccResource.h"
#include "rules/ccPosition.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QRadioButton;
class QPushButton;

// The position editor: pieces move between a board and a box of spare
// pieces, any piece on any square; the side to move is chosen. On "确定"
// ResultFen() gives the position as board and side.
class TfrmEditPosition : public QDialog {
public:
    // resource: the pictures (owned by the caller); fen: the position it opens with.
    TfrmEditPosition(TccResource* resource, const std::string& fen, QWidget* parent = nullptr);

    std::string ResultFen() const { return m_Position.GetFen(); }

    // Loads a FEN into the editor (board, box, side to move).
    void LoadPosition(const std::string& fen);

    // The handlers of the controls, public so that tests can drive them as a user would.
    void ccBoardSelectSquare(int x, int y, int square);
    void ccBoardUnSelectSquare(int x, int y, int square);
    void ccBoxSelectSquare(int x, int y, int piece);
    void btnStartPositionClick();
    void btnCurPositionClick();
    void btnClearPositionClick();
    void btnExchangeSideClick();
    void cxrgPlayer2Click(int side);
    void cbReverseClick(bool reverse);

    TccBoard* ccBoard;
    TccBox* ccBox;
    QRadioButton* rbRed;
    QRadioButton* rbBlack;
    QCheckBox* cbReverse;
    QPushButton* btnStartPosition;
    QPushButton* btnCurPosition;
    QPushButton* btnClearPosition;
    QPushButton* btnExchangeSide;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    const TccPosition& Position() const { return m_Position; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Refresh();

    std::string m_OpenedFen;
    TccPosition m_Position;
    bool m_Shown = false;
};
