#pragma once

#include "control/CommandStates.h"
#include "control/EngineSettings.h"
#include "control/GameClocks.h"
#include "control/GameModel.h"
#include "control/SearchCoordinator.h"
#include "engine/Engine.h"
#include "rules/ccPosition.h"
#include "search/EngineLevel.h"
#include "search/PvLines.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The game controller as the Qt views see it: it owns the game model, the
// search coordinator, the clocks and the engine link, runs the clock and
// move-now timers, and turns what the cores report into signals. The rules of
// play live in TGameModel, TSearchCoordinator and CommandStatesFor; this class
// only connects them. Errors are raised as std::runtime_error and reach the
// application's error box.
// The engine program a settings name stands for: an absolute path as it is; a
// name beside the front end when it is there; else a program of that name on
// PATH; else the name beside the front end (so that the failure names it).
QString EngineProgramPath(const QString& programFolder, const QString& name);

class TGameController : public QObject, private ISearchHost {
    Q_OBJECT
public:
    // level: the engine level, owned by the caller and read at every search.
    explicit TGameController(TEngineLevel& level, QObject* parent = nullptr);
    ~TGameController() override;

    // Starts the engine program and waits for its handshake; false when it does not answer.
    using TEngineOptions = std::vector<std::pair<std::string, std::string>>;
    bool StartEngine(const QString& path, const QString& folder, TEngineDialect::TKind dialect, bool log,
        const TEngineOptions& options = {});
    // Starts the engine named by the settings in the program folder and returns
    // at once; EngineStartFinished tells how it went. Until the engine is up the
    // game is played without it; then what the game asks of it is asked.
    void StartEngineAsync(const TEngineSettings& settings, const QString& programFolder);

    // Commands
    void BoardClick(int square, bool ctrl = false); // a left press on the board
    void SetEngineRole(int role); // -1 none, 0 red, 1 black, 2 analysis
    void MoveNow(); // 立即出招
    void SetPonder(bool on);
    void SetOwnBook(bool on) { m_Search.SetOwnBook(on); }
    void SetSound(bool on) { m_SoundOn = on; }
    void StartNewGame(const std::string& fen, bool keepEngine);
    void LoadGame(const TccPosition& game);
    void NewLevel(); // the level changed: clocks reset (and the move-now timer set)
    // Navigation and take-back
    void GoFirst();
    void GoBackFive();
    void GoBack();
    void GoForward();
    void GoForwardFive();
    void GoLast();
    void GoTo(int index);
    void Rollback();
    // Demonstration: ask is called with the question (UTF-8) and returns true for Yes.
    void ToggleDemo(const std::function<bool(const QString&)>& ask);

    // The link with another program.
    // Whether it is up, and how it works.
    void SetLink(bool linked, TLinkMode mode);
    // The game read from the other program becomes the current game: the
    // running search is stopped and waited for, the engine takes the side at
    // the bottom of the other board (automatic) or analyses (manual), and the
    // board is turned to match. Raises "NewGameFromConnect fail." without a link mode.
    void NewGameFromConnect(const TccPosition& game, int bottomSide, bool sendNewGame, bool resetClocks);
    // The other program's move in a linked game: played after the whole
    // history, always appended to the journal, not handed back to the link.
    void PlayLinkedMove(int src, int dst);
    // The link went down.
    void LinkLost();

    // The core steps, public for the views and for tests.
    void PlayMove(int src, int dst);
    void ThinkNext(bool keepClock) { m_Search.ThinkNext(keepClock); }
    void AbandonSearch() { m_Search.AbandonSearch(); }
    void MyEngineOutput(const TEngineBatch& batch);

    // Timers, driven by QTimers or by tests.
    void ClockTick();
    void MoveNowTick() { m_Search.MoveNowTick(); }
    std::function<qint64()> Now; // the millisecond counter

    // Seams for the book, the journal and the link; unset means none.
    std::function<void(TccPosition&)> QueryBook; // the shown position, looked up first on every ThinkNext
    std::function<int(TccPosition&)> ChooseBookMove; // a book move (src*256+dst) or 0
    std::function<void(int move)> AddBookMove; // a legal move marked with Ctrl held
    std::function<void(bool rewriteWhole)> JournalMove; // the move just recorded
    std::function<void(int move)> SendMove; // an engine move for the linked program

    // State the views read. Game, PvLines, BoardFrom and BoardTo are the cores' own.
    TGameModel& Model() { return m_Model; }
    TccPosition& Game;
    TPvLines& PvLines;
    TGameClocks Clocks;
    CEngine* Engine() const { return m_Engine.get(); }
    TGameMode Mode() const { return m_Search.Mode(); }
    int EngineRole() const { return m_Search.EngineRole(); }
    int IgnoreTimes() const { return m_Search.IgnoreTimes(); }
    int SelectedFrom() const { return m_Model.SelectedFrom; }
    int PonderSrc() const { return m_Search.PonderSrc(); }
    int PonderDst() const { return m_Search.PonderDst(); }
    bool DemoOn() const { return m_Search.DemoOn(); }
    bool PonderOn() const { return m_Search.PonderOn(); }
    bool Linked() const { return m_Search.Linked(); }
    bool ClockRunning() const { return m_ClockRunning; }
    bool MoveNowTimerRunning() const { return m_MoveNowTimer.isActive(); }
    int MoveNowRemaining() const { return m_MoveNowTimer.remainingTime(); }
    int MoveNowPeriod() const { return m_MoveNowTimer.interval(); }
    const TCommandStates& Commands() const { return m_Commands; }
    QString StatusText() const { return m_Status; }
    // What the board shows
    int& BoardFrom;
    int& BoardTo;
    bool BoardEnabled = true;

signals:
    void BoardChanged(); // pieces, last move, side to move, enabling
    void ModeChanged(int mode);
    void StatusChanged(const QString& text); // status panel 1
    void CommandsChanged();
    void ClocksChanged();
    void SearchLinesCleared();
    void SearchLineAdded(int type, const TPvLine& line, const QString& fen);
    void SoundRequested(int id);
    void DebugLine(const QString& text);
    void EngineOutput(const TEngineBatch& batch);
    void EngineSent(const QString& line);
    void EngineEnded(const QString& message);
    void EngineStartFinished(bool ok);
    void GameStarted(); // a new game: what was saved before is another game
    void BookMovesCleared(); // a new game: the book rows of the last position are gone
    void BoardTurnRequested(bool blackAtBottom); // a linked game shows the engine's side at the bottom

private:
    class TEngineLink;

    // ISearchHost
    void PlayEngineMove(int src, int dst) override;
    void PostBookMove(int move) override;
    void StartClock() override;
    void StopClock(bool charge) override;
    void StartMoveNowTimer(int ms) override;
    void SetMoveNowPeriod(int ms) override;
    void StopMoveNowTimer() override { m_MoveNowTimer.stop(); }
    void ShowClocks() override { emit ClocksChanged(); }
    void ShowMode() override;
    void ShowCommands() override;
    void ShowStatus(const std::string& utf8) override;
    void ClearSearchLines() override { emit SearchLinesCleared(); }
    void AddSearchLine(int type, const TPvLine& line, const std::string& fen) override;
    void ShowDebugLine(const std::string& text) override { emit DebugLine(QString::fromStdString(text)); }

    void CreateEngine(TEngineDialect::TKind dialect, bool log, const TEngineOptions& options);
    // The engine answered its handshake: commands go to it from now on.
    void EngineUp();
    void RecordMove(int src, int dst, bool linked);
    void GoToIndex(int index);

    TGameModel m_Model;
    TSearchCoordinator m_Search;
    TEngineLevel& m_Level;
    std::unique_ptr<CEngine> m_Engine;
    std::unique_ptr<TEngineLink> m_Link;
    bool m_SoundOn = true;
    bool m_ClockRunning = false;
    qint64 m_SliceStart = 0;
    QTimer m_ClockTimer;
    QTimer m_MoveNowTimer;
    TCommandStates m_Commands;
    QString m_Status;
};
