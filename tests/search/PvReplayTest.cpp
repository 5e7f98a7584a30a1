#include "search/PvReplay.h"

#include "rules/Gbk.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::vector<std::string> Moves(const TccPosition& p)
{
    std::vector<std::string> m;
    for (int i = 1; i <= p.LastIndex(); ++i)
        m.push_back(p.m_MoveList[static_cast<size_t>(i)].IccsText);
    return m;
}

struct ReplayCase {
    const char* fen;
    const char* moves;
    std::vector<std::string> played;
};

TEST(PvReplay, PlaysUpToTheFirstUnreadableOrIllegalMove)
{
    const char* start = TccPosition::StartFen;
    const char* blackToMove = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b";
    // Kings on one file with only the red rook between them.
    const char* pinned = "4k4/9/9/9/9/9/9/9/4R4/4K4 w";
    const ReplayCase cases[] = {
        {start, "h2e2 h9g7 ", {"h2e2", "h9g7"}},
        {start, "  h2e2   h9g7", {"h2e2", "h9g7"}},
        {start, "", {}},
        {start, "h2e2 h2e2 h9g7", {"h2e2"}}, // the cannon has left h2
        {start, "h2e2 x1y2 h9g7", {"h2e2"}}, // not a coordinate move
        {start, "h2e2 h9g7h0g2 h0g2", {"h2e2"}}, // two moves run together
        {start, "a0a5 h2e2", {}}, // the rook cannot jump
        {blackToMove, "h2e2", {}}, // red's move with black to move
        {blackToMove, "h7e7 h2e2", {"h7e7", "h2e2"}},
        {pinned, "e1a1 e1e5", {}}, // the kings would face each other
        {pinned, "e1e5 e9d9", {"e1e5", "e9d9"}},
    };
    for (const ReplayCase& c : cases) {
        TccPosition game;
        ASSERT_TRUE(ReplaySearchLine(c.fen, c.moves, game)) << c.moves;
        EXPECT_EQ(Moves(game), c.played) << c.fen << " / " << c.moves;
        TccPosition from;
        from.LoadFen(c.fen);
        EXPECT_EQ(game.GetFenAt(0), from.GetFen()) << "the replay starts from the line's position";
        EXPECT_EQ(game.Index, game.LastIndex()) << "the board stands after the last move";
        // The same line word by word, as a search line carries it.
        std::vector<std::string> words;
        std::istringstream in(c.moves);
        for (std::string w; in >> w;)
            words.push_back(w);
        TccPosition fromWords;
        ASSERT_TRUE(ReplaySearchLine(c.fen, words, fromWords)) << c.moves;
        EXPECT_EQ(Moves(fromWords), c.played) << c.fen << " / " << c.moves << " word by word";
    }
}

TEST(PvReplay, AnUnreadablePositionLeavesTheGameAlone)
{
    TccPosition game;
    ASSERT_TRUE(ReplaySearchLine(TccPosition::StartFen, "h2e2", game));
    EXPECT_FALSE(ReplaySearchLine("no-space-in-this-text", "h9g7", game));
    EXPECT_EQ(Moves(game), std::vector<std::string> {"h2e2"});
}

TEST(PvReplay, ListTextsNumberEveryOtherEntry)
{
    TccPosition game;
    ASSERT_TRUE(ReplaySearchLine(TccPosition::StartFen, "h2e2 h9g7 h0g2", game));
    std::vector<std::string> texts;
    for (const std::string& text : ReplayListTexts(game))
        texts.push_back(GbkToUtf8(text));
    const std::vector<std::string> expected = {"    开始局面", "  1 炮二平五", "    马８进７", "  2 马二进三"};
    EXPECT_EQ(texts, expected);
    // Numbers of more than three places push the move along rather than being cut.
    std::string moves;
    for (int i = 0; i < 200; ++i)
        moves += i % 4 == 0 ? "h0g2 " : i % 4 == 1 ? "h9g7 " : i % 4 == 2 ? "g2h0 " : "g7h9 ";
    ASSERT_TRUE(ReplaySearchLine(TccPosition::StartFen, moves, game));
    ASSERT_EQ(game.LastIndex(), 200);
    const std::vector<std::string> many = ReplayListTexts(game);
    EXPECT_EQ(many[2 * 99 - 1].substr(0, 4), " 99 ");
    EXPECT_EQ(many[2 * 100 - 1].substr(0, 4), "100 ");
}

TEST(PvReplay, CaptionNamesDepthScoreAndTime)
{
    EXPECT_EQ(ReplayCaption(12, "-35", "1.23"), "主要变例:层数=12,分数=-35,时间=1.23");
    EXPECT_EQ(ReplayCaption(64, "mate 3", "0.05"), "主要变例:层数=64,分数=mate 3,时间=0.05");
    EXPECT_EQ(ReplayCaption(3, "%s", "1"), "主要变例:层数=3,分数=%s,时间=1") << "a field is not read again";
}

} // namespace
