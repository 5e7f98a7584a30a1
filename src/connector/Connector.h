#pragma once

#include "connector/ConnConfig.h"
#include "connector/Recognition.h"
#include "connector/Screen.h"
#include "rules/ccPosition.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The first shown top-level window, front to back (at most 255 looked at),
// whose text holds one of the scheme's keywords (byte for byte, letter case
// significant) and which is large enough for the scheme's board; 0 when none.
TWindowId FindSchemeWindow(IScreen& screen, const TConnConfig& config);

// Watches another Xiangqi program's board on the same screen and plays moves
// into it. At a fixed period it reads the 90 cells of the board window,
// rejects implausible readings, works out which side is shown at the bottom
// and finds the one move played since the last accepted reading; it keeps
// the game seen there in its own position. Moves are played by two clicks in
// one of three ways.
//
// Everything runs on the thread of the timer service; ticks never overlap.
class TConnector {
public:
    enum TMoveType { mtSent = 0, mtPosted = 1, mtInput = 2 }; // "YT", "QQ", "BF"
    static constexpr int DefaultScanInterval = 200;
    static constexpr int DelayTimerInterval = 520;
    static constexpr int SyncClickTimeoutMs = 5000;
    // A changed board counts only when a second look this much later shows
    // it the same: a piece sliding over the board or a half-drawn picture
    // never stays that long.
    static constexpr int ConfirmDelay = 80;

    TConnector(IScreen& screen, ITimerService& timers);
    ~TConnector();
    TConnector(const TConnector&) = delete;
    TConnector& operator=(const TConnector&) = delete;

    // The scheme. With none only the name becomes empty (no scheme selected).
    void SetConfig(const TConnConfig* config);
    const std::string& GetConfigName() const { return m_Config.proj_name; }
    const TConnConfig& Config() const { return m_Config; }

    // Attaches to the other program's top-level window and begins scanning.
    // side: 0 red to move, 1 black to move, -1 not given.
    bool StartLink(TWindowId topWindow, int side);
    // Stops scanning and raises OnDisconnect.
    void StopLink();
    bool Linked() const { return m_Linked; }

    void SetScanInterval(int ms);
    int ScanInterval() const { return m_ScanInterval; }
    // Plays the engine's move (16 x 16 squares) into the other program.
    void SendMove(int from, int to);
    void SetMoveDelay(int ms) { m_MoveDelay = ms; }
    int MoveDelay() const { return m_MoveDelay; }
    void SetMoveType(int type) { m_MoveType = type; }
    int MoveType() const { return m_MoveType; }
    // The automatic arena mode: keep joining and starting new games.
    void SetYtAuto(bool on) { m_YtAuto = on; }
    bool YtAuto() const { return m_YtAuto; }

    // The timers' handlers.
    void ScanTick();
    void DelayTick();
    // Presses the other program's join or start button as the arena mode needs.
    void AutoJoin();

    std::function<void(TConnector*)> OnDisconnect;
    // true: a new reference position was taken; false: the reference was lost.
    std::function<void(bool synced)> OnSyncChanged;
    // A move was seen: squares, and the side to move after it (0 red, 1 black).
    std::function<void(TConnector*, int from, int to, int side)> OnMove;

    // What the link holds.
    bool Synced() const { return m_Synced; }
    int Reversed() const { return m_Reversed; }
    int MoveCount() const { return m_MoveCount; }
    int SideAtStart() const { return m_SideAtStart; }
    bool OwnMovePending() const { return m_OwnMovePending; }
    const std::string& RefFen() const { return m_RefFen; }
    const std::string& CurFen() const { return m_CurFen; }
    const TReading& PrevReading() const { return m_PrevReading; }
    const TReading& CurReading() const { return m_CurReading; }
    const TReading& PredictedReading() const { return m_PredictedReading; }
    const TccPosition& LinkPosition() const { return m_Game; }
    const std::array<TScreenPoint, BoardCells>& ClickPoints() const { return m_ClickPoints; }
    TWindowId BoardWindow() const { return m_BoardWindow; }
    TWindowId TopWindow() const { return m_TopWindow; }
    TWindowId StartButton() const { return m_StartButton; }
    TWindowId JoinButton() const { return m_JoinButton; }
    bool ScanTimerActive() const { return m_ScanTimer->Active(); }
    bool DelayTimerActive() const { return m_DelayTimer->Active(); }
    // The signatures of the last scan.
    const TBoardSignatures& ScanSignatures() const { return m_Reader.Signatures(); }
    // How the cells of the last scan were told.
    const TBoardReader& Reader() const { return m_Reader; }

private:
    bool ValidateReading();
    void DetectMove();
    void TakeReference();
    void ClickMove(TScreenPoint p, TScreenPoint q);
    void PressAt(TWindowId window);

    IScreen& m_Screen;
    ITimerService& m_Timers;

    TSignatureTable m_Signatures {};
    TWindowId m_BoardWindow = 0;
    TWindowId m_TopWindow = 0;
    TWindowId m_StartButton = 0;
    TWindowId m_JoinButton = 0;
    TConnConfig m_Config;
    TBoardReader m_Reader;
    TReading m_PrevReading;
    TReading m_CurReading;
    TReading m_PredictedReading;
    bool m_OwnMovePending = false;
    std::array<TScreenPoint, BoardCells> m_ClickPoints {};
    bool m_Synced = false;
    std::unique_ptr<IIntervalTimer> m_ScanTimer;
    int m_ScanInterval = DefaultScanInterval;
    int m_MoveDelay = 0;
    uint32_t m_LastChangeTick = 0;
    std::unique_ptr<IIntervalTimer> m_DelayTimer;
    TScreenPoint m_PendingFrom, m_PendingTo;
    int m_SideAtStart = -1;
    bool m_YtAuto = false;
    int m_MoveType = mtSent;
    int m_MoveCount = 0;
    std::string m_RefFen;
    int m_Reversed = 0;
    std::string m_CurFen;
    uint16_t m_OwnMove = 0;
    TccPosition m_Game;
    bool m_Linked = false;
    // A changed reading waiting for its second look.
    TReading m_Candidate;
    bool m_HasCandidate = false;
    // The arena mode's pace: the tick of its last run, once armed.
    bool m_AutoJoinArmed = false;
    uint32_t m_LastAutoJoin = 0;
};

// The live test of a scheme: ten times a second the cells of the other
// program's board are read and matched as the link would read them, without
// any plausibility test or turning, and handed to OnCodes (in screen order,
// UnsureCode for a cell the reading cannot tell).
class TSchemeTester {
public:
    static constexpr int Interval = 100;
    explicit TSchemeTester(IScreen& screen, ITimerService& timers);
    ~TSchemeTester();

    // Looks for the scheme's window among all top-level windows, shown or
    // not; false when there is none or no board window at the scheme's point.
    bool Start(const TConnConfig& config);
    // Ends the test; OnEnded follows, and the codes are cleared.
    void Stop();
    bool Running() const { return m_Timer->Active(); }
    void Tick();

    std::function<void(const std::array<int, BoardCells>&)> OnCodes;
    std::function<void()> OnEnded;
    TWindowId BoardWindow() const { return m_BoardWindow; }

private:
    IScreen& m_Screen;
    std::unique_ptr<IIntervalTimer> m_Timer;
    TConnConfig m_Config;
    TWindowId m_BoardWindow = 0;
    TBoardReader m_Reader;
    TReading m_Reading;
};
