#include "control/GameController.h"

#include "rules/Gbk.h"
#include "rules/StringTable.h"

#include <QElapsedTimer>

#include <stdexcept>

namespace {

qint64 SystemMilliseconds()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

bool OnBoard(int square)
{
    const int r = square >> 4, f = square & 15;
    return square >= 0 && square <= 255 && r >= 3 && r <= 12 && f >= 3 && f <= 11;
}

} // namespace

TGameController::TGameController(TEngineLevel& level, QObject* parent) : QObject(parent), m_Level(level)
{
    Now = SystemMilliseconds;
    m_ClockTimer.setInterval(1000);
    connect(&m_ClockTimer, &QTimer::timeout, this, &TGameController::ClockTick);
    connect(&m_MoveNowTimer, &QTimer::timeout, this, &TGameController::MoveNowTick);
    if (m_Level.TimeOut != 0)
        m_MoveNowTimer.setInterval(m_Level.TimeOut * 1000);
    m_SideToMove = Game.m_Side;
    UpdateNavigation();
    UpdateCommands();
}

TGameController::~TGameController()
{
    if (m_Engine) {
        m_Engine->OnEngineOutput = nullptr;
        m_Engine->OnSendLine = nullptr;
        m_Engine->OnEngineEnded = nullptr;
    }
}

bool TGameController::StartEngine(const QString& path, const QString& folder, TEngineDialect::TKind dialect, bool log,
                                  const QList<QPair<QString, QString>>& options)
{
    m_Engine = std::make_unique<CEngine>();
    m_Engine->SetDialect(dialect);
    m_Engine->FLogEnabled = log;
    m_Engine->OnEngineOutput = [this](CEngine*, const TEngineBatch& batch) {
        emit EngineOutput(batch);
        MyEngineOutput(batch);
    };
    m_Engine->OnEngineEnded = [this](CEngine*, int code, bool crashed) {
        m_EngineGone = true;
        FIgnoreTimes = 0;
        m_MoveNowTimer.stop();
        SetMode(gmIdle);
        BoardEnabled = true;
        emit BoardChanged();
        emit EngineEnded(crashed ? QStringLiteral("引擎程序异常终止，无法继续思考。棋局仍可继续查看和编辑。")
                                 : QStringLiteral("引擎程序已退出（退出码 %1），无法继续思考。棋局仍可继续查看和编辑。").arg(code));
    };
    for (const auto& [name, value] : options)
        m_Engine->SetOption(name, value, true);
    const bool started = m_Engine->LoadEngine(path, folder);
    m_Engine->OnSendLine = [this](CEngine*, const QString& line) { emit EngineSent(line); };
    return started;
}

// Views

void TGameController::ShowStatus(const QString& text)
{
    m_Status = text;
    emit StatusChanged(text);
}

void TGameController::ShowPosition(int from, int to)
{
    BoardFrom = from;
    BoardTo = to;
    emit BoardChanged();
}

void TGameController::SetMode(TGameMode mode)
{
    m_Mode = mode;
    // What each mode lets the user do.
    TCommandStates& c = m_Commands;
    c.BoardClicks = mode == gmIdle || mode == gmPondering || mode == gmAnalyzing;
    c.AiRed = c.AiBlack = mode != gmDemo;
    c.Analyze = mode == gmIdle || mode == gmPondering || mode == gmAnalyzing;
    m_MoveNowEnabled = mode == gmThinking || mode == gmAnalyzing || mode == gmDemo;
    c.FileOpen = mode == gmIdle;
    c.EditPosition = mode == gmIdle;
    BoardEnabled = c.BoardClicks;
    UpdateCommands();
    emit ModeChanged(mode);
    emit BoardChanged();
}

void TGameController::UpdateNavigation()
{
    TCommandStates& c = m_Commands;
    const int index = Game.Index, last = Game.LastIndex();
    c.GotoCaption = QString::asprintf("%03d/%03d", index, last);
    const bool allowed = m_EngineRole != 0 && m_EngineRole != 1 && last != 0 && !m_DemoOn;
    c.Goto = allowed;
    c.First = c.Pre = allowed && index != 0;
    c.PreFive = allowed && index >= 5;
    c.Next = c.Last = allowed && index < last;
    c.NextFive = allowed && last - index >= 5;
    UpdateCommands();
}

void TGameController::UpdateCommands()
{
    TCommandStates& c = m_Commands;
    c.MoveNow = m_MoveNowEnabled;
    c.AiRedPressed = m_EngineRole == 0;
    c.AiBlackPressed = m_EngineRole == 1;
    c.AnalyzePressed = m_EngineRole == 2;
    c.Demo = m_EngineRole == -1 && m_Mode != gmThinking;
    c.DemoPressed = m_DemoOn;
    c.Rollback = m_EngineRole != -1 && m_Mode != gmThinking && m_Mode != gmAnalyzing && m_Mode != gmDemo &&
                 Game.Index > 1;
    emit CommandsChanged();
}

// Clocks

void TGameController::StartClock()
{
    Clocks.MoveTime(Game.m_Side) = 0;
    m_SliceStart = Now();
    m_ClockRunning = true;
    m_ClockTimer.start();
    emit ClocksChanged();
}

void TGameController::StopClock(bool charge)
{
    if (!m_ClockRunning)
        return;
    m_ClockTimer.stop();
    m_ClockRunning = false;
    if (charge) {
        const qint64 now = Now();
        Clocks.Charge(Game.m_Side, static_cast<int32_t>(now - m_SliceStart));
        m_SliceStart = now;
    }
    emit ClocksChanged();
}

void TGameController::ClockTick()
{
    if (!m_ClockRunning)
        return;
    const qint64 now = Now();
    Clocks.Charge(Game.m_Side, static_cast<int32_t>(now - m_SliceStart));
    m_SliceStart = now;
    emit ClocksChanged();
}

void TGameController::MoveNowTick()
{
    if (m_MoveNowEnabled)
        MoveNow();
}

void TGameController::NewLevel()
{
    if (m_Level.TimeOut != 0) {
        m_MoveNowTimer.setInterval(m_Level.TimeOut * 1000);
        if (m_Engine && m_Engine->FThinking() && m_MoveNowEnabled && !m_MoveNowTimer.isActive())
            m_MoveNowTimer.start();
    } else {
        m_MoveNowTimer.stop();
    }
    Clocks.ResetForLevel(m_Level);
    emit ClocksChanged();
}

// Searches

void TGameController::AbandonSearch()
{
    // A search being abandoned already is not counted twice.
    if (m_Engine && m_Engine->FThinking() && FIgnoreTimes == 0) {
        ++FIgnoreTimes;
        m_Engine->Stop();
    }
}

void TGameController::MoveNow()
{
    if (m_Engine && m_Engine->FThinking()) {
        m_MoveNowEnabled = false;
        UpdateCommands();
        m_Engine->Stop();
    }
}

void TGameController::BoardClick(int square, bool ctrl)
{
    if (!m_Commands.BoardClicks || !OnBoard(square))
        return;
    const int piece = Game.m_Squares[static_cast<size_t>(square)];
    const bool own = piece != 0 && PieceSide(piece) == m_SideToMove;
    if (m_SelectedFrom == 0 || (own && square != m_SelectedFrom)) {
        if (own) {
            m_SelectedFrom = square;
            m_SelectedTo = 0;
            ShowPosition(square, 0);
        }
        return;
    }
    if (square == m_SelectedFrom || !Game.IsLegalMove(m_SelectedFrom, square))
        return;
    if (ctrl) {
        // A move for the book editor: shown, not played.
        ShowPosition(m_SelectedFrom, square);
        ShowPosition(m_SelectedFrom, 0);
        return;
    }
    BoardEnabled = false;
    m_SelectedTo = square;
    ShowPosition(m_SelectedFrom, square);
    if (m_EngineRole == 2 && m_Engine && m_Engine->FThinking())
        AbandonSearch();
    PlayMove(m_SelectedFrom, square);
}

void TGameController::PlayMove(int src, int dst)
{
    const int mover = Game.m_Side;
    StopClock(true);
    Clocks.TimeControl(m_Level, mover);
    const bool dropped = Game.RecordMove(MakeMoveCode(src, dst));
    ShowPosition(src, dst);
    if (JournalMove)
        JournalMove(dropped || Game.Index == 1);
    if (m_SoundOn) {
        const bool check = Game.IsInCheck(1 - mover);
        emit SoundRequested(check ? 2 : Game.m_MoveList.back().Captured ? 1 : 0);
    }
    UpdateNavigation();
    Game.m_Side = 1 - mover;
    m_SideToMove = Game.m_Side;
    emit BoardChanged();
    ThinkNext(false);
}

void TGameController::ThinkNext(bool keepClock)
{
    if (!m_Engine || m_EngineGone) {
        SetMode(gmIdle);
        ClearSelection();
        return;
    }
    const int side = Game.m_Side;
    if (Game.Index == Game.LastIndex() && Game.IsMated()) {
        SetMode(gmIdle);
        if (m_EngineRole == 2)
            m_EngineRole = -1; // the analysis button is released
        m_MoveNowTimer.stop();
        StopClock(false);
        ShowStatus(side == 1 ? QStringLiteral("red mate.") : QStringLiteral("black mate."));
        UpdateCommands();
        ClearSelection();
        return;
    }
    if (!keepClock)
        StartClock();

    const std::string fen = Game.GetEngineFen();
    auto go = [&](bool ponder) {
        return QString::fromStdString(m_Level.BuildGoCommand(
            ponder, Clocks.Remaining(side), Clocks.RedRemaining, Clocks.BlackRemaining));
    };
    if (m_EngineRole == side || m_DemoOn) {
        const int book = m_OwnBook && ChooseBookMove ? ChooseBookMove(Game) : 0;
        if (book) {
            m_PonderSrc = m_PonderDst = 0;
            // Played after the current handling has ended, like a posted message.
            QMetaObject::invokeMethod(
                this,
                [this, book] {
                    AbandonSearch();
                    PlayMove(SrcOf(book), DstOf(book));
                },
                Qt::QueuedConnection);
            ClearSelection();
            return;
        }
        if (m_Level.TimeOut != 0 && !m_MoveNowTimer.isActive()) {
            m_MoveNowTimer.setInterval(m_Level.TimeOut * 1000);
            m_MoveNowTimer.start(); // a running timer keeps its period
        }
        if (m_Mode == gmPondering) {
            if (m_PonderSrc != 0 && m_PonderSrc == m_SelectedFrom && m_PonderDst == m_SelectedTo) {
                m_Engine->PonderHit();
            } else {
                AbandonSearch();
                PvLines.Reset();
                ShowStatus(QString());
                m_Engine->Go(QString::fromStdString(fen), go(false));
            }
            SetMode(gmThinking);
            m_PonderSrc = m_PonderDst = 0;
        } else {
            emit SearchLinesCleared();
            PvLines.Reset();
            ShowStatus(QString());
            m_Engine->Go(QString::fromStdString(fen), go(false));
            SetMode(m_DemoOn ? gmDemo : gmThinking);
        }
        m_MoveNowEnabled = true;
        UpdateCommands();
    } else {
        m_MoveNowEnabled = false;
        m_MoveNowTimer.stop();
        if (m_EngineRole == 2) {
            emit SearchLinesCleared();
            PvLines.Reset();
            ShowStatus(QString());
            m_Engine->Go(QString::fromStdString(fen), QStringLiteral("go infinite"));
            SetMode(gmAnalyzing);
        } else if (m_PonderOn && m_EngineRole == 1 - side) {
            emit SearchLinesCleared();
            PvLines.Reset();
            ShowStatus(QString());
            // A prediction that is no legal reply is no prediction.
            if (m_PonderSrc != 0 && !Game.IsLegalMove(m_PonderSrc, m_PonderDst))
                m_PonderSrc = m_PonderDst = 0;
            if (m_PonderSrc != 0)
                m_Engine->Go(QString::fromStdString(Game.GetEngineFenAfter(m_PonderSrc, m_PonderDst)), go(true));
            else
                m_Engine->Go(QString::fromStdString(fen), QStringLiteral("go infinite"));
            SetMode(gmPondering);
        } else {
            SetMode(gmIdle);
        }
    }
    ClearSelection();
}

bool TGameController::ParseBestMove(const std::string& line, int& src, int& dst, int& ponderSrc, int& ponderDst)
{
    if (line.rfind("bestmove ", 0) != 0)
        return false;
    auto square = [&](size_t at) {
        const char f = at < line.size() ? line[at] : '\0';
        const char r = at + 1 < line.size() ? line[at + 1] : '\0';
        return (12 - (r - '0')) * 16 + (3 + (f - 'a'));
    };
    src = square(9);
    dst = square(11);
    ponderSrc = ponderDst = 0;
    const size_t ponder = line.find("ponder ");
    if (ponder != std::string::npos) {
        ponderSrc = square(ponder + 7);
        ponderDst = square(ponder + 9);
    }
    return true;
}

void TGameController::MyEngineOutput(const TEngineBatch& batch)
{
    auto viewArgs = [this](bool& prefix, int& s, int& d, bool& redView) {
        prefix = m_Mode == gmPondering && m_PonderSrc != 0;
        s = prefix ? m_PonderSrc : 0;
        d = prefix ? m_PonderDst : 0;
        redView = prefix ? Game.m_Side == 1 : Game.m_Side == 0;
    };
    auto debug = [this](const QString& line) {
        const QString text = QStringLiteral("%1,FIgnoreTimes=%2.").arg(line).arg(FIgnoreTimes);
        emit DebugLine(QStringLiteral("[DEBUG]") + text);
        if (m_Engine)
            m_Engine->WriteLog(text, CEngine::LogDebug);
    };
    for (const TEngineLine& engineLine : batch.Lines) {
        const std::string& line = engineLine.Text;
        const QString qline = QString::fromStdString(line);
        if (FIgnoreTimes > 0) {
            if (engineLine.Kind == TEngineLineKind::BestMove) {
                debug(qline);
                --FIgnoreTimes;
            }
            continue;
        }
        if (IsPvLine(line)) {
            bool prefix, redView;
            int s, d;
            viewArgs(prefix, s, d, redView);
            if (PvLines.ParseLine(line, prefix, s, d, redView))
                emit SearchLineAdded(m_Mode, PvLines.CurrentLine, QString::fromStdString(PvLines.Fen));
        } else if (engineLine.Kind == TEngineLineKind::BestMove) {
            debug(qline);
            if (engineLine.MoveText.empty())
                continue;
            m_PonderSrc = SrcOf(engineLine.Ponder);
            m_PonderDst = DstOf(engineLine.Ponder);
            const int src = SrcOf(engineLine.Move), dst = DstOf(engineLine.Move);
            if (engineLine.Move == 0 || !Game.IsLegalMove(src, dst))
                throw std::runtime_error("Engine send invalidate move.(" + line + ")");
            PlayMove(src, dst);
        }
    }
    // The result of a game that has just ended stays in the panel.
    const bool ended = Game.Index == Game.LastIndex() && Game.IsMated();
    if (!batch.Lines.empty() && !ended) {
        std::vector<std::string> lines;
        for (const TEngineLine& l : batch.Lines)
            lines.push_back(l.Text);
        bool prefix, redView;
        int s, d;
        viewArgs(prefix, s, d, redView);
        ShowStatus(QString::fromStdString(GbkToUtf8(PvLines.Summary(lines, prefix, s, d, redView))));
    }
}

// Roles, options, games

void TGameController::SetEngineRole(int role)
{
    AbandonSearch();
    if (m_Mode != gmIdle)
        SetMode(gmIdle);
    m_EngineRole = role;
    UpdateNavigation();
    ThinkNext(false);
}

void TGameController::SetPonder(bool on)
{
    m_PonderOn = on;
    if (m_Engine)
        m_Engine->SetOption(QStringLiteral("Ponder"), on ? QStringLiteral("true") : QStringLiteral("false"), true);
    if (!on && m_Mode == gmPondering) {
        AbandonSearch();
        SetMode(gmIdle);
    }
}

void TGameController::StartNewGame(const std::string& fen, bool keepEngine)
{
    StopClock(false);
    emit SearchLinesCleared();
    ClearSelection();
    m_PonderSrc = m_PonderDst = 0;
    m_EngineRole = -1;
    AbandonSearch();
    Game.LoadFen(fen);
    Game.ResetTags();
    m_SideToMove = Game.m_Side;
    m_DemoOn = false;
    ShowPosition(0, 0);
    if (!keepEngine && m_Engine)
        m_Engine->NewGame();
    SetMode(gmIdle);
    UpdateNavigation();
    PvLines.Reset();
    ShowStatus(QString());
    Clocks.ResetForLevel(m_Level);
    emit ClocksChanged();
    ThinkNext(true);
}

void TGameController::LoadGame(const TccPosition& game)
{
    Game = game;
    Game.SyncToIndex();
    m_SideToMove = Game.m_Side;
    const THistoryMove& e = Game.m_MoveList[static_cast<size_t>(Game.Index)];
    ShowPosition(e.SrcSq, e.DstSq);
    UpdateNavigation();
}

// Navigation and take-back

void TGameController::GoToIndex()
{
    Game.SyncToIndex();
    m_SideToMove = Game.m_Side;
    const THistoryMove& e = Game.m_MoveList[static_cast<size_t>(Game.Index)];
    ShowPosition(e.SrcSq, e.DstSq);
    ClearSelection();
    UpdateNavigation();
    if (m_EngineRole == 2)
        AbandonSearch();
    ThinkNext(false);
}

void TGameController::GoFirst()
{
    if (m_Commands.First) {
        Game.Index = 0;
        GoToIndex();
    }
}

void TGameController::GoBackFive()
{
    if (m_Commands.PreFive) {
        Game.Index -= 5;
        GoToIndex();
    }
}

void TGameController::GoBack()
{
    if (m_Commands.Pre) {
        Game.Index -= 1;
        GoToIndex();
    }
}

void TGameController::GoForward()
{
    if (m_Commands.Next) {
        Game.Index += 1;
        GoToIndex();
    }
}

void TGameController::GoForwardFive()
{
    if (m_Commands.NextFive) {
        Game.Index += 5;
        GoToIndex();
    }
}

void TGameController::GoLast()
{
    if (m_Commands.Last) {
        Game.Index = Game.LastIndex();
        GoToIndex();
    }
}

void TGameController::GoTo(int index)
{
    if (m_Commands.Goto && index >= 0 && index <= Game.LastIndex() && index != Game.Index) {
        Game.Index = index;
        GoToIndex();
    }
}

void TGameController::Rollback()
{
    if (!m_Commands.Rollback || Game.Index < 2)
        return;
    if (m_Engine && m_Engine->FThinking())
        AbandonSearch();
    Game.Index -= 2;
    Game.CutHistory(Game.Index + 1);
    m_PonderSrc = m_PonderDst = 0;
    Game.SyncToIndex();
    ShowStatus(QString());
    m_SideToMove = Game.m_Side;
    const THistoryMove& e = Game.m_MoveList[static_cast<size_t>(Game.Index)];
    ShowPosition(e.SrcSq, e.DstSq);
    ClearSelection();
    if (JournalMove)
        JournalMove(true);
    UpdateNavigation();
    ThinkNext(false);
}

// Demonstration

void TGameController::ToggleDemo(const std::function<bool(const QString&)>& ask)
{
    if (m_DemoOn) {
        if (ask(QString::fromUtf8(LoadStr(903))))
            SetDemo(false);
    } else if (m_Commands.Demo) {
        const QString question = QString::fromUtf8(LoadStr(902)).replace(
            QStringLiteral("%s"), QString::fromStdString(m_Level.GetDescription()));
        if (ask(question))
            SetDemo(true);
    }
    UpdateCommands();
}

void TGameController::SetDemo(bool on)
{
    if (on) {
        m_DemoOn = true;
        SetMode(gmDemo);
        UpdateNavigation();
        Clocks.ResetForLevel(m_Level);
        emit ClocksChanged();
        ThinkNext(false);
    } else {
        AbandonSearch();
        m_DemoOn = false;
        StopClock(false);
        m_EngineRole = -1;
        UpdateNavigation();
        SetMode(gmIdle);
    }
}
