#pragma once

#include "control/EngineSettings.h"
#include "control/GameController.h"
#include "records/GameJournal.h"
#include "search/EngineLevel.h"

#include <QMainWindow>

class IPrompt;
class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QTableWidget;
class QTextEdit;
class TccBackGround;
class TccBoard;
class TccResource;
class TccTimeBoard;

// The main window: the board panel, the status bar, the menus and toolbars of
// the game and the engine, the search-line table and the floating panels. The
// game logic is the controller's; the window shows what it says.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // programFolder ends with a separator; resource and prompt are owned by the caller.
    TfrmMain(const QString& programFolder, TccResource* resource, const TEngineSettings& settings, IPrompt* prompt,
             QWidget* parent = nullptr);

    // Starts the engine and the first game; false (after telling the user)
    // when the engine does not start.
    bool StartEngine();
    // The first game: a game file named as the first of exactly two
    // arguments, else the journal of the last run, else the new game.
    void ShowFirstGame(const QStringList& arguments);
    TGameJournal& Journal() { return m_Journal; }
    QString SaveFileName() const { return m_SaveFileName; }
    QTextEdit* MoveList() const { return m_MoveList; }
    QTableWidget* QipuGrid() const { return m_QipuGrid; }

    // File and clipboard commands.
    void FileOpen(const QString& file);
    void FileSave();
    void FileSaveAs();
    void EditQipuInfo();
    void CopyPosition();
    void PastePosition();
    void CopyGameList();
    void PasteGameList();

    TGameController& Controller() { return m_Controller; }
    TccBoard* ccBoard() const { return m_Board; }
    TEngineLevel& Level() { return m_Level; }
    QTableWidget* SearchLines() const { return m_Lines; }

    // Commands (also reachable through the menus and toolbars).
    QAction *actFileNew, *actAiRed, *actAiBlack, *actAnalyzeMode, *actAiStop, *actPonder, *actOwnBook, *actDemo,
        *actEngineLevel, *actReverseBoard, *actRollback, *actFirstMove, *actPreFiveMove, *actPreMove, *actGotoMove,
        *actNextMove, *actNextFiveMove, *actLastMove, *actExit, *actViewTimer, *actFileOpen, *actFileSave,
        *actFileSaveAs, *actEditQipuInfo, *actCopyPosition, *actPastePosition, *actCopyGameList, *actPasteGameList;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildActions();
    void BuildPanels();
    void ShowBoard();
    void ShowCommands();
    void ShowClocks();
    void ShowMode(int mode);
    void AddSearchLine(int type, const TPvLine& line, const QString& fen);
    void ReplaySearchLine(int row);
    void EditLevel();
    void GotoMove();
    void AdjustLeftTime();
    void RoleButton(QAction* pressed);
    void CopySearchLines(bool all);
    void TakeOverGame(const TccPosition& game, bool archive);
    void ShowRecord();
    void TurnForSideToMove();

    QString m_ProgramFolder;
    TccResource* m_Resource;
    TEngineSettings m_Settings;
    IPrompt* m_Prompt;
    TEngineLevel m_Level;
    TGameController m_Controller{m_Level};

    TccBackGround* m_BackGround;
    TccBoard* m_Board;
    QLabel* m_ModePanel;
    QLabel* m_StatusPanel;
    QLabel* m_LevelPanel;
    QTableWidget* m_Lines;
    QMenu* m_LinesMenu;
    TccBoard* m_PvBoard;
    QListWidget* m_PvMoves;
    TccPosition m_PvGame;
    TccTimeBoard* m_TimeBoard;
    TGameJournal m_Journal;
    QString m_SaveFileName;
    QTableWidget* m_QipuGrid;
    QTextEdit* m_MoveList;
    bool m_ClipHasText = false;
};
