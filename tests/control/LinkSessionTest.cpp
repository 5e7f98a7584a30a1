// The rules of a linked game without a window: the session over a fake
// screen, fake timers and a fake game that records what it is asked.
#include "control/LinkSession.h"
#include "db/Sqlite.h"
#include "rules/StringTable.h"
#include "rules/ccSquares.h"

#include "FakeOpponent.h"
#include "TempDir.h"
#include "TestPositions.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The game as the link sees it: what it was asked, in order.
struct TFakeGame : ILinkedGame {
    TccPosition Game;
    TEngineRole Role = TEngineRole::None;
    TLinkMode Mode = TLinkMode::None;
    bool Demo = false;
    std::vector<std::string> Calls;

    const TccPosition& LinkedGame() const override { return Game; }
    TEngineRole EngineRole() const override { return Role; }
    bool DemoOn() const override { return Demo; }
    void StopDemo() override
    {
        Demo = false;
        Calls.push_back("stop demo");
    }
    void SetLink(bool linked, TLinkMode mode) override
    {
        Mode = linked ? mode : TLinkMode::None;
        Calls.push_back(
            std::string(linked ? "link up " : "link down ") + (mode == TLinkMode::Manual ? "manual" : "automatic"));
    }
    void NewGameFromConnect(const TccPosition& game, int bottomSide, bool sendNewGame, bool resetClocks) override
    {
        Game = game;
        Role = Mode == TLinkMode::Automatic ? RoleForSide(bottomSide) : TEngineRole::Analysis;
        Calls.push_back("new game " + std::to_string(game.LastIndex()) + (sendNewGame ? " new" : "")
            + (resetClocks ? " clocks" : ""));
    }
    void PlayLinkedMove(int src, int dst) override
    {
        const int move = MakeMoveCode(src, dst);
        Game.AppendMove(move);
        Calls.push_back("play " + TccPosition::MoveToIccs(move));
    }
    void LinkLost() override
    {
        Mode = TLinkMode::None;
        Role = TEngineRole::None;
        Calls.push_back("link lost");
    }
    void PutJournalAside() override { Calls.push_back("journal aside"); }
};

struct LinkSession : TFakeOpponent, ::testing::Test {
    TTempDir Dir;
    std::unique_ptr<TSqliteDatabase> Schemes = MakeSchemes(Dir.File("connect.bin"));
    TFakeGame Game;
    std::unique_ptr<TLinkSession> Session = std::make_unique<TLinkSession>(Game, Screen, Timers, Schemes.get());

    // The stored scheme, no move delay, posted clicks.
    void UseScheme(TLinkMode mode = TLinkMode::Automatic)
    {
        TLinkSettings s;
        s.SchemeName = "对手";
        s.DelayIndex = 0;
        s.MoveType = 1;
        s.Mode = mode;
        Session->SetSettings(s);
    }
};

TEST_F(LinkSession, ConnectingNeedsASchemeAndItsWindow)
{
    EXPECT_EQ(Session->Connect(0), LoadStr(txtChooseScheme));
    EXPECT_EQ(Session->Connect(-1), "") << "the arena timer says nothing";
    UseScheme();
    Screen.Window(Top).Text = "其他程序";
    EXPECT_EQ(Session->Connect(1), "没找到标题包含 <XQ Opponent> 的窗口.");
    EXPECT_FALSE(Session->Linked());
    EXPECT_TRUE(Game.Calls.empty()) << "the game heard of nothing";
    Screen.Window(Top).Text = "XQ Opponent - 对局";
    Game.Demo = true;
    EXPECT_EQ(Session->Connect(0), "");
    EXPECT_TRUE(Session->Linked());
    // The demonstration ends first; the other board's game becomes the game.
    EXPECT_EQ(Game.Calls, (std::vector<std::string> {"stop demo", "link up automatic", "new game 0 new clocks"}));
    EXPECT_EQ(Game.Role, TEngineRole::Red) << "the engine takes the side at the bottom";
}

TEST_F(LinkSession, TheArenaTimerConnectsOnceTheWindowIsThere)
{
    UseScheme();
    Screen.Window(Top).Text = "其他程序";
    Session->SetArena(true);
    EXPECT_TRUE(Session->Connector().YtAuto());
    Timers.Advance(1000);
    EXPECT_FALSE(Session->Linked());
    Screen.Window(Top).Text = "XQ Opponent - 空闲";
    Game.Demo = true;
    Timers.Advance(1000);
    EXPECT_FALSE(Session->Linked()) << "not in the middle of a demonstration";
    Game.Demo = false;
    Timers.Advance(1000);
    EXPECT_TRUE(Session->Linked());
    Session->Disconnect();
    Session->SetArena(false);
    Timers.Advance(3000);
    EXPECT_FALSE(Session->Linked()) << "the timer stops with the arena mode";
    EXPECT_FALSE(Session->Connector().YtAuto());
}

TEST_F(LinkSession, AnAutomaticLinkPlaysOnlyTheOtherSidesLegalMoves)
{
    UseScheme();
    ASSERT_EQ(Session->Connect(0), "");
    Scan();
    ASSERT_EQ(Game.Role, TEngineRole::Red);
    Game.Calls.clear();
    // Our own move made over there (as our clicks do) is nothing new.
    Game.Game.AppendMove(MoveOf("h2e2"));
    Play(MoveOf("h2e2"));
    Scan();
    EXPECT_TRUE(Game.Calls.empty());
    Play(MoveOf("h9g7"));
    Scan();
    EXPECT_EQ(Game.Calls, std::vector<std::string> {"play h9g7"});
    // A move no rule allows: an error, and nothing is played.
    Game.Calls.clear();
    Game.Game.AppendMove(MoveOf("h0g2"));
    Play(MoveOf("h0g2"));
    Scan();
    Play(MoveOf("a9a5")); // the rook jumps its own pawn
    EXPECT_THROW(Scan(), std::runtime_error);
    EXPECT_TRUE(Game.Calls.empty());
    EXPECT_THROW(Session->SyncBoard(), std::runtime_error) << "an automatic link follows by itself";
}

TEST_F(LinkSession, AManualLinkFollowsWithAutoRefreshOrOnRequest)
{
    UseScheme(TLinkMode::Manual);
    Session->SyncBoard(); // no link: nothing to take over
    EXPECT_TRUE(Game.Calls.empty());
    ASSERT_EQ(Session->Connect(0), "");
    Scan();
    ASSERT_EQ(Game.Role, TEngineRole::Analysis);
    Game.Calls.clear();
    Play(MoveOf("h2e2"));
    Scan();
    EXPECT_EQ(Game.Calls, std::vector<std::string> {"new game 1"}) << "自动刷新: the game as it stands, clocks kept";
    Session->SetAutoRefresh(false);
    Play(MoveOf("h9g7"));
    Scan();
    EXPECT_EQ(Game.Calls.size(), 1u);
    Session->SyncBoard();
    EXPECT_EQ(Game.Calls.back(), "new game 2");
    // Back to automatic: the other board is taken over at once.
    Session->SetMode(TLinkMode::Automatic);
    EXPECT_EQ(Game.Calls.back(), "new game 2");
    EXPECT_EQ(Game.Mode, TLinkMode::Automatic);
}

TEST_F(LinkSession, OurMovesAreClickedOnlyIntoAnAutomaticLink)
{
    UseScheme(TLinkMode::Manual);
    Session->SendMove(MoveOf("h2e2"));
    EXPECT_TRUE(Screen.Clicks.empty()) << "no link";
    ASSERT_EQ(Session->Connect(0), "");
    Scan();
    Session->SendMove(MoveOf("h2e2"));
    EXPECT_TRUE(Screen.Clicks.empty()) << "a manual link only watches";
    Session->SetMode(TLinkMode::Automatic);
    Session->SendMove(MoveOf("h2e2"));
    ASSERT_EQ(Screen.Clicks.size(), 4u) << "press and release on each square";
    const auto& points = Session->Connector().ClickPoints();
    EXPECT_EQ(Screen.Clicks[0].Point, points[static_cast<size_t>(SquareToIndex(SrcOf(MoveOf("h2e2"))))]);
    EXPECT_EQ(Screen.Clicks[2].Point, points[static_cast<size_t>(SquareToIndex(DstOf(MoveOf("h2e2"))))]);
}

TEST_F(LinkSession, SettingsReachTheConnectorAndTheDescription)
{
    EXPECT_EQ(Session->Description(), "<无> 5次/秒 0.5秒 ");
    TLinkSettings s;
    s.ScanIndex = 9; // from a damaged store
    s.DelayIndex = 2;
    s.MoveType = -3;
    s.SchemeName = "对手";
    s.Mode = TLinkMode::None;
    Session->SetSettings(s);
    const TLinkSettings& kept = Session->Settings();
    EXPECT_EQ(kept.ScanIndex, 3);
    EXPECT_EQ(kept.MoveType, 0);
    EXPECT_EQ(kept.Mode, TLinkMode::Automatic);
    EXPECT_EQ(Session->Connector().ScanInterval(), 50);
    EXPECT_EQ(Session->Connector().MoveDelay(), 1000);
    EXPECT_EQ(Session->Description(), "对手 20次/秒 1秒 ");
    EXPECT_EQ(Session->SchemeEntries(), (std::vector<std::string> {"<无>", "对手"}));
    EXPECT_EQ(Session->ChosenEntry(), 1);
    Session->ChooseScheme(0);
    EXPECT_EQ(Session->Settings().SchemeName, "");
    EXPECT_EQ(Session->ChosenEntry(), 0);
    Session->ChooseScheme(1);
    EXPECT_EQ(Session->Settings().SchemeName, "对手");
    EXPECT_EQ(Session->ChosenEntry(), 1);
    // A name the table no longer holds chooses none.
    s.SchemeName = "已删除";
    Session->SetSettings(s);
    EXPECT_EQ(Session->SchemeName(), "");
    EXPECT_EQ(Session->Settings().SchemeName, "");
    EXPECT_EQ(Session->ChosenEntry(), 0);
}

TEST_F(LinkSession, ANewGameOverThereAndAVanishedWindow)
{
    UseScheme();
    ASSERT_EQ(Session->Connect(0), "");
    Scan();
    Game.Game.AppendMove(MoveOf("h2e2"));
    Play(MoveOf("h2e2"));
    Scan();
    Play(MoveOf("h9g7"));
    Scan();
    // The other program starts a new game: the old one is put aside, the new one taken.
    Game.Calls.clear();
    Show(InitialPlacement);
    Scan();
    EXPECT_EQ(Game.Calls, (std::vector<std::string> {"journal aside", "new game 0 new clocks"}));
    int changes = 0;
    Session->OnChanged = [&] { ++changes; };
    Screen.Remove(Top);
    Scan();
    EXPECT_FALSE(Session->Linked());
    EXPECT_EQ(Game.Calls.back(), "link lost");
    EXPECT_GE(changes, 1) << "the views hear of it";
}

} // namespace
