#pragma once

#include <QDockWidget>

class QTableWidget;
class QTextEdit;
class TccPosition;

// "棋谱信息": the game's players and result in a small grid, and its move
// list. It shows what it is given; a double click on the grid asks for the
// game-information dialog.
class TRecordPanel : public QDockWidget {
    Q_OBJECT
public:
    explicit TRecordPanel(QWidget* parent = nullptr);

    // Shows the game's red player, black player and result, and its moves.
    void ShowGame(const TccPosition& game);
    // The panel's width that shows a line of the move list (two rounds) whole,
    // beside a vertical scroll bar.
    int SuitedWidth() const;

    QTableWidget* QipuGrid() const { return m_QipuGrid; }
    QTextEdit* MoveList() const { return m_MoveList; }

signals:
    void EditRequested();

private:
    QTableWidget* m_QipuGrid;
    QTextEdit* m_MoveList;
};
