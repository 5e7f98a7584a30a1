#pragma once

#include "control/CommandStates.h"

#include "rules/ccPosition.h"
#include "search/BestLines.h"
#include "search/PvLines.h"

#include <QDockWidget>

#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QSpinBox;
class QTableWidget;
class QToolButton;
class TccBoard;
class TccResource;

// "思考细节": on top the engine's best lines, one row per rank updated in place,
// with the number of lines to ask for and the moves left out of the analysis;
// below them every search line, newest on top. The popup menus copy rows to
// the clipboard, and the best lines' one leaves a line's first move out of
// the analysis (ExcludeRequested); a double click on a row asks for that line
// to be replayed (LineChosen).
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

    // The best lines, in rank order: the rows are filled in place.
    void ShowBestLines(const std::vector<TBestLine>& rows);
    // The moves left out of the analysis, as the user reads them; none hides the row.
    void ShowExcluded(const QStringList& moves);
    // The number of lines asked for, and whether the engine can give more than one.
    void SetLineCount(int count);
    void SetSeveralLinesAvailable(bool available);
    // Whether a first move can be left out now (the engine analyses).
    void SetExcludeAllowed(bool allowed) { m_ExcludeAllowed = allowed; }
    // The best lines' texts as copied: rank, depth, red's score, the mover's,
    // time, nodes and the line, separated by tabs, rows by line ends.
    QString BestLinesText() const;
    // The best lines' popup, enabled as the row at it allows (before it pops up).
    void PrepareBestMenu(int row);

    QTableWidget* BestTable() const { return m_BestTable; }
    QSpinBox* LineCountBox() const { return m_LineCount; }
    QLabel* ExcludedLabel() const { return m_Excluded; }
    QToolButton* ClearExcludedButton() const { return m_ClearExcluded; }
    QAction* ExcludeAction() const { return m_Exclude; }
    QAction* ClearExcludedAction() const { return m_ClearExcludedAction; }
    QAction* CopyBestAction() const { return m_CopyBest; }

signals:
    void LineChosen(const TPvLine& line, const QString& fen);
    void LineCountChanged(int count);
    // Leave the first move of a best line out of the analysis (its move code).
    void ExcludeRequested(int move);
    void ClearExcludedRequested();

private:
    QWidget* BuildBestLines();
    void FitBestTable(int count);
    std::vector<TBestLine> m_Best;
    QTableWidget* m_BestTable = nullptr;
    QSpinBox* m_LineCount = nullptr;
    QLabel* m_Excluded = nullptr;
    QToolButton* m_ClearExcluded = nullptr;
    QMenu* m_BestMenu = nullptr;
    QAction* m_Exclude = nullptr;
    QAction* m_ClearExcludedAction = nullptr;
    QAction* m_CopyBest = nullptr;
    int m_MenuRow = -1; // the best line the popup was opened on
    bool m_ExcludeAllowed = false;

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
