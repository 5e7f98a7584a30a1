#include "BookCommands.h"

#include "book/BookFile.h"
#include "rules/Gbk.h"
#include "rules/ccKeys.h"

#include "TempDir.h"
#include "TestPositions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

struct TRun {
    int Code;
    std::string Out, Err;
};

TRun Book(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int code = RunBookCommand(args, out, err);
    return {code, out.str(), err.str()};
}

constexpr const char* kAfterCannon = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b";

TEST(ToolBook, QueryPrintsTheMovesBestFirstMirroredBack)
{
    const TTempDir dir;
    const std::string path = dir.File("b.obk");
    {
        auto book = TBookFile::Create(path);
        TccPosition game;
        ASSERT_TRUE(game.LoadFen(kAfterCannon));
        const TBookKeys keys = GetBookKeys(game.m_Pieces.data(), game.m_Side);
        // Only under the mirrored key, as the mirror image's moves.
        for (const auto& [move, score, enable] :
            std::vector<std::tuple<const char*, int, int>> {{"b7e7", 9, 0}, {"b9c7", 4, 1}, {"h9g7", 7, 1}}) {
            TBookRow row;
            row.Key = KeyText(keys.MirrorKey);
            row.Move = MoveOf(move);
            row.Score = score;
            row.Win = score / 2;
            row.Draw = score % 2;
            row.Enable = enable;
            book->Insert(row);
        }
    }
    const TRun r = Book({"book", "query", path, kAfterCannon});
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Out, "b9c7 马２进３ 7 3 1 0 1\nh9g7 马８进７ 4 2 0 0 1\nh7e7 炮８平５ 9 4 1 0 0\n");
    const TRun none = Book({"book", "query", path, "startpos"});
    EXPECT_EQ(none.Code, 0);
    EXPECT_EQ(none.Out, "") << "an unknown position has no rows";
    std::ofstream(dir.File("text.obk")) << "not a book";
    for (const std::string& bad : {dir.File("text.obk"), dir.File("missing.obk")}) {
        const TRun r2 = Book({"book", "query", bad, "startpos"});
        EXPECT_EQ(r2.Code, 1) << bad;
        EXPECT_NE(r2.Err.find(bad), std::string::npos) << r2.Err;
    }
    EXPECT_EQ(Book({"book", "query", path, "nospace"}).Code, 1);
}

TEST(ToolBook, StarterBookCountsMovesForTheSideThatPlaysThem)
{
    const TTempDir dir;
    std::filesystem::create_directory(dir.Path() / "games");
    const char* games[] = {
        "[Result \"1-0\"]\n1. 炮二平五 马８进７ 2. 马二进三 车９平８\n",
        "[Result \"0-1\"]\n1. 炮八平五 马２进３ 2. 马八进七\n", // the mirror image of the first
        "[Result \"1/2-1/2\"]\n1. 炮二平五 马８进７\n",
        "[Result \"*\"]\n1. 炮二平五 马８进７\n", // no result: not counted
    };
    int n = 0;
    for (const char* g : games)
        std::ofstream((dir.Path() / "games" / (std::to_string(++n) + ".pgn")).string(), std::ios::binary)
            << Utf8ToGbk(g);
    const std::string out = dir.File("starter.obk");
    const TRun made
        = Book({"book", "starter", (dir.Path() / "games").string(), out, "--plies", "2", "--min-games", "2"});
    ASSERT_EQ(made.Code, 0) << made.Err;
    EXPECT_EQ(made.Out, "3 games, 2 moves written to " + out + "\n");
    // 炮二平五 and its mirror image in three games: 1-0, 0-1, 1/2-1/2 for red.
    EXPECT_EQ(Book({"book", "query", out, "startpos"}).Out, "h2e2 炮二平五 3 1 1 1 1\n");
    // Black's knight to the cannon's side, counted for black from both mirror images.
    EXPECT_EQ(Book({"book", "query", out, kAfterCannon}).Out, "h9g7 马８进７ 3 1 1 1 1\n");
    EXPECT_EQ(Book({"book", "starter", (dir.Path() / "games").string(), out}).Code, 1) << "never over an existing file";
    EXPECT_EQ(Book({"book", "starter", dir.File("none"), dir.File("x.obk")}).Code, 1);
}

TEST(ToolBook, TheShippedStarterBookAnswersTheOpening)
{
    const TRun r = Book({"book", "query", std::string(KELMIRA_SOURCE_DIR) + "/assets/book/vantor.obk", "startpos"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out.substr(0, r.Out.find(' ', 5)), "h2e2 炮二平五") << r.Out;
    std::istringstream lines(r.Out);
    std::string line;
    int rows = 0;
    while (std::getline(lines, line))
        ++rows;
    EXPECT_GE(rows, 5) << "the usual first moves of masters";
}

TEST(ToolBook, MakeIsTheWindowsMakerAndPruneKeepsTheEnabledMoves)
{
    const TTempDir dir;
    std::filesystem::create_directories(dir.Path() / "games" / "sub");
    // Twelve plies each; 炮二平五 won twice (once as its mirror image), 马二进三 drawn once.
    const std::string moves = "1. 炮二平五 马８进７ 2. 马二进三 车９平８ 3. 车一平二 马２进３ 4. 兵七进一 卒７进１ "
                              "5. 车二进六 炮８平９ 6. 车二平三 炮９退１\n";
    const std::string mirrored = "1. 炮八平五 马２进３ 2. 马八进七 车１平２ 3. 车九平八 马８进７ 4. 兵三进一 卒３进１ "
                                 "5. 车八进六 炮２平１ 6. 车八平七 炮１退１\n";
    const std::string knight = "1. 马二进三 马８进７ 2. 马八进七 马２进３ 3. 车一平二 车９平８ 4. 车九平八 车１平２ "
                               "5. 兵七进一 卒７进１ 6. 兵三进一 卒３进１\n";
    std::ofstream((dir.Path() / "games" / "a.pgn").string(), std::ios::binary)
        << Utf8ToGbk("[Result \"1-0\"]\n" + moves + "\n[Result \"*\"]\n" + moves);
    std::ofstream((dir.Path() / "games" / "sub" / "b.pgn").string(), std::ios::binary)
        << Utf8ToGbk("[Result \"1-0\"]\n" + mirrored);
    std::ofstream((dir.Path() / "games" / "c.PGN").string(), std::ios::binary)
        << Utf8ToGbk("[Result \"1/2-1/2\"]\n" + knight);
    const std::string folder = (dir.Path() / "games").string();
    const std::string out = dir.File("made.obk");

    const TRun made = Book({"book", "make", "--dir", folder, "--out", out, "--minplies", "10", "--stage1", "2,1,3"});
    ASSERT_EQ(made.Code, 0) << made.Err;
    // The log lines as the run goes, the counts last: four games (the one
    // without a result ignored); the two openings share the start position,
    // the mirrored game is filed under the first.
    EXPECT_EQ(made.Out.rfind("1. 统计pgn棋谱数量...\n   共有3个棋谱.\n2. 处理pgn棋谱...\n", 0), 0u) << made.Out;
    EXPECT_NE(made.Out.find("   3个棋谱文件, 4局棋, 失败0局, 成功4局, 忽略1局.开局库共有23个局面, 24个着发.\n"),
        std::string::npos)
        << made.Out;
    // Plies 1-2 need two games, a win and score 3: the cannon opening passes, the knight does not.
    EXPECT_EQ(Book({"book", "query", out, "startpos"}).Out, "h2e2 炮二平五 4 2 0 0 1\nh0g2 马二进三 1 0 1 0 0\n");
    const TRun again = Book({"book", "make", "--dir", folder, "--out", out});
    EXPECT_EQ(again.Code, 1);
    EXPECT_NE(again.Err.find("made.obk"), std::string::npos) << again.Err;

    // The same book without subfolders has one game less; the one-thread run is the same book.
    const std::string flat = dir.File("flat.obk");
    ASSERT_EQ(Book({"book", "make", "--dir", folder, "--out", flat, "--minplies", "10", "--no-subdirs", "--one-thread",
                       "--stage1", "2,1,3", "--stage2", "1,0,1", "--undecided-as-draw", "--maxply", "4"})
                  .Code,
        0);
    EXPECT_EQ(Book({"book", "query", flat, "startpos"}).Out, "h2e2 炮二平五 3 1 1 0 1\nh0g2 马二进三 1 0 1 0 0\n");

    const TRun pruned = Book({"book", "prune", out});
    ASSERT_EQ(pruned.Code, 0) << pruned.Err;
    EXPECT_EQ(Book({"book", "query", out, "startpos"}).Out, "h2e2 炮二平五 4 2 0 0 1\n");

    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>> {
             {"book", "make", "--dir", folder},
             {"book", "make", "--dir", folder, "--out", dir.File("x.obk"), "--stage1", "2,1"},
             {"book", "make", "--dir", folder, "--out", dir.File("x.obk"), "--maxply", "0"},
             {"book", "prune", dir.File("missing.obk")},
         }) {
        const TRun r = Book(bad);
        EXPECT_EQ(r.Code, 1) << bad.back();
        EXPECT_FALSE(r.Err.empty());
    }
}

} // namespace
