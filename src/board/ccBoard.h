#pragma once

#include "board/ccResource.h"
#include "rules/ccSquares.h"

#include <QPoint>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QMenu;
class QPainter;

// Geometry of one board size.
struct TBoardGeometry {
    QSize Size; // control and picture size
    int Pitch; // cell pitch
    QPoint Origin(int index) const; // top-left corner of cell index
    std::array<QPoint, 4> Lamps; // top-left, top-right, bottom-left, bottom-right
    int First; // cell origin of column 0 / row 0
};
const TBoardGeometry& BoardGeometry(TBoardSize size);

// True when p lies in the ellipse inscribed in the box of side `side` whose
// top-left corner is corner (pixel centres are tested).
bool InEllipse(QPoint p, QPoint corner, int side);

// An arrow of the engine's analysis: a move from square From to square To (the
// squares of MoveFrom / MoveTo) and how good the line is, 0..100 (100 the best).
struct TBoardArrow {
    int From = 0;
    int To = 0;
    int Strength = 100;
    bool operator==(const TBoardArrow&) const = default;
};

// The board view: board picture, pieces, last move and lamps; presses on a
// cell become square numbers. It holds no game logic: the owner copies the
// pieces, last move and side to move in and calls update(). Arrows (engine
// lines) are drawn over everything; the view repaints itself when they change.
class TccBoard : public QWidget {
public:
    explicit TccBoard(QWidget* parent = nullptr);

    TBoardSize BoardSize() const { return m_BoardSize; }
    void SetBoardSize(TBoardSize size);
    TccResource* ChessResource() const { return m_Resource; }
    void SetChessResource(TccResource* resource);
    bool Reverse() const { return m_Reverse; }
    void SetReverse(bool reverse);
    bool ShowMask() const { return m_ShowMask; }
    void SetShowMask(bool show);
    // Arrows over the board, weaker ones under stronger ones. An arrow with an
    // off-board square or From == To is not drawn.
    const std::vector<TBoardArrow>& Arrows() const { return m_Arrows; }
    void SetArrows(std::vector<TBoardArrow> arrows);
    bool ArrowsVisible() const { return m_ArrowsVisible; }
    void SetArrowsVisible(bool visible);
    QMenu* PopupMenu() const { return m_PopupMenu; }
    void SetPopupMenu(QMenu* menu) { m_PopupMenu = menu; }

    int MoveFrom = 0;
    int MoveTo = 0;
    int CurrTurn = 0;
    std::array<uint8_t, 48> BoardPieces {}; // square of each piece number, 0 when off the board

    std::function<void(int x, int y, int SquareId)> OnSelectSquare;
    std::function<void(int x, int y, int SquareId)> OnUnSelectSquare;

    // The square shown at a point, or 0 (for tests and the owner).
    int SquareAt(QPoint p) const;
    int PaintCount() const { return m_PaintCount; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int CellOfSquare(int square) const;
    void PaintArrows(QPainter& painter) const;

    TBoardSize m_BoardSize = bsMedium;
    TccResource* m_Resource = nullptr;
    bool m_Reverse = false;
    bool m_ShowMask = false;
    QMenu* m_PopupMenu = nullptr;
    int m_PaintCount = 0;
    std::vector<TBoardArrow> m_Arrows;
    std::vector<size_t> m_ArrowOrder; // indexes into m_Arrows, weakest first
    bool m_ArrowsVisible = true;
};

// The tiled background under the main board view.
class TccBackGround : public QWidget {
public:
    explicit TccBackGround(QWidget* parent = nullptr);
    int ImageIndex() const { return m_ImageIndex; }
    void SetImageIndex(int index);
    void SetChessResource(TccResource* resource);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_ImageIndex = 0;
    TccResource* m_Resource = nullptr;
};
