#pragma once

#include "control/CommandStates.h"

#include "rules/ccPosition.h"
#include "search/PvLines.h"

#include <QDockWidget>

#include <vector>

class QAction;
class QListWidget;
class QMenu;
class QTableWidget;
class TccBoard;
class TccResource;

// "思考细节": the engine's search lines, newest on top. Its popup menu copies
// the chosen rows or all rows to the clipboard; a double click on a row asks
// for that line to be replayed (LineChosen).
class TSearchLinePanel : public QDockWidget {
    Q_OBJECT
public:
    explicit TSearchLinePanel(QWidget* parent = nullptr);

    // A new search: the table empties.
    void Clear();
    // A line searched from fen in that mode (its name: texts 6038 to 6042).
    void AddLine(TGameMode mode, const TPvLine& line, const QString& fen);
    // The rows as they are copied: kind, depth, score, time and variation of
    // each row separated by tabs, rows by line ends; all rows, or the selected
    // ones and the current one.
    QString RowsText(bool all) const;
    // Asks for the replay of a row's line.
    void ChooseRow(int row);
    // Enables the menu's commands as the table stands (before it pops up).
    void PrepareMenu();

    QTableWidget* Table() const { return m_Table; }
    QMenu* CopyMenu() const { return m_Menu; }
    QAction* CopySelectedAction() const { return m_CopySelected; }
    QAction* CopyAllAction() const { return m_CopyAll; }

signals:
    void LineChosen(const TPvLine& line, const QString& fen);

private:
    // The line behind each row, in the table's order (newest first).
    struct TRow {
        TPvLine Line;
        QString Fen;
    };
    std::vector<TRow> m_Rows;
    QTableWidget* m_Table;
    QMenu* m_Menu;
    QAction* m_CopySelected;
    QAction* m_CopyAll;
};

// "主要变例": a small board replaying one search line, beside the list of its
// moves; choosing a move in the list shows the board after it. It starts
// floating and hidden, and shows itself with the first line.
class TPvReplayPanel : public QDockWidget {
    Q_OBJECT
public:
    // resource: the pictures, owned by the caller.
    explicit TPvReplayPanel(TccResource* resource, QWidget* parent = nullptr);

    // Replays the line from fen, shows its last position and shows the panel;
    // a FEN that cannot be read (no side to move) leaves the panel as it is.
    void ShowLine(const TPvLine& line, const QString& fen);
    void SetReverse(bool reverse);
    // Where the panel stands: until it is first shown, the place it will take then.
    void SetPlace(const QPoint& place);
    QPoint Place() const { return m_Shown ? pos() : m_Place; }

    const TccPosition& Game() const { return m_Game; }
    TccBoard* Board() const { return m_Board; }
    // Two columns: "回合数" (the move number beside every second entry) and "着法".
    QTableWidget* MoveList() const { return m_Moves; }
    // "复制局面" of the board's popup: the focused entry's position.
    QAction* CopyPositionAction() const { return m_CopyPosition; }

private:
    void ShowEntry(int row);

    TccPosition m_Game;
    TccBoard* m_Board;
    QTableWidget* m_Moves;
    QAction* m_CopyPosition;
    QPoint m_Place {300, 80};
    bool m_Shown = false;
};
