#pragma once

#include "control/GameClocks.h"
#include "engine/Engine.h"
#include "rules/ccPosition.h"
#include "search/EngineLevel.h"
#include "search/PvLines.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

enum TGameMode : uint8_t { gmIdle = 0, gmThinking = 1, gmPondering = 2, gmAnalyzing = 3, gmDemo = 4 };

// Which commands the views offer, as the controller's state allows.
struct TCommandStates {
    bool BoardClicks = true;
    bool AiRed = true, AiBlack = true, Analyze = true; // enabled
    bool AiRedPressed = false, AiBlackPressed = false, AnalyzePressed = false;
    bool MoveNow = false;
    bool Demo = true, DemoPressed = false;
    bool FileOpen = true, EditPosition = true, FileNew = true;
    bool First = false, PreFive = false, Pre = false, Goto = false, Next = false, NextFive = false, Last = false;
    bool Rollback = false;
    QString GotoCaption = QStringLiteral("000/000");
};

// The logic of the main window between the game and the engine: who is to
// move, what the engine is asked, the clocks, navigation, take-back and the
// demonstration. It owns the game, the engine link, the search lines and the
// clocks; the views listen to its signals and read its state. Errors are raised
// as std::runtime_error and reach the application's error box.
class TGameController : public QObject {
    Q_OBJECT
public:
    // level: the engine level, owned by the caller and read at every search.
    explicit TGameController(TEngineLevel& level, QObject* parent = nullptr);
    ~TGameController() override;

    // Starts the engine program; false when it does not answer the handshake.
    bool StartEngine(const QString& path, const QString& folder, TEngineDialect::TKind dialect, bool log,
                     const QList<QPair<QString, QString>>& options = {});

    // Commands
    void BoardClick(int square, bool ctrl = false); // a left press on the board
    void SetEngineRole(int role);                   // -1 none, 0 red, 1 black, 2 analysis
    void MoveNow();                                 // 立即出招
    void SetPonder(bool on);
    void SetOwnBook(bool on) { m_OwnBook = on; }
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

    // The core steps, public for the views and for tests.
    void PlayMove(int src, int dst);
    void ThinkNext(bool keepClock);
    void AbandonSearch();
    void MyEngineOutput(const TEngineBatch& batch);
    // Reads "bestmove M [ponder P]"; false when the line carries no move.
    static bool ParseBestMove(const std::string& line, int& src, int& dst, int& ponderSrc, int& ponderDst);

    // Timers, driven by QTimers or by tests.
    void ClockTick();
    void MoveNowTick();
    std::function<qint64()> Now; // the millisecond counter

    // Seams for later parts; unset means no book, no journal, no link.
    std::function<int(const TccPosition&)> ChooseBookMove; // a book move (src*256+dst) or 0
    std::function<void(bool rewriteWhole)> JournalMove;

    // State the views read
    TccPosition Game;
    TPvLines PvLines{Game};
    TGameClocks Clocks;
    CEngine* Engine() const { return m_Engine.get(); }
    TGameMode Mode() const { return m_Mode; }
    int EngineRole() const { return m_EngineRole; }
    int IgnoreTimes() const { return FIgnoreTimes; }
    int SelectedFrom() const { return m_SelectedFrom; }
    int PonderSrc() const { return m_PonderSrc; }
    int PonderDst() const { return m_PonderDst; }
    bool DemoOn() const { return m_DemoOn; }
    bool PonderOn() const { return m_PonderOn; }
    bool ClockRunning() const { return m_ClockRunning; }
    bool MoveNowTimerRunning() const { return m_MoveNowTimer.isActive(); }
    int MoveNowRemaining() const { return m_MoveNowTimer.remainingTime(); }
    const TCommandStates& Commands() const { return m_Commands; }
    QString StatusText() const { return m_Status; }
    // What the board shows
    int BoardFrom = 0, BoardTo = 0;
    bool BoardEnabled = true;

signals:
    void BoardChanged();                // pieces, last move, side to move, enabling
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

private:
    void SetMode(TGameMode mode);
    void ShowStatus(const QString& text);
    void ShowPosition(int from, int to);
    void UpdateNavigation();
    void UpdateCommands();
    void StartClock();
    void StopClock(bool charge);
    void GoToIndex();
    void SetDemo(bool on);
    void ClearSelection() { m_SelectedFrom = m_SelectedTo = 0; }

    TEngineLevel& m_Level;
    std::unique_ptr<CEngine> m_Engine;
    TGameMode m_Mode = gmIdle;
    int FIgnoreTimes = 0;
    int m_SelectedFrom = 0, m_SelectedTo = 0;
    int m_PonderSrc = 0, m_PonderDst = 0;
    int m_SideToMove = 0;
    int m_EngineRole = -1;
    bool m_PonderOn = false;
    bool m_OwnBook = false;
    bool m_SoundOn = true;
    bool m_DemoOn = false;
    bool m_MoveNowEnabled = false;
    bool m_ClockRunning = false;
    bool m_EngineGone = false;
    qint64 m_SliceStart = 0;
    QTimer m_ClockTimer;
    QTimer m_MoveNowTimer;
    TCommandStates m_Commands;
    QString m_Status;
};
