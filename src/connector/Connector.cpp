/*
 * Watches another program's board window and plays moves into it with clicks. A timer reads the
 * board, and the difference between two accepted readings gives the move, which goes to the game
 * and the callbacks. SetConfig has to come before StartLink, which runs the first scan itself.
 * SendMove only clicks and predicts; its move enters the game once a scan sees it on the board.
 * TSchemeTester reads with a scheme on its own timer, without following a game.
 */
#include "connector/Connector.h"

#include "rules/ccSquares.h"

#include <algorithm>

namespace {

constexpr const char* StartButtonText = "开始";
constexpr const char* JoinButtonText = "加入";
constexpr const char* IdleWord = "空闲";
constexpr const char* WaitingWord = "等候";

// Nine columns span eight cell distances and ten rows span nine: with square_width 56 the window
// must be at least 448 by 504.
bool LargeEnough(const TScreenRect& rect, const TConnConfig& config)
{
    return rect.Width >= 8 * config.square_width && rect.Height >= 9 * config.square_width;
}

bool HoldsKeyword(const std::string& text, const std::vector<std::string>& keywords)
{
    for (const std::string& word : keywords)
        if (text.find(word) != std::string::npos)
            return true;
    return false;
}

} // namespace

TWindowId FindSchemeWindow(IScreen& screen, const TConnConfig& config)
{
    const auto keywords = config.Keywords();
    auto windows = screen.TopLevelWindows(true);
    if (windows.size() > 255)
        windows.resize(255);
    for (TWindowId w : windows) {
        const auto rect = screen.WindowRect(w);
        if (!rect || !LargeEnough(*rect, config))
            continue;
        const std::string text = screen.WindowText(w);
        if (!text.empty() && HoldsKeyword(text, keywords))
            return w;
    }
    return 0;
}

TConnector::TConnector(IScreen& screen, ITimerService& timers)
    : m_Screen(screen)
    , m_Timers(timers)
    , m_ScanTimer(timers.CreateTimer([this] { ScanTick(); }))
    , m_DelayTimer(timers.CreateTimer([this] { DelayTick(); }))
{
}

TConnector::~TConnector()
{
    m_ScanTimer->Stop();
    m_DelayTimer->Stop();
}

void TConnector::SetConfig(const TConnConfig* config)
{
    if (!config) {
        m_Config.proj_name.clear();
        return;
    }
    m_Config = *config;
    m_Signatures = SignatureTable(m_Config);
    m_Reader.SetScheme(m_Config);
    // Cell i is column i % 9 of row i / 9 as seen on the screen, so cell 85 is column 4 of row 9.
    // SendMove turns its indexes to this order.
    for (int i = 0; i < BoardCells; ++i)
        m_ClickPoints[static_cast<size_t>(i)] = {m_Config.ClickX(i % 9), m_Config.ClickY(i / 9)};
}

// Returns true even when no board window was found: the first scan then ends the link, and
// OnDisconnect runs before this call returns.
bool TConnector::StartLink(TWindowId topWindow, int side)
{
    m_TopWindow = topWindow;
    m_BoardWindow = 0;
    if (const auto rect = m_Screen.WindowRect(topWindow))
        m_BoardWindow = m_Screen.WindowAt({rect->X + m_Config.formx, rect->Y + m_Config.formy});
    m_SideAtStart = side;
    m_Game.LoadFen(TccPosition::StartFen);
    m_Game.ResetTags();
    m_PrevReading.Clear();
    m_CurReading.Clear();
    m_PredictedReading.Clear();
    m_Synced = false;
    m_MoveCount = 0;
    m_OwnMovePending = false;
    m_HasCandidate = false;
    m_DelayTimer->Stop();
    m_LastChangeTick = m_Timers.TickCount();
    m_StartButton = m_JoinButton = 0;
    for (TWindowId w : m_Screen.Descendants(topWindow)) {
        const std::string text = m_Screen.WindowText(w);
        if (!m_StartButton && text == StartButtonText)
            m_StartButton = w;
        else if (!m_JoinButton && text == JoinButtonText)
            m_JoinButton = w;
    }
    m_Linked = true;
    ScanTick();
    return true;
}

void TConnector::StopLink()
{
    m_ScanTimer->Stop();
    m_DelayTimer->Stop();
    // Cleared before the callback, so that a ScanTick further up the call stack does not start its
    // timer again.
    m_Linked = false;
    if (OnDisconnect)
        OnDisconnect(this);
}

void TConnector::SetScanInterval(int ms)
{
    m_ScanInterval = ms;
    if (m_ScanTimer->Active())
        m_ScanTimer->Start(ms);
}

// The timer is stopped on entry and started again at the end, so the interval runs from the end of
// one scan to the start of the next.
void TConnector::ScanTick()
{
    m_ScanTimer->Stop();
    if (!m_Linked)
        return;
    if (m_YtAuto) {
        const uint32_t now = m_Timers.TickCount();
        if (!m_AutoJoinArmed) {
            m_AutoJoinArmed = true;
            m_LastAutoJoin = now;
        } else if (now - m_LastAutoJoin > 1000) {
            m_LastAutoJoin = now;
            AutoJoin();
        }
    }
    if (!m_BoardWindow || !m_Screen.WindowExists(m_BoardWindow)) {
        StopLink();
        return;
    }
    // A window that cannot be read just now (moved off the screen, being
    // redrawn) gives no reading; the next scan tries again.
    int next = m_ScanInterval;
    bool confirming = false;
    if (m_Reader.Read(m_Screen, m_BoardWindow, m_CurReading)) {
        if (ValidateReading()) {
            if (m_Reversed == 1)
                m_CurReading.Reverse();
            // Once synced, a changed board has to be read twice in a row. From A, a first B is
            // only remembered as the candidate; a second B goes to DetectMove, a C instead becomes
            // the new candidate, and a return to A changes nothing.
            if (m_Synced && !m_CurReading.SameCodes(m_PrevReading)
                && !(m_HasCandidate && m_CurReading.SameCodes(m_Candidate))) {
                // Seen once: look again shortly before believing it.
                m_Candidate = m_CurReading;
                confirming = true;
                next = ConfirmDelay;
            } else {
                DetectMove();
            }
        }
    }
    m_HasCandidate = confirming;
    // The handlers may have ended the link.
    if (m_Linked)
        m_ScanTimer->Start(next);
}

bool TConnector::ValidateReading()
{
    if (!PlausibleCounts(m_CurReading))
        return false;
    const int orientation = ReadingOrientation(m_CurReading);
    if (!m_Synced) {
        m_Reversed = orientation;
    } else if (orientation != m_Reversed) {
        if (OnSyncChanged)
            OnSyncChanged(false);
        // m_SideAtStart is dropped along with the old orientation, so the side is guessed without
        // it. With m_Synced cleared, the same scan takes this reading as the new reference.
        m_Reversed = orientation;
        m_Synced = false;
        m_SideAtStart = -1;
    }
    return true;
}

void TConnector::TakeReference()
{
    // The moves are counted from the reference, so a new one counts from 0.
    m_MoveCount = 0;
    m_Synced = true;
    m_PrevReading = m_CurReading;
    const std::string placement = ReadingToPlacement(m_CurReading);
    // The last character of m_RefFen is the side to move, here only a guess; DetectMove corrects
    // it when the first move shows otherwise.
    m_RefFen = placement + GuessSide(placement, m_SideAtStart, m_Reversed);
    m_CurFen = m_RefFen;
    m_Game.LoadFen(m_RefFen);
    m_LastChangeTick = m_Timers.TickCount();
    if (OnSyncChanged)
        OnSyncChanged(true);
}

void TConnector::DetectMove()
{
    if (!m_Synced) {
        TakeReference();
        return;
    }
    if (m_CurReading.SameCodes(m_PrevReading))
        return;
    const std::string placement = ReadingToPlacement(m_CurReading);
    // Only a changed reading gets this far, so a board resting in the initial position does not
    // start over with each scan. The callback sees false and then true.
    if (placement.compare(0, 59, InitialPlacement) == 0) {
        // A new game began over there.
        if (OnSyncChanged)
            OnSyncChanged(false);
        m_Synced = false;
        TakeReference();
        return;
    }
    int from = 0, to = 0;
    // The game seen here cannot move a piece it does not have; such a
    // reading is passed over like any other that makes no sense.
    if (DiffReadings(m_PrevReading, m_CurReading, from, to)) {
        if (m_Game.m_Squares[static_cast<size_t>(IndexToSquare(from))] == 0)
            return;
    } else {
        if (!m_OwnMovePending || !DiffReadings(m_PredictedReading, m_CurReading, from, to))
            return;
        // The engine's move and the reply both happened between two scans.
        const int ownFrom = m_OwnMove >> 8, ownTo = m_OwnMove & 0xff, replyFrom = IndexToSquare(from);
        // The reply cannot start from the square the engine's move has left. It may start from
        // ownTo even if m_Game has no piece there yet, because the engine's move is appended
        // below.
        if (m_Game.m_Squares[static_cast<size_t>(ownFrom)] == 0 || replyFrom == ownFrom
            || (replyFrom != ownTo && m_Game.m_Squares[static_cast<size_t>(replyFrom)] == 0))
            return;
        ++m_MoveCount;
        m_Game.AppendMove(m_OwnMove);
    }
    const int fromSq = IndexToSquare(from), toSq = IndexToSquare(to);
    m_DelayTimer->Stop();
    m_LastChangeTick = m_Timers.TickCount();
    m_CurFen = placement + (IsRedCode(m_CurReading.Codes[static_cast<size_t>(to)]) ? "b" : "w");
    // Say the reference was guessed "w" and the first move seen is black's: m_CurFen ends in "w"
    // too, so it becomes the reference and the count stays 0. A red first move gives "b" and
    // counts as move 1.
    if (m_MoveCount == 0 && m_RefFen.back() == m_CurFen.back())
        m_RefFen = m_CurFen; // the side guessed for the reference was wrong
    else
        ++m_MoveCount;
    m_PrevReading = m_CurReading;
    m_OwnMovePending = false;
    // The count is 0 only when the reference was just replaced. The move seen lies before the new
    // reference, so OnSyncChanged is called and not OnMove.
    if (m_MoveCount == 0) {
        m_Game.LoadFen(m_RefFen);
        if (OnSyncChanged)
            OnSyncChanged(true);
    } else {
        // Appended first, so that OnMove gets m_Side as it stands after the move. A move clicked
        // by SendMove is reported here as well when it shows up alone.
        m_Game.AppendMove(fromSq * 256 + toSq);
        if (OnMove)
            OnMove(this, fromSq, toSq, m_Game.m_Side);
    }
}

void TConnector::SendMove(int from, int to)
{
    // Packed in the form AppendMove takes: 100 to 84 gives 25684, and DetectMove gets 100 back
    // with >> 8 and 84 with & 0xff.
    m_OwnMove = static_cast<uint16_t>(from * 256 + to);
    int a = SquareToIndex(from), b = SquareToIndex(to);
    if (a < 0 || b < 0)
        return;
    m_OwnMovePending = true;
    m_PredictedReading = m_PrevReading;
    const int captured = m_PredictedReading.Codes[static_cast<size_t>(b)];
    if (captured != 0) {
        --m_PredictedReading.Total;
        if (captured > 0 && captured < PieceCodeCount)
            --m_PredictedReading.Counts[static_cast<size_t>(captured)];
    }
    m_PredictedReading.Codes[static_cast<size_t>(b)] = m_PrevReading.Codes[static_cast<size_t>(a)];
    m_PredictedReading.Codes[static_cast<size_t>(a)] = 0;
    // Readings are kept in one orientation, click points as on the screen. On a turned board cell
    // 85 is clicked at 89 - 85 = 4. The prediction above needs the unturned indexes, so this comes
    // after it.
    if (m_Reversed == 1) {
        a = 89 - a;
        b = 89 - b;
    }
    const TScreenPoint p = m_ClickPoints[static_cast<size_t>(a)], q = m_ClickPoints[static_cast<size_t>(b)];
    // With a delay of 2000 and a change 500 ms ago, the points are stored and DelayTick clicks
    // once 2000 ms have passed. One move can wait at a time; a later one replaces it.
    if (m_MoveDelay != 0 && m_Timers.TickCount() - m_LastChangeTick < static_cast<uint32_t>(m_MoveDelay)) {
        m_PendingFrom = p;
        m_PendingTo = q;
        m_DelayTimer->Start(DelayTimerInterval);
        return;
    }
    ClickMove(p, q);
}

void TConnector::DelayTick()
{
    if (m_Timers.TickCount() - m_LastChangeTick >= static_cast<uint32_t>(m_MoveDelay)) {
        m_DelayTimer->Stop();
        ClickMove(m_PendingFrom, m_PendingTo);
    }
}

void TConnector::ClickMove(TScreenPoint p, TScreenPoint q)
{
    switch (m_MoveType) {
    case mtSent:
        // Each event waits for the other program; the first that fails ends the move.
        for (const auto& [point, press] : {std::pair {p, true}, {p, false}, {q, true}, {q, false}})
            if (!m_Screen.SendButton(m_BoardWindow, point, press, true, SyncClickTimeoutMs))
                return;
        break;
    case mtPosted:
        for (const auto& [point, press] : {std::pair {p, true}, {p, false}, {q, true}, {q, false}})
            m_Screen.SendButton(m_BoardWindow, point, press, false, 0);
        break;
    case mtInput: {
        const auto saved = m_Screen.PointerPosition();
        const auto origin = m_Screen.WindowRect(m_BoardWindow);
        if (!origin)
            return;
        // The points are relative to the board window, while the pointer moves in screen
        // coordinates, so the window's origin is added.
        for (const TScreenPoint point : {p, q}) {
            m_Screen.MovePointer({origin->X + point.X, origin->Y + point.Y});
            m_Screen.InjectButton(true);
            m_Screen.InjectButton(false);
        }
        if (saved)
            m_Screen.MovePointer(*saved);
        break;
    }
    default:
        break;
    }
}

void TConnector::PressAt(TWindowId window)
{
    const auto rect = m_Screen.WindowRect(window);
    if (!rect)
        return;
    const TScreenPoint centre {rect->Width / 2, rect->Height / 2};
    m_Screen.SendButton(window, centre, true, false, 0);
    m_Screen.SendButton(window, centre, false, false, 0);
}

void TConnector::AutoJoin()
{
    const TWindowId popup = m_Screen.ActivePopup(m_TopWindow);
    if (popup && popup != m_TopWindow)
        m_Screen.CloseWindow(popup);
    const std::string title = m_Screen.WindowText(m_TopWindow);
    // An enabled join button settles the matter: start is not tried, even when the title lacks the
    // idle word.
    if (m_JoinButton && m_Screen.WindowEnabled(m_JoinButton)) {
        if (title.find(IdleWord) != std::string::npos)
            PressAt(m_JoinButton);
        return;
    }
    if (m_StartButton && m_Screen.WindowEnabled(m_StartButton)) {
        if (m_JoinButton && title.find(WaitingWord) != std::string::npos)
            return;
        PressAt(m_StartButton);
        m_Synced = false;
    }
}

TSchemeTester::TSchemeTester(IScreen& screen, ITimerService& timers)
    : m_Screen(screen)
    , m_Timer(timers.CreateTimer([this] { Tick(); }))
{
}

TSchemeTester::~TSchemeTester()
{
    m_Timer->Stop();
}

// Stop comes first, so a test still running reports its end through the callbacks before the new
// one begins.
bool TSchemeTester::Start(const TConnConfig& config)
{
    Stop();
    m_Config = config;
    const auto keywords = config.Keywords();
    TWindowId found = 0;
    for (TWindowId w : m_Screen.TopLevelWindows(false)) {
        const std::string text = m_Screen.WindowText(w);
        if (!HoldsKeyword(text, keywords))
            continue;
        const auto rect = m_Screen.WindowRect(w);
        if (rect && LargeEnough(*rect, config)) {
            found = w;
            break;
        }
    }
    const auto rect = found ? m_Screen.WindowRect(found) : std::nullopt;
    if (!rect)
        return false;
    m_BoardWindow = m_Screen.WindowAt({rect->X + config.formx, rect->Y + config.formy});
    if (!m_BoardWindow)
        return false;
    m_Reader.SetScheme(config);
    m_Timer->Start(Interval);
    return true;
}

// The callbacks run only when the timer was active, so a second Stop is silent. OnCodes gets zeros
// first to clear the codes shown, then OnEnded follows.
void TSchemeTester::Stop()
{
    const bool running = m_Timer->Active();
    m_Timer->Stop();
    if (running) {
        if (OnCodes)
            OnCodes(std::array<int, BoardCells> {});
        if (OnEnded)
            OnEnded();
    }
}

void TSchemeTester::Tick()
{
    m_Timer->Stop();
    if (!m_Screen.WindowExists(m_BoardWindow)) {
        m_Timer->Start(Interval); // so that Stop reports the end
        Stop();
        return;
    }
    // A failed read leaves the zeros, so the listener gets an empty board for that tick.
    std::array<int, BoardCells> codes {};
    if (m_Reader.Read(m_Screen, m_BoardWindow, m_Reading))
        std::copy(m_Reading.Codes.begin(), m_Reading.Codes.end(), codes.begin());
    if (OnCodes)
        OnCodes(codes);
    m_Timer->Start(Interval);
}
