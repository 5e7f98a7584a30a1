// The book maker against a small reference computation of its own.
#include "book/BookMaker.h"
#include "book/OpeningBooks.h"
#include "records/Pgn.h"
#include "records/PgnWriter.h"
#include "rules/Gbk.h"
#include "rules/ccKeys.h"
#include "rules/ccMoveGen.h"

#include "TempDir.h"
#include "TestPositions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>

namespace {

// Builds one move of a game as the maker files it. The mirrored move is derived from the given one
// and Parity from the ply: ply 1 gives 0, ply 2 gives 1. Result counts for the side that moves, so
// a sample at ply 2 with result 1 adds a win.
BookSample Sample(uint64_t key, uint64_t mirror, const char* move, int result, int ply)
{
    BookSample s;
    s.Key = key;
    s.MirrorKey = mirror;
    s.Move = static_cast<uint16_t>(MoveOf(move));
    s.MirrorMove = static_cast<uint16_t>(MirrorMove(s.Move));
    s.Result = result;
    s.Ply = ply;
    s.Parity = (ply - 1) % 2;
    return s;
}

TEST(BookMaker, APositionIsFiledOnceUnderTheKeyMetFirst)
{
    TccBook book;
    // Its own mirror image: a move and its mirror are one move, in the form met first.
    book.AddSample(Sample(7, 7, "h2e2", 1, 1));
    // Equal keys mark a symmetrical position, so b2e2 is folded into the h2e2 already there. Two
    // wins at two points each make the score of 4.
    book.AddSample(Sample(7, 7, "b2e2", 1, 3));
    ASSERT_EQ(book.Map.at(7).size(), 1u);
    const CBookMove cannon = book.Map.at(7).at(static_cast<uint16_t>(MoveOf("h2e2")));
    EXPECT_EQ(cannon.count, 2);
    EXPECT_EQ(cannon.win, 2);
    EXPECT_EQ(cannon.score, 4);
    EXPECT_EQ(cannon.ply, 1) << "the ply of the first occurrence stays";
    // A position met first, then its mirror image: both under the first key.
    book.AddSample(Sample(10, 20, "h0g2", -1, 5));
    book.AddSample(Sample(20, 10, "b0c2", 0, 2)); // the mirror image of h0g2
    book.AddSample(Sample(20, 10, "h0g2", 1, 2)); // mirrored: b0c2 under key 10
    ASSERT_EQ(book.Map.count(20), 0u);
    // The second and third samples arrive under key 20, but key 10 was filed first, so their moves
    // are mirrored before they are counted. The h0g2 row gets a loss from the first sample and a
    // draw from the second, hence score 0 + 1 = 1, and it keeps ply 5 although the second sample
    // has ply 2.
    const CBookMoveMap& moves = book.Map.at(10);
    ASSERT_EQ(moves.size(), 2u);
    const CBookMove& knight = moves.at(static_cast<uint16_t>(MoveOf("h0g2")));
    EXPECT_EQ(knight.count, 2);
    EXPECT_EQ(knight.lost, 1);
    EXPECT_EQ(knight.draw, 1);
    EXPECT_EQ(knight.score, 1);
    EXPECT_EQ(knight.ply, 5);
    EXPECT_EQ(moves.at(static_cast<uint16_t>(MoveOf("b0c2"))).win, 1);
}

TEST(BookMaker, EachStageHasItsOwnThresholds)
{
    TccBook book; // defaults: 50/30/100, 5/3/8, 3/2/5 (games, wins, score)
    // Wins and score sit exactly on the limits of the first stage, 2 * 30 + 40 = 100, which shows
    // that a value equal to its limit passes.
    CBookMove m;
    m.ply = 1;
    m.count = 70;
    m.win = 30;
    m.draw = 40;
    m.score = 100;
    EXPECT_TRUE(book.Passes(m));
    // One win turned into a draw leaves the number of games at 70 but puts both wins and score one
    // below their limits.
    m.win = 29;
    m.draw = 41;
    m.score = 99;
    EXPECT_FALSE(book.Passes(m));
    m.ply = 3; // judged by plies 3 to 10
    EXPECT_TRUE(book.Passes(m));
    // Three games with two wins and score 5 just meet the last stage, which begins at ply 11. The
    // same figures at ply 10 fall short of all three limits of the middle stage.
    CBookMove late;
    late.ply = 11;
    late.count = 3;
    late.win = 2;
    late.score = 5;
    EXPECT_TRUE(book.Passes(late));
    late.ply = 10;
    EXPECT_FALSE(book.Passes(late)) << "ply 10 needs five games";
}

// A game from the start: the first move given, then random legal moves.
TccPosition Game(std::mt19937& rng, const char* first, int plies)
{
    // A random game may end in mate or stalemate before it has the wanted length. It is then
    // thrown away and another is drawn, with the generator already further on, so the retry does
    // not repeat the same moves.
    for (;;) {
        TccPosition g;
        g.AppendMove(MoveOf(first));
        while (g.LastIndex() < plies) {
            const std::vector<int> legal = GenerateLegalMoves(g);
            // Leaves the inner loop alone. The length check after it decides whether the game is
            // kept.
            if (legal.empty())
                break;
            // The remainder of the raw generator value picks the move, so a fixed seed gives the
            // same games with any standard library. The results of the library's own distributions
            // may differ between implementations.
            g.AppendMove(legal[rng() % legal.size()]);
        }
        if (g.LastIndex() == plies)
            return g;
    }
}

// One game file for the run and what the reference needs to know about it. Name is the path below
// the games folder, and Result is kept as written, trailing blank included.
struct TFixture {
    std::string Name;
    TccPosition Game;
    std::string Result;
};

TEST(BookMaker, TheRunAgreesWithAReferenceComputation)
{
    const TTempDir dir;
    const std::filesystem::path folder = dir.Path() / "games";
    std::filesystem::create_directories(folder / "sub");
    std::mt19937 rng(17);
    // The elements of a braced list are evaluated from left to right, so the games draw from rng
    // in a fixed order. Inserting or moving an entry changes the random moves of the games after
    // it.
    std::vector<TFixture> fixtures = {
        {"a.pgn", Game(rng, "h2e2", 60), "1-0"},
        {"b.pgn", Game(rng, "h2e2", 49), "0-1"}, // too short: ignored
        {"c.pgn", Game(rng, "c3c4", 50), "*"}, // no result: ignored
        {"d.pgn", Game(rng, "b2e2", 50), "1-0 "}, // the mirrored opening, a result with a blank
        {"e.pgn", Game(rng, "h0g2", 55), "1/2-1/2"}, // its eighth move is made illegal below
        {"sub/f.pgn", Game(rng, "h2e2", 70), "0-1"},
        {"sub/g.pgn", Game(rng, "h0g2", 52), "1/2-1/2"},
    };
    for (TFixture& f : fixtures) {
        f.Game.Result = f.Result;
        // Entry 0 of the move list is the start position, so entry 8 is the eighth move.
        if (f.Name == "e.pgn")
            f.Game.m_MoveList[8].ChineseText = Utf8ToGbk("车九平九");
        std::ofstream((folder / f.Name).string(), std::ios::binary) << MakePgnText(f.Game);
    }
    // Has to be passed over: the run is expected to find seven files, among them the two in the
    // subfolder.
    std::ofstream((folder / "notes.txt").string()) << "not a game file";

    TBookMakeSettings settings;
    settings.Folder = folder.string();
    settings.BookPath = dir.File("made.obk");
    // The reference below filters nothing, so a move seen once must get through here, even if that
    // game was lost.
    settings.Stages[0] = {1, 1, 0}; // score 1, one game, no win needed
    TBookMaker maker;
    std::vector<std::string> told;
    maker.Log = [&](const std::string& line) { told.push_back(line); };
    ASSERT_EQ(maker.Run(settings), TBookMaker::omDone) << maker.Error;

    // The reference: which games count, and what they hold.
    int failed = 0, ignored = 0;
    std::set<uint64_t> positions;
    std::set<std::pair<uint64_t, int>> moves;
    // Worked through, the start position gets two rows. Games a and d win and f loses with the
    // cannon opening in either form, giving 2, 0, 1 and score 4. Game g draws with h0g2, giving 0,
    // 1, 0 and score 1. Games b, c and e add nothing.
    std::map<int, std::array<int, 3>> startRows; // canonical move -> win, draw, lost for red
    for (const TFixture& f : fixtures) {
        if (f.Name == "e.pgn") {
            ++failed;
            continue;
        }
        // The result from red's side: 1 won, 0 drawn, -1 lost, and 2 for an undecided game. The
        // variant with a blank at the end must count as a win too.
        const int red = f.Result == "1-0" || f.Result == "1-0 " ? 1 : f.Result == "0-1" ? -1 : f.Result == "*" ? 2 : 0;
        if (red == 2 || f.Game.LastIndex() < 50) {
            ++ignored;
            continue;
        }
        // The run records the first 50 plies, so the rest of the longer games must not enter the
        // counts. Entry s - 1 holds the position that move s was played from.
        for (int s = 1; s <= 50; ++s) {
            const THistoryMove& before = f.Game.m_MoveList[static_cast<size_t>(s - 1)];
            const THistoryMove& e = f.Game.m_MoveList[static_cast<size_t>(s)];
            const TBookKeys k = GetBookKeys(before.Pieces.data(), before.Side);
            const int m = MakeMoveCode(e.SrcSq, e.DstSq);
            // The reference files a position under the smaller of its two keys, while the maker
            // uses the key it met first. The rows can therefore differ in form, but the numbers of
            // distinct positions and moves must agree. Where both keys are equal, the smaller move
            // code stands for the pair.
            const uint64_t key = std::min(k.Key, k.MirrorKey);
            const int move = k.Key == k.MirrorKey ? std::min(m, MirrorMove(m))
                : k.Key < k.MirrorKey             ? m
                                                  : MirrorMove(m);
            positions.insert(key);
            moves.insert({key, move});
            if (s == 1)
                ++startRows[move][red == 1 ? 0 : red == 0 ? 1 : 2];
        }
    }
    EXPECT_EQ(maker.Files, 7);
    EXPECT_EQ(maker.Failed, failed);
    EXPECT_EQ(maker.Ignored, ignored);
    EXPECT_EQ(maker.PositionsWritten, static_cast<int>(positions.size()));
    EXPECT_EQ(maker.MovesWritten, static_cast<int>(moves.size()));
    // The successful games are those that did not fail, so they include the ignored ones: 6 here,
    // with b and c among them.
    char last[200];
    std::snprintf(last, sizeof last,
        "   %d个棋谱文件, %d局棋, 失败%d局, 成功%d局, 忽略%d局.开局库共有%d个局面, %d个着发.", 7, 7, failed, 7 - failed,
        ignored, static_cast<int>(positions.size()), static_cast<int>(moves.size()));
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), last);

    // The start position's rows: 炮二平五 and 炮八平五 are one move.
    TBookFile book(settings.BookPath);
    TccPosition start;
    const TBookMoveEntrys rows = ReadBookMoves(book, start);
    ASSERT_EQ(rows.size(), startRows.size());
    for (const TBookMoveEntry& r : rows) {
        // The book may hold either form of a move, so both sides are brought to the smaller code:
        // h2e2 is 0xAAA7 and b2e2 is 0xA4A7, and both become 0xA4A7.
        const int canonical = std::min(r.Move, MirrorMove(r.Move));
        ASSERT_EQ(startRows.count(canonical), 1u) << TccPosition::MoveToIccs(r.Move);
        const auto& [win, draw, lost] = startRows.at(canonical);
        EXPECT_EQ(r.Win, win);
        EXPECT_EQ(r.Draw, draw);
        EXPECT_EQ(r.Lost, lost);
        EXPECT_EQ(r.Score, 2 * win + draw);
        EXPECT_EQ(r.Flag, 2);
    }
    // The log file: the settings first, each group with its own values, then the lines told.
    std::ifstream log(settings.BookPath + ".log", std::ios::binary);
    // Read in binary because the log is GBK with CRLF line ends, while the lines handed to the
    // callback are UTF-8.
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    const std::string head = Utf8ToGbk(
        "提取步数:50\r\n棋谱至少步数:50\r\n过滤掉结果不详的棋谱.\r\n第1~2步的过滤条件\r\n至少出现的盘数:1\r\n");
    // rfind with position 0 looks at the very start of the text and nowhere else, so this asks
    // whether the log begins with head.
    EXPECT_EQ(text.rfind(head, 0), 0u) << GbkToUtf8(text);
    EXPECT_NE(text.find(Utf8ToGbk(last)), std::string::npos);
}

TEST(BookMaker, UndecidedGamesAsDrawsAnExistingBookAndAnEmptyFolder)
{
    const TTempDir dir;
    std::filesystem::create_directories(dir.Path() / "games");
    std::mt19937 rng(3);
    // Exactly 50 plies, the shortest game the default settings accept. The upper case extension of
    // the file below has to be recognised as well.
    TccPosition g = Game(rng, "h2e2", 50);
    g.Result = "*";
    std::ofstream((dir.Path() / "games" / "u.PGN").string(), std::ios::binary) << MakePgnText(g);
    TBookMakeSettings settings;
    settings.Folder = (dir.Path() / "games").string();
    settings.BookPath = dir.File("draw.obk");
    settings.UndecidedAsDraw = true;
    TBookMaker maker;
    ASSERT_EQ(maker.Run(settings), TBookMaker::omDone) << maker.Error;
    EXPECT_EQ(maker.Ignored, 0);
    TBookFile book(settings.BookPath);
    TccPosition start;
    const TBookMoveEntrys rows = ReadBookMoves(book, start);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Draw, 1);
    EXPECT_EQ(rows[0].Score, 1);

    // An existing file is refused untouched.
    std::ofstream(dir.File("taken.obk")) << "mine";
    // The same maker runs again, so Error must describe this run and name the refused file.
    settings.BookPath = dir.File("taken.obk");
    EXPECT_EQ(maker.Run(settings), TBookMaker::omRefused);
    EXPECT_NE(maker.Error.find("taken.obk"), std::string::npos) << maker.Error;
    std::ifstream kept(dir.File("taken.obk"));
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "mine");
    // No game files: no book is left behind.
    std::filesystem::create_directories(dir.Path() / "empty");
    settings.Folder = (dir.Path() / "empty").string();
    settings.BookPath = dir.File("empty.obk");
    EXPECT_EQ(maker.Run(settings), TBookMaker::omNoFiles);
    EXPECT_FALSE(std::filesystem::exists(settings.BookPath));
}

// Reads a whole file without translating line ends. A file that cannot be opened gives an empty
// string.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(BookMaker, EveryGameOfAFileCountsAndReadingAheadChangesNothing)
{
    const TTempDir dir;
    std::mt19937 rng(23);
    std::vector<TccPosition> games;
    int undecided = 0;
    for (int i = 0; i < 150; ++i) {
        // Every seventh game from 0 to 147 is undecided, 22 in all. Game 4, whose move is spoiled
        // below, is not one of them, so no game is counted both as failed and as ignored.
        undecided += i % 7 == 0 ? 1 : 0;
        games.push_back(Game(rng, i % 3 == 0 ? "h2e2" : i % 3 == 1 ? "b2e2" : "h0g2", 12 + i % 5));
        games.back().Result = i % 7 == 0 ? "*" : i % 2 == 0 ? "1-0" : "1/2-1/2";
    }
    games[4].m_MoveList[8].ChineseText = Utf8ToGbk("车九平九"); // an illegal eighth move fails that game only
    // The same games one to a file, and all in one file.
    std::filesystem::create_directories(dir.Path() / "single");
    std::filesystem::create_directories(dir.Path() / "together");
    std::string all;
    for (size_t i = 0; i < games.size(); ++i) {
        char name[32];
        // Three digits with leading zeros make the names sort in the order the games have in
        // all.pgn. That order matters, because a position is filed under the key met first and
        // keeps the ply of its first occurrence.
        std::snprintf(name, sizeof name, "%03zu.pgn", i);
        std::ofstream((dir.Path() / "single" / name).string(), std::ios::binary) << MakePgnText(games[i]);
        all += MakePgnText(games[i]) + "\r\n";
    }
    std::ofstream((dir.Path() / "together" / "all.pgn").string(), std::ios::binary) << all;

    struct TCase {
        const char* Folder;
        bool ReadAhead;
        const char* Book;
        int Files;
    };
    // The first case must stay first: it writes single-1.obk, which the later books are compared
    // with byte for byte.
    const TCase cases[] = {
        {"single", false, "single-1.obk", 150},
        {"single", true, "single-2.obk", 150},
        {"together", false, "together-1.obk", 1},
        {"together", true, "together-2.obk", 1},
    };
    for (const TCase& c : cases) {
        TBookMakeSettings settings;
        settings.Folder = (dir.Path() / c.Folder).string();
        settings.BookPath = dir.File(c.Book);
        // The games have 12 to 16 plies and would be ignored with the default minimum of 50.
        settings.MinPlies = 10;
        settings.ReadAhead = c.ReadAhead;
        TBookMaker maker;
        ASSERT_EQ(maker.Run(settings), TBookMaker::omDone) << c.Book << ": " << maker.Error;
        EXPECT_EQ(maker.Files, c.Files) << c.Book;
        EXPECT_EQ(maker.Games, 150) << c.Book;
        EXPECT_EQ(maker.Failed, 1) << c.Book;
        EXPECT_EQ(maker.Ignored, undecided) << c.Book;
        // Makes sure that the comparison below is between books with real contents, not between
        // nearly empty ones.
        EXPECT_GT(maker.MovesWritten, 1000) << c.Book;
        const std::string counts = "   " + std::to_string(c.Files) + "个棋谱文件, 150局棋, 失败1局, 成功149局, 忽略"
            + std::to_string(undecided) + "局.";
        EXPECT_EQ(maker.LogLines.back().rfind(counts, 0), 0u) << maker.LogLines.back();
        EXPECT_EQ(Bytes(settings.BookPath), Bytes(dir.File("single-1.obk"))) << c.Book << " differs";
    }
}

TEST(BookMaker, AFileThatCannotBeReadCutsTheRunShort)
{
    for (const bool readAhead : {false, true}) {
        const TTempDir dir;
        std::filesystem::create_directories(dir.Path() / "games");
        std::mt19937 rng(5);
        // One hundred good games under names that sort ahead of b.pgn, so there is work already
        // done when the unreadable file is reached.
        for (int i = 0; i < 100; ++i) {
            TccPosition g = Game(rng, "h2e2", 12);
            g.Result = "1-0";
            char name[32];
            std::snprintf(name, sizeof name, "a%03d.pgn", i);
            std::ofstream((dir.Path() / "games" / name).string(), std::ios::binary) << MakePgnText(g);
        }
        // Listed, but it cannot be opened.
        std::filesystem::create_symlink(dir.Path() / "gone", dir.Path() / "games" / "b.pgn");
        TBookMakeSettings settings;
        settings.Folder = (dir.Path() / "games").string();
        settings.BookPath = dir.File("cut.obk");
        settings.MinPlies = 10;
        settings.ReadAhead = readAhead;
        TBookMaker maker;
        ASSERT_EQ(maker.Run(settings), TBookMaker::omCutShort) << readAhead;
        EXPECT_NE(maker.Error.find("b.pgn"), std::string::npos) << maker.Error;
        // The book file itself remains and opens as a proper book. What was gathered before the
        // failure must not be in it, since a partial book would look like a complete one.
        TBookFile book(settings.BookPath);
        TccPosition start;
        EXPECT_TRUE(ReadBookMoves(book, start).empty()) << "no rows in a book cut short";
        const std::string log = GbkToUtf8(Bytes(settings.BookPath + ".log"));
        EXPECT_NE(log.find("制作中断"), std::string::npos) << log;
        EXPECT_EQ(log.find("制作开局库完成"), std::string::npos) << log;
    }
}

// A run with nothing to write says so and leaves no file of its own behind,
// so that the next run into the same file is not refused.
TEST(BookMaker, ARunWithoutAUsableGameLeavesNoBook)
{
    const TTempDir dir;
    std::mt19937 rng(41);
    // Writes one game into a folder, which is made if needed. With broken set, the third move is
    // replaced by text that does not fit the position, so the game fails when it is read.
    auto write = [&](const std::string& folder, const std::string& name, int plies, const char* result, bool broken) {
        std::filesystem::create_directories(dir.Path() / folder);
        TccPosition g = Game(rng, "h2e2", plies);
        g.Result = result;
        if (broken)
            g.m_MoveList[3].ChineseText = Utf8ToGbk("车九平九");
        std::ofstream((dir.Path() / folder / name).string(), std::ios::binary) << MakePgnText(g);
    };
    std::filesystem::create_directories(dir.Path() / "empty");
    std::ofstream((dir.Path() / "empty" / "notes.txt").string()) << "no games here";
    write("short", "a.pgn", 20, "1-0", false);
    write("short", "b.pgn", 30, "0-1", false);
    write("undecided", "a.pgn", 60, "*", false);
    write("broken", "a.pgn", 60, "1-0", true);
    write("good", "a.pgn", 60, "1-0", false);

    // The three counts tell the reasons apart: games that are too short or undecided are ignored,
    // a game with an illegal move has failed, and an empty folder has no games to count.
    const struct {
        const char* Folder;
        TBookMaker::TOutcome Outcome;
        const char* Told; // in Error and the last log line
        int Games, Failed, Ignored;
    } cases[] = {
        {"empty", TBookMaker::omNoFiles, "没有pgn或xqf棋谱文件", 0, 0, 0},
        {"short", TBookMaker::omNoGames, "共2局棋, 失败0局, 忽略2局: 结果不详或不足50步", 2, 0, 2},
        {"undecided", TBookMaker::omNoGames, "共1局棋, 失败0局, 忽略1局", 1, 0, 1},
        {"broken", TBookMaker::omNoGames, "共1局棋, 失败1局, 忽略0局", 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Folder);
        TBookMakeSettings settings;
        settings.Folder = (dir.Path() / c.Folder).string();
        // The cases share one file name on purpose. If a run left its empty book behind, the next
        // one would end in omRefused instead of the expected outcome.
        settings.BookPath = dir.File("new.obk");
        TBookMaker maker;
        ASSERT_EQ(maker.Run(settings), c.Outcome) << maker.Error;
        EXPECT_NE(maker.Error.find(c.Told), std::string::npos) << maker.Error;
        EXPECT_NE(maker.Error.find("没有制作开局库"), std::string::npos) << maker.Error;
        ASSERT_FALSE(maker.LogLines.empty());
        EXPECT_EQ(maker.LogLines.back(), maker.Error);
        EXPECT_EQ(maker.Games, c.Games);
        EXPECT_EQ(maker.Failed, c.Failed);
        EXPECT_EQ(maker.Ignored, c.Ignored);
        EXPECT_FALSE(std::filesystem::exists(settings.BookPath)) << "the empty book is removed";
        EXPECT_FALSE(std::filesystem::exists(settings.BookPath + ".log"));
    }
    // The same file name then takes a book.
    TBookMakeSettings settings;
    settings.Folder = (dir.Path() / "good").string();
    settings.BookPath = dir.File("new.obk");
    TBookMaker maker;
    ASSERT_EQ(maker.Run(settings), TBookMaker::omDone) << maker.Error;
    EXPECT_GT(maker.MovesWritten, 0);
    // A file of the user's is never touched, whatever the folder holds.
    std::ofstream(dir.File("mine.obk")) << "mine";
    // This folder would give omNoFiles by itself. The expected omRefused shows that the existing
    // file is noticed first.
    settings.Folder = (dir.Path() / "empty").string();
    settings.BookPath = dir.File("mine.obk");
    EXPECT_EQ(maker.Run(settings), TBookMaker::omRefused);
    EXPECT_EQ(Bytes(dir.File("mine.obk")), "mine");
}

} // namespace
