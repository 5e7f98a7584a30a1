#pragma once

#include "board/ccResource.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

// The box of spare pieces of the position editor: cell i (0..31) holds piece
// number 16 + i, four to a row, red in rows 0 to 3 and black in rows 4 to 7.
// A piece is shown while its entry in BoxPieces is 0 (it is off the board).
class TccBox : public QWidget {
public:
    explicit TccBox(QWidget* parent = nullptr);

    TBoardSize BoardSize() const { return m_BoardSize; }
    void SetBoardSize(TBoardSize size);
    void SetChessResource(TccResource* resource);
    void SetShowMask(bool show);

    int SelectChessId = 0; // piece picked in the box, 0 for none
    std::array<uint8_t, 48> BoxPieces {}; // a copy of the position's piece list

    std::function<void(int x, int y, int SquareId)> OnSelectSquare;
    std::function<void(int x, int y, int SquareId)> OnUnSelectSquare;

    static QSize ControlSize(TBoardSize size);
    static QPoint CellOrigin(TBoardSize size, int cell);
    // The piece number of the cell at a point, or 0.
    int PieceAt(QPoint p) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TBoardSize m_BoardSize = bsSmall;
    TccResource* m_Resource = nullptr;
    bool m_ShowMask = false;
};
