#include "control/GameController.h"

#include <QFileInfo>
#include <QStandardPaths>

#include "engine/EventWait.h"
#include "rules/Gbk.h"
#include "rules/StringTable.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>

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

QString Str(int id)
{
    return QString::fromUtf8(LoadStr(id));
}

} // namespace

// The engine link as the search coordinator sees it.
class TGameController::TEngineLink : public IEngineLink {
public:
    explicit TEngineLink(CEngine& engine)
        : m_Engine(engine)
    {
    }
    void Go(const std::string& position, const std::string& go) override
    {
        m_Engine.Go(QString::fromStdString(position), QString::fromStdString(go));
    }
    void Stop() override { m_Engine.Stop(); }
    void PonderHit() override { m_Engine.PonderHit(); }
    void NewGame() override { m_Engine.NewGame(); }
    void SetOption(const std::string& name, const std::string& value) override
    {
        m_Engine.SetOption(QString::fromStdString(name), QString::fromStdString(value), true);
    }
    bool Thinking() const override { return m_Engine.FThinking(); }
    void WriteDebug(const std::string& text) override
    {
        m_Engine.WriteLog(QString::fromStdString(text), CEngine::LogDebug);
    }

private:
    CEngine& m_Engine;
};

TGameController::TGameController(TEngineLevel& level, QObject* parent)
    : QObject(parent)
    , Game(m_Model.Game)
    , PvLines(m_Search.PvLines)
    , BoardFrom(m_Model.BoardFrom)
    , BoardTo(m_Model.BoardTo)
    , m_Search(m_Model, level, Clocks, *this)
    , m_Level(level)
{
    Now = SystemMilliseconds;
    m_ClockTimer.setInterval(1000);
    connect(&m_ClockTimer, &QTimer::timeout, this, &TGameController::ClockTick);
    connect(&m_MoveNowTimer, &QTimer::timeout, this, &TGameController::MoveNowTick);
    if (m_Level.TimeOut != 0)
        m_MoveNowTimer.setInterval(m_Level.TimeOut * 1000);
    m_Search.QueryBook = [this](TccPosition& game) {
        if (QueryBook)
            QueryBook(game);
    };
    m_Search.ChooseBookMove = [this](TccPosition& game) { return ChooseBookMove ? ChooseBookMove(game) : 0; };
    ShowCommands();
}

TGameController::~TGameController()
{
    m_Search.SetEngine(nullptr);
    if (m_Engine) {
        m_Engine->OnEngineOutput = nullptr;
        m_Engine->OnSendLine = nullptr;
        m_Engine->OnEngineEnded = nullptr;
    }
}

// The engine

void TGameController::CreateEngine(TEngineDialect::TKind dialect, bool log, const TEngineOptions& options)
{
    m_Search.SetEngine(nullptr);
    m_Link.reset();
    m_Engine = std::make_unique<CEngine>();
    m_Engine->SetDialect(dialect);
    m_Engine->FLogEnabled = log;
    m_Engine->OnEngineOutput = [this](CEngine*, const TEngineBatch& batch) { MyEngineOutput(batch); };
    // Called only for an engine that ends after a successful start.
    m_Engine->OnEngineEnded = [this](CEngine*, int code, bool crashed) {
        m_Search.EngineEnded();
        BoardEnabled = true;
        emit BoardChanged();
        emit EngineEnded(crashed ? Str(7002) : Str(7003).replace(QStringLiteral("%d"), QString::number(code)));
    };
    for (const auto& [name, value] : options)
        m_Engine->SetOption(QString::fromStdString(name), QString::fromStdString(value), true);
}

void TGameController::EngineUp()
{
    m_Engine->OnSendLine = [this](CEngine*, const QString& line) { emit EngineSent(line); };
    m_Link = std::make_unique<TEngineLink>(*m_Engine);
    m_Search.SetEngine(m_Link.get());
}

bool TGameController::StartEngine(
    const QString& path, const QString& folder, TEngineDialect::TKind dialect, bool log, const TEngineOptions& options)
{
    CreateEngine(dialect, log, options);
    if (!m_Engine->LoadEngine(path, folder))
        return false;
    EngineUp();
    return true;
}

QString EngineProgramPath(const QString& programFolder, const QString& name)
{
    if (QFileInfo(name).isAbsolute())
        return name;
    const QString beside = programFolder + name;
    if (QFileInfo::exists(beside) || name.contains(QLatin1Char('/')))
        return beside;
    // A program installed elsewhere, such as Debian's fairy-stockfish.
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? beside : found;
}

void TGameController::StartEngineAsync(const TEngineSettings& settings, const QString& programFolder)
{
    QString folder = programFolder;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    CreateEngine(TEngineDialect::KindFromName(settings.EngineProtocol), settings.DebugLog,
        ParseEngineOptions(settings.EngineOptions));
    const int priority = settings.EnginePriority;
    m_Engine->OnStarted = [this, priority](CEngine* engine, bool ok) {
        if (ok) {
            engine->SetPriority(priority);
            EngineUp();
            // What was asked of the engine while it started is asked now.
            ThinkNext(true);
        }
        emit EngineStartFinished(ok);
    };
    m_Engine->Start(EngineProgramPath(programFolder, QString::fromStdString(settings.EngineFileName)), folder);
}

void TGameController::MyEngineOutput(const TEngineBatch& batch)
{
    emit EngineOutput(batch);
    m_Search.EngineOutput(batch);
}

// What the views show

void TGameController::ShowStatus(const std::string& utf8)
{
    m_Status = QString::fromStdString(utf8);
    emit StatusChanged(m_Status);
}

void TGameController::ShowMode()
{
    BoardEnabled = CommandStatesFor(m_Search.State()).BoardClicks;
    ShowCommands();
    emit ModeChanged(m_Search.Mode());
    emit BoardChanged();
}

void TGameController::ShowCommands()
{
    m_Commands = CommandStatesFor(m_Search.State());
    emit CommandsChanged();
}

void TGameController::AddSearchLine(int type, const TPvLine& line, const std::string& fen)
{
    emit SearchLineAdded(type, line, QString::fromStdString(fen));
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

void TGameController::StartMoveNowTimer(int ms)
{
    if (m_MoveNowTimer.isActive())
        return; // a running timer keeps its period
    m_MoveNowTimer.setInterval(ms);
    m_MoveNowTimer.start();
}

void TGameController::SetMoveNowPeriod(int ms)
{
    m_MoveNowTimer.setInterval(ms);
}

void TGameController::NewLevel()
{
    m_Search.LevelChanged();
    Clocks.ResetForLevel(m_Level);
    emit ClocksChanged();
}

// Moves

void TGameController::BoardClick(int square, bool ctrl)
{
    if (!m_Commands.BoardClicks)
        return;
    const int from = m_Model.SelectedFrom;
    switch (m_Model.Click(square, ctrl)) {
    case TGameModel::ckNothing:
        return;
    case TGameModel::ckSelected:
        emit BoardChanged();
        return;
    case TGameModel::ckShownOnly:
        emit BoardChanged();
        if (AddBookMove)
            AddBookMove(MakeMoveCode(from, square));
        return;
    case TGameModel::ckMove:
        break;
    }
    BoardEnabled = false;
    emit BoardChanged();
    if (m_Search.EngineRole() == 2 && m_Engine && m_Engine->FThinking())
        AbandonSearch();
    PlayMove(from, square);
}

void TGameController::RecordMove(int src, int dst, bool linked)
{
    const int mover = Game.m_Side;
    StopClock(true);
    Clocks.TimeControl(m_Level, mover);
    if (linked && Game.Index != Game.LastIndex()) {
        // After the whole history: nothing is dropped.
        Game.Index = Game.LastIndex();
        Game.SyncToIndex();
    }
    const bool dropped = m_Model.Play(src, dst);
    if (JournalMove)
        JournalMove(!linked && (dropped || Game.Index == 1));
    if (m_SoundOn) {
        const bool check = Game.IsInCheck(1 - mover);
        emit SoundRequested(check ? 2 : Game.m_MoveList.back().Captured ? 1 : 0);
    }
    ShowCommands();
    emit BoardChanged();
}

void TGameController::PlayMove(int src, int dst)
{
    RecordMove(src, dst, false);
    ThinkNext(false);
}

void TGameController::PlayEngineMove(int src, int dst)
{
    RecordMove(src, dst, false);
    if (!m_Search.DemoOn() && SendMove)
        SendMove(MakeMoveCode(src, dst));
    ThinkNext(false);
}

void TGameController::PlayLinkedMove(int src, int dst)
{
    RecordMove(src, dst, true);
    // The move counts as the user's, so that a predicted reply is recognised.
    m_Model.SelectedFrom = src;
    m_Model.SelectedTo = dst;
    ThinkNext(false);
}

void TGameController::SetLink(bool linked, TLinkMode mode)
{
    m_Search.SetLink(linked, mode);
    ShowCommands();
}

void TGameController::NewGameFromConnect(const TccPosition& game, int bottomSide, bool sendNewGame, bool resetClocks)
{
    m_Search.PrepareLinkedGame();
    StopClock(false);
    emit GameStarted();
    // The answer of the stopped search must be in before the game changes under it.
    if (m_Engine)
        WaitUntil([this] { return !m_Engine->FThinking() || m_Engine->Ended(); }, 10000);
    m_Model.Load(game);
    m_Search.StartLinkedGame(bottomSide, sendNewGame);
    emit BoardTurnRequested(bottomSide == 1);
    emit BoardChanged();
    ShowCommands();
    if (resetClocks) {
        Clocks.ResetForLevel(m_Level);
        emit ClocksChanged();
    }
    ThinkNext(true);
}

void TGameController::LinkLost()
{
    m_Search.LinkLost();
    ShowCommands();
}

void TGameController::PostBookMove(int move)
{
    // Played after the current handling has ended, like a posted message.
    QMetaObject::invokeMethod(
        this,
        [this, move] {
            AbandonSearch();
            PlayMove(SrcOf(move), DstOf(move));
        },
        Qt::QueuedConnection);
}

// Roles, options, games

void TGameController::SetEngineRole(int role)
{
    m_Search.SetEngineRole(role);
}

void TGameController::MoveNow()
{
    m_Search.MoveNow();
}

void TGameController::SetPonder(bool on)
{
    m_Search.SetPonder(on);
}

void TGameController::StartNewGame(const std::string& fen, bool keepEngine)
{
    StopClock(false);
    emit GameStarted();
    m_Search.NewGame(!keepEngine);
    m_Model.NewGame(fen);
    emit BoardChanged();
    ShowCommands();
    Clocks.ResetForLevel(m_Level);
    emit ClocksChanged();
    emit BookMovesCleared();
    ThinkNext(true);
}

void TGameController::LoadGame(const TccPosition& game)
{
    m_Model.Load(game);
    emit BoardChanged();
    ShowCommands();
}

// Navigation and take-back

void TGameController::GoToIndex(int index)
{
    m_Model.GoTo(index);
    emit BoardChanged();
    ShowCommands();
    m_Search.PositionChanged();
}

void TGameController::GoFirst()
{
    if (m_Commands.First)
        GoToIndex(0);
}

void TGameController::GoBackFive()
{
    if (m_Commands.PreFive)
        GoToIndex(Game.Index - 5);
}

void TGameController::GoBack()
{
    if (m_Commands.Pre)
        GoToIndex(Game.Index - 1);
}

void TGameController::GoForward()
{
    if (m_Commands.Next)
        GoToIndex(Game.Index + 1);
}

void TGameController::GoForwardFive()
{
    if (m_Commands.NextFive)
        GoToIndex(Game.Index + 5);
}

void TGameController::GoLast()
{
    if (m_Commands.Last)
        GoToIndex(Game.LastIndex());
}

void TGameController::GoTo(int index)
{
    if (m_Commands.Goto && index >= 0 && index <= Game.LastIndex() && index != Game.Index)
        GoToIndex(index);
}

void TGameController::Rollback()
{
    if (!m_Commands.Rollback || Game.Index < 2)
        return;
    AbandonSearch();
    m_Model.TakeBack();
    m_Search.TakenBack();
    emit BoardChanged();
    if (JournalMove)
        JournalMove(true);
    ShowCommands();
    ThinkNext(false);
}

// Demonstration

void TGameController::ToggleDemo(const std::function<bool(const QString&)>& ask)
{
    if (m_Search.DemoOn()) {
        if (ask(Str(903)))
            m_Search.SetDemo(false);
    } else if (m_Commands.Demo) {
        const QString question
            = Str(902).replace(QStringLiteral("%s"), QString::fromStdString(m_Level.GetDescription()));
        if (ask(question))
            m_Search.SetDemo(true);
    }
    ShowCommands();
}
