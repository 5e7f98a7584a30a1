#include "records/PgnWriter.h"
#include "TestPositions.h"

#include "rules/Gbk.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TEST(PgnWriter, LayoutOfAGame)
{
    TccPosition game = PlayMoves(TccPosition::StartFen, {"h2e2", "h9g7", "h0g2"});
    game.Event = Utf8ToGbk("测试");
    game.Red = "vantor";
    game.Black = "fairy";
    game.Result = "1-0";
    const std::string expected = "[Game \"Chinese Chess\"]\r\n"
                                 "[Event \""
        + Utf8ToGbk("测试")
        + "\"]\r\n"
          "[Site \"\"]\r\n[Date \"\"]\r\n[Round \"\"]\r\n"
          "[Red \"vantor\"]\r\n[RedTeam \"\"]\r\n[Black \"fairy\"]\r\n[BlackTeam \"\"]\r\n"
          "[FEN \"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w\"]\r\n"
          "[SetUp \"1\"]\r\n[Result \"1-0\"]\r\n\r\n"
          "1. "
        + Utf8ToGbk("炮二平五  马８进７")
        + "\r\n"
          "2. "
        + Utf8ToGbk("马二进三") + "\r\n";
    EXPECT_EQ(MakePgnText(game), expected);
}

TEST(PgnWriter, BlackFirstAndEntriesAfterIndexAreWritten)
{
    TccPosition game = PlayMoves("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b", {"h9g7", "h0g2"});
    game.Index = 0;
    const std::string text = MakePgnText(game);
    EXPECT_NE(text.find("[FEN \"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b\"]"), std::string::npos);
    EXPECT_NE(text.find("\r\n\r\n1. " + Utf8ToGbk("马８进７  马二进三") + "\r\n"), std::string::npos);
}

TEST(PgnWriter, FileIsWrittenOrTheErrorRaised)
{
    const TTempDir dir;
    const std::string path = dir.File("game.pgn");
    TccPosition game = PlayMoves(TccPosition::StartFen, {"h2e2"});
    WritePgnFile(path, game);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), MakePgnText(game));
    try {
        WritePgnFile("/nonexistent-dir/x.pgn", game);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "File not open!");
    }
}

} // namespace

namespace {

TEST(MoveList, FourPliesToALineInFixedSlots)
{
    TccPosition game = PlayMoves(TccPosition::StartFen, {"h2e2", "h9g7", "h0g2", "i9h9", "i0h0"});
    const std::string text = MoveListText(game);
    const std::string first = "   1. " + Utf8ToGbk("炮二平五") + "  " + Utf8ToGbk("马８进７") + "     2. "
        + Utf8ToGbk("马二进三") + "  " + Utf8ToGbk("车９平８") + "\n";
    EXPECT_EQ(text.substr(0, first.size()), first);
    EXPECT_EQ(first.size(), 51u) << "a full line is 51 positions";
    EXPECT_EQ(text.substr(51), "   3. " + Utf8ToGbk("车一平二"));
}

TEST(Clipboard, PositionAndGameListTexts)
{
    TccPosition game = PlayMoves(TccPosition::StartFen, {"h2e2", "h9g7"});
    game.Index = 1;
    EXPECT_EQ(PositionClipText(game), game.GetFenAt(1));
    EXPECT_EQ(GameListClipText(game),
        "[FEN \"" + std::string(TccPosition::StartFen) + "\"]\n" + Utf8ToGbk("炮二平五") + "\n" + Utf8ToGbk("马８进７")
            + "\n");
}

} // namespace
