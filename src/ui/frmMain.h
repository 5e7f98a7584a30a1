#pragma once

#include "board/ccResource.h"
#include "book/OpeningBooks.h"
#include "control/EngineSettings.h"
#include "control/GameController.h"
#include "records/GameDocument.h"
#include "search/EngineLevel.h"
#include "ui/Actions.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class IPrompt;
class QAction;
class QLabel;
class QMenu;
class QToolBar;
class TBookPanel;
class TClockPanel;
class TDebugConsole;
class TPvReplayPanel;
class TRecordPanel;
class TSearchLinePanel;
class TccBackGround;
class TccBoard;
class TccResource;
class TdmMain;
class TLinkControl;
class TSqliteDatabase;
class IScreen;
class ITimerService;

// The main window. It assembles the board panel, the status bar, the menus
// and toolbars from the action table, and the panels (search lines and their
// replay, the record, the clocks, the opening book); the game logic is the controller's and the
// game's file and journal are the document's. Every question to the user goes
// through the prompt.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // programFolder ends with a separator; resource and prompt are owned by the caller.
    TfrmMain(const QString& programFolder, TccResource* resource, const TEngineSettings& settings, IPrompt* prompt,
        QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Starts the engine and returns at once; the status bar says "引擎启动中…"
    // until EngineStartFinished. A failed start has been told to the user
    // ("加载引擎失败!") before the signal. The game on the board stays as it is.
    void StartEngine();
    // The first game: a game file named as the first of exactly two
    // arguments, else the journal of the last run, else the new game.
    void ShowFirstGame(const QStringList& arguments);

    QAction* Action(TActionId id) const { return m_Actions[static_cast<size_t>(id)]; }
    TGameController& Controller() { return m_Controller; }
    TGameDocument& Document() { return m_Document; }
    TEngineLevel& Level() { return m_Level; }
    TccBoard* ccBoard() const { return m_Board; }
    TSearchLinePanel* SearchLinePanel() const { return m_LinesPanel; }
    TPvReplayPanel* ReplayPanel() const { return m_ReplayPanel; }
    TRecordPanel* RecordPanel() const { return m_RecordPanel; }
    TClockPanel* ClockPanel() const { return m_ClockPanel; }
    TBookPanel* BookPanel() const { return m_BookPanel; }
    TDebugConsole* DebugConsole() const { return m_Console; }
    // The toolbars in the order of ToolBarLayout().
    const std::vector<QToolBar*>& ToolBars() const { return m_ToolBars; }
    TOpeningBooks& Books() { return m_Books; }
    // The toolbar button "开局库类型": the caption of the book of the last lookup.
    QAction* BookCaption() const { return m_BookCaption; }
    QString StatusText() const;
    QString LevelText() const;

    // "打开" of a known file (the menu asks for one first).
    void FileOpen(const QString& file);
    // The state of the last run from the settings store (kept to store it
    // again when the window closes); the layouts and places only when the
    // store's database existed before this start.
    void RestoreState(TdmMain& dm);
    // Hands the window's state to the store and has it saved: done when the
    // window closes, unless the engine could not be started.
    void StoreState();

    // The link with another program on this screen, through that screen's
    // windows and pixels; schemes is the connection database (may be null).
    // Without it the link's commands do nothing.
    void SetUpLink(IScreen& screen, ITimerService& timers, TSqliteDatabase* schemes);
    TLinkControl* Link() const { return m_Link.get(); }
    // The caption of the link's description button.
    QAction* ConnDesc() const { return m_ConnDesc; }
    QMenu* SchemeMenu() const { return m_SchemeMenu; }
    // The link toolbar's "连接" (a menu of the two ways of connecting).
    QAction* ConnectButton() const { return m_ConnectButton; }

    // "关于": the engine's name as it gave it (empty before it has), the
    // program's version, and the credit of the data the starter book is made from.
    QString AboutText() const;

    // The view, as the "查看" menu sets it; each setter presses its button.
    TBoardSize BoardSize() const;
    void SetBoardSize(TBoardSize size);
    int Look() const { return m_Look; } // a TLook
    void SetLook(int look);
    int Background() const; // 0 to 3
    void SetBackground(int index);
    bool Reversed() const; // black at the bottom
    bool AlwaysOnTop() const;
    void SetAlwaysOnTop(bool on);
    bool PlaySound() const;
    void SetPlaySound(bool on);

signals:
    void EngineStartFinished(bool ok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildBoard();
    void BuildStatusBar();
    void BuildActions();
    void BuildToolBars();
    void BuildPanels();
    // Each view button follows its panel or toolbar, closed by the user too.
    void BindViewButtons();
    // The view a first start shows: small pieces, the Office look, the first
    // background, every panel and toolbar, the clock hidden, no sound.
    void ShowDefaultView();
    void ConnectController();
    void BuildDebugConsole();
    // "&Score" of the debug console: the engine's evaluation of the shown
    // position when the game is idle, else "Error!".
    void ScoreAsked();
    void EngineStarted(bool ok);
    void OpenBooks();

    // Views of the controller's state
    void ShowBoard();
    void ShowCommands();
    void ShowMode(int mode);
    void ShowRecord();
    void TurnForSideToMove();
    // The board turned with black (or red) at the bottom, the turn button to match.
    void TurnBoard(bool blackAtBottom);
    // The board in the middle of its panel when the panel is the larger.
    void PlaceBoard();
    // The clock window at its first place: near the screen's left edge, or
    // by the main window when that place is off the screen.
    void PlaceClock();
    // Toolbar buttons with their captions beside the pictures where the
    // window is wide enough, else the pictures only.
    void FitToolBars();

    // Commands
    void RoleButton(TActionId pressed);
    void ToggleDemo();
    void ReverseBoard(bool reverse);
    void EditLevel();
    void GotoMove();
    void StartNewGame(const std::string& fen);
    void TakeOverGame(const TccPosition& game);
    void AskFileOpen();
    void FileSave();
    void FileSaveAs();
    void EditQipuInfo();
    // "编辑局面": the editor on the shown position; "确定" starts a game from the edited one.
    void EditPosition();
    // A new game from a position: the journal put aside, the side to move at the bottom.
    void StartFromPosition(const std::string& fen);
    void ShowHelp();
    // A link command; an error it raises goes to the error box.
    void WithLink(const std::function<void(TLinkControl&)>& action);
    // "制作开局库": the dialog, modal.
    void MakeBook();
    void CopyPosition();
    void PastePosition();
    void CopyGameList();
    void PasteGameList();

    // The opening book
    // Looks the position up when a book serves its side to move, and shows the rows.
    void QueryBook(TccPosition& game);
    // "自动开局库": the red and black books for their sides, then the shown position looked up again.
    void SetBookAuto(bool on);
    void PlayBookMove(int row);
    void EditBookMove(int row);
    void DeleteBookMove(int row);
    // A move marked with Ctrl held, to be added to the book.
    void AddBookMove(int move);

    QString m_ProgramFolder;
    TccResource* m_Resource;
    TEngineSettings m_Settings;
    IPrompt* m_Prompt;
    TEngineLevel m_Level;
    TGameController m_Controller {m_Level};
    TGameDocument m_Document;
    TOpeningBooks m_Books;

    std::array<QAction*, actCount> m_Actions {};
    std::vector<QToolBar*> m_ToolBars;
    std::vector<int> m_ToolBarTextWidths; // each toolbar's width with captions, as last seen
    int m_Look = 0;
    TccBackGround* m_BackGround = nullptr;
    TccBoard* m_Board = nullptr;
    QLabel* m_ModePanel = nullptr;
    QLabel* m_StatusPanel = nullptr;
    QLabel* m_LevelPanel = nullptr;
    TSearchLinePanel* m_LinesPanel = nullptr;
    TPvReplayPanel* m_ReplayPanel = nullptr;
    TRecordPanel* m_RecordPanel = nullptr;
    TClockPanel* m_ClockPanel = nullptr;
    TBookPanel* m_BookPanel = nullptr;
    TDebugConsole* m_Console = nullptr;
    QAction* m_BookCaption = nullptr;
    bool m_ClipHasText = false;
    bool m_EngineUp = false; // the engine has started; its end is worth telling from then on
    bool m_EngineFailed = false; // the engine could not be started: nothing of this run is stored
    TdmMain* m_Dm = nullptr; // the settings store, when there is one
    std::unique_ptr<TLinkControl> m_Link;
    QAction* m_ConnDesc = nullptr;
    QAction* m_ConnectButton = nullptr;
    QMenu* m_ConnectMenu = nullptr;
    QMenu* m_SchemeMenu = nullptr;
    static constexpr int kLayoutVersion = 1; // of the bars and docks kept by the store
};
