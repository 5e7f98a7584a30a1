// Whole linked games on a real X server: the main window with vantor plays
// red by clicks into the test opponent, whose black is another vantor.
#include <gtest/gtest.h>

#include "board/ccResource.h"
#include "connector/ConnConfig.h"
#include "connector/QtTimers.h"
#include "connector/x11/X11Screen.h"
#include "control/LinkSession.h"
#include "db/Sqlite.h"
#include "engine/EventWait.h"
#include "ui/Prompt.h"
#include "ui/frmMain.h"

#include "ChildProcess.h"
#include "TestPositions.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// The stored scheme "对手" at 20 scans a second, with that move delay and click style.
void UseScheme(TLinkSession& link, int delayIndex, int moveType)
{
    TLinkSettings settings = link.Settings();
    settings.ScanIndex = 3;
    settings.DelayIndex = delayIndex;
    settings.MoveType = moveType;
    settings.SchemeName = "对手";
    settings.Arena = false;
    link.SetSettings(settings);
}

using namespace std::chrono_literals;

class TQuietPrompt : public IPrompt {
public:
    void ErrorBox(const QString& text) override { Errors << text; }
    void Information(const QString&, const QString&) override { }
    void Error(const QString&, const QString& text) override { Errors << text; }
    bool Question(const QString&, const QString&) override { return false; }
    QStringList Errors;
};

struct TGameCase {
    int MoveType;
    int DelayIndex;
    bool Black; // vantor plays black, the other board shows black at the bottom
};

class LinkedWindow : public ::testing::Test {
protected:
    QTemporaryDir Folder;
    TccResource Resource;
    TQuietPrompt Prompt;
    std::string Log = Folder.filePath("opponent.log").toStdString();
    TX11Screen Screen;
    TQtTimerService Timers;
    std::unique_ptr<TSqliteDatabase> Schemes;
    std::unique_ptr<TChildProcess> Opponent;
    TWindowId Top = 0, Board = 0;
    std::unique_ptr<TfrmMain> Form;

    void SetUp() override
    {
        const QString bin = QStringLiteral(KELMIRA_BIN_DIR);
        ASSERT_TRUE(QFile::copy(bin + "/vantor", Folder.filePath("vantor")));
        QFile::setPermissions(Folder.filePath("vantor"), QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        ASSERT_TRUE(QFile::link(bin + "/png", Folder.filePath("png")));
        Resource.LoadImages(Folder.path() + "/png");
        ASSERT_TRUE(Screen.IsOpen());
        Timers.OnError = [this](const std::exception& e) { Prompt.ErrorBox(QString::fromUtf8(e.what())); };
    }
    // The opponent program, logging to Log.
    void StartOpponent(std::vector<std::string> args)
    {
        args.insert(args.end(), {"--log", Log});
        Opponent = std::make_unique<TChildProcess>(KELMIRA_OPPONENT, args);
        const auto ready = Opponent->WaitFor("ready ", 10s);
        ASSERT_TRUE(ready.has_value());
        std::istringstream(ready->substr(6)) >> Top >> Board;
    }
    // The scheme "对手", calibrated on the opponent's board and stored.
    void StoreScheme(int pitch)
    {
        Schemes = std::make_unique<TSqliteDatabase>(
            Folder.filePath("connect.bin").toStdString(), TSqliteDatabase::omCreate);
        TConnStore::EnsureTable(*Schemes);
        TConnConfig scheme;
        scheme.proj_name = "对手";
        scheme.title = "XQ Opponent";
        ASSERT_TRUE(Calibrate(Screen, Board, {pitch, pitch}, scheme));
        TConnStore(*Schemes).Save(scheme, "");
    }
    // The main window as the program starts it: the link, the engine, the first game.
    void OpenWindow()
    {
        Form = std::make_unique<TfrmMain>(Folder.path() + "/", &Resource, TEngineSettings {}, &Prompt);
        Form->Level().Depth = 2;
        Form->SetUpLink(Screen, Timers, Schemes.get());
        Form->move(500, 0);
        Form->show();
        bool started = false, ok = false;
        const auto told = QObject::connect(Form.get(), &TfrmMain::EngineStartFinished, [&](bool result) {
            started = true;
            ok = result;
        });
        Form->StartEngine();
        WaitUntil([&] { return started; }, 30000);
        QObject::disconnect(told);
        ASSERT_TRUE(started);
        ASSERT_TRUE(ok);
        Form->ShowFirstGame({}); // the new game, and the journal opened
    }
};

class LinkedGame : public LinkedWindow, public ::testing::WithParamInterface<TGameCase> { };

std::vector<std::string> OpponentMoves(const std::string& log)
{
    std::vector<std::string> moves;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("move ", 0) == 0)
            moves.push_back(line.substr(5, 4));
    return moves;
}

// The whole screen as the X server has it.
void SaveScreen(const QString& file)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes a;
    XGetWindowAttributes(display, root, &a);
    if (XImage* image = XGetImage(display, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap)) {
        QImage out(a.width, a.height, QImage::Format_RGB32);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                out.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xff000000u);
        out.save(file);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
}

TEST_P(LinkedGame, EveryMoveReachesTheOtherSideOnce)
{
    const auto [moveType, delayIndex, black] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOpponent({"--pitch", "40", "--human", black ? "black" : "red", "--engine",
        Folder.filePath("vantor").toStdString(), "--movetime", "60", "--reply-delay", "0", "--animate", "80"}));
    ASSERT_NO_FATAL_FAILURE(StoreScheme(40));
    if (black) {
        // The other program turns its board and opens the game as red.
        Opponent->Send("flip");
        ASSERT_TRUE(Opponent->WaitFor("flipped", 5s).has_value());
        Opponent->Send("move h2e2");
        ASSERT_TRUE(Opponent->WaitFor("moved h2e2", 5s).has_value());
    }
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    TfrmMain& form = *Form;
    const std::string& log = Log;
    TLinkSession& link = *form.Link();
    UseScheme(link, delayIndex, moveType);
    form.Action(black ? actConnectBlackFirst : actConnectRedFirst)->trigger();
    ASSERT_TRUE(link.Linked());
    TGameController& c = form.Controller();
    auto mated = [&c] {
        TccPosition game = c.Game(); // the rules core tries moves on a position of its own
        return game.IsMated();
    };
    EXPECT_EQ(c.EngineRole(), black ? TEngineRole::Black : TEngineRole::Red);

    // The whole game: to mate, or to a cap of 200 plies.
    WaitUntil([&] { return c.Game().LastIndex() >= 200 || mated() || !Prompt.Errors.isEmpty(); }, 300000);
    EXPECT_TRUE(Prompt.Errors.isEmpty()) << Prompt.Errors.join(QStringLiteral("; ")).toStdString();
    // Let the last move land over there, then compare the two games.
    WaitUntil([&] { return static_cast<int>(OpponentMoves(log).size()) >= c.Game().LastIndex(); }, 10000);
    // KELMIRA_LINK_PICTURE names a file for a picture of the screen at that moment, to look at.
    if (const QString picture = qEnvironmentVariable("KELMIRA_LINK_PICTURE"); !picture.isEmpty()) {
        WaitUntil([] { return false; }, 300);
        SaveScreen(picture);
    }
    // The board over there is the game here.
    WaitUntil([] { return false; }, 600);
    const std::string placement = c.Game().GetFen().substr(0, c.Game().GetFen().find(" "));
    EXPECT_EQ(link.Connector().CurFen().substr(0, link.Connector().CurFen().find(" ")), placement);
    link.Disconnect();
    std::vector<std::string> ours;
    for (int i = 1; i <= c.Game().LastIndex(); ++i)
        ours.push_back(c.Game().m_MoveList[static_cast<size_t>(i)].IccsText);
    std::vector<std::string> theirs = OpponentMoves(log);
    if (black) // the opening move was made before the link
        theirs.erase(theirs.begin());
    ASSERT_TRUE(ours.size() >= 200u || mated()) << ours.size() << " plies and no mate";
    EXPECT_GE(ours.size(), 10u);
    theirs.resize(std::min(theirs.size(), ours.size()));
    EXPECT_EQ(ours, theirs) << "no move lost or doubled";
    // The game journal holds the game: its tags, an empty line, a move a line.
    std::ifstream journal(form.Controller().Document().Journal().FileName());
    int lines = 0;
    bool moves = false;
    for (std::string line; std::getline(journal, line);) {
        if (moves && !line.empty() && line != "\r")
            ++lines;
        moves = moves || line.empty() || line == "\r";
    }
    EXPECT_EQ(lines, c.Game().LastIndex());
    std::printf("linked game: %d plies, %s\n", c.Game().LastIndex(), mated() ? "mate" : "ply cap");
    Opponent->Send("quit");
}

std::string GameCaseName(const ::testing::TestParamInfo<TGameCase>& info)
{
    const char* styles[] = {"YT", "QQ", "BF"};
    return std::string(styles[info.param.MoveType]) + (info.param.DelayIndex == 0 ? "NoDelay" : "HalfSecondDelay")
        + (info.param.Black ? "AsBlack" : "AsRed");
}

INSTANTIATE_TEST_SUITE_P(ClickStylesAndDelays, LinkedGame,
    ::testing::Values(TGameCase {0, 0, false}, TGameCase {1, 1, true}, TGameCase {2, 0, false}), GameCaseName);

// Manual mode: the engine analyses the game the other program plays against
// itself; 自动刷新 takes each move over, and nothing is clicked over there.
TEST_F(LinkedWindow, ManualModeFollowsTheOtherProgramsOwnGame)
{
    ASSERT_NO_FATAL_FAILURE(StartOpponent({"--pitch", "29", "--animate", "60"}));
    ASSERT_NO_FATAL_FAILURE(StoreScheme(29));
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    TfrmMain& form = *Form;
    const std::string& log = Log;
    TLinkSession& link = *form.Link();
    UseScheme(link, 0, 0);
    form.Action(actManualMode)->trigger();
    form.Action(actConnectRedFirst)->trigger();
    ASSERT_TRUE(link.Linked());
    TGameController& c = form.Controller();
    EXPECT_EQ(c.EngineRole(), TEngineRole::Analysis) << "the engine analyses";
    std::mt19937 rng(7);
    const TccPosition game = RandomGame(rng, 20);
    for (const std::string& move : Moves(game)) {
        Opponent->Send("move " + move);
        ASSERT_TRUE(WaitUntil([&] { return c.Game().LastIndex() >= 1 && c.Game().m_MoveList.back().IccsText == move; }))
            << move;
    }
    EXPECT_EQ(c.Game().GetFen(), game.GetFen());
    // Without 自动刷新 the moves wait for 同步棋盘.
    form.Action(actAutoRefresh)->trigger();
    TccPosition next = game;
    int move = 0;
    for (int m : {TccPosition::IccsToMove("a3a4"), TccPosition::IccsToMove("a6a5"), TccPosition::IccsToMove("i3i4"),
             TccPosition::IccsToMove("i6i5"), TccPosition::IccsToMove("a0a1"), TccPosition::IccsToMove("a9a8")})
        if (!move && next.IsLegalMove(m >> 8, m & 0xff))
            move = m;
    ASSERT_NE(move, 0);
    Opponent->Send("move " + TccPosition::MoveToIccs(move));
    WaitUntil([&] { return link.Connector().MoveCount() == 21; }, 5000);
    EXPECT_EQ(c.Game().LastIndex(), 20);
    form.Action(actSyncBoard)->trigger(); // taken over once the analysis it stops has answered
    EXPECT_TRUE(WaitUntil([&] { return c.Game().LastIndex() == 21; }));
    int clicks = 0;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        clicks += line.rfind("press ", 0) == 0;
    EXPECT_EQ(clicks, 0) << "nothing is played into the other program";
    link.Disconnect();
    Opponent->Send("quit");
}

} // namespace
