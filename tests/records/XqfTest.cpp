#include "records/Xqf.h"
#include "XqfFixture.h"

#include "rules/Gbk.h"

#include "TempDir.h"

#include "TestPositions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string G(const char* utf8)
{
    return Utf8ToGbk(utf8);
}

std::vector<std::string> ChineseMoves(const TccPosition& p, int count)
{
    std::vector<std::string> m;
    for (int i = 1; i <= std::min(count, p.LastIndex()); ++i)
        m.push_back(GbkToUtf8(p.m_MoveList[static_cast<size_t>(i)].ChineseText));
    return m;
}

// A game that a refused file must leave as it was.
TccPosition Bystander()
{
    TccPosition p;
    p.LoadFen("4k4/9/9/9/9/9/9/9/4A4/4K4 w");
    p.AppendMove(TccPosition::IccsToMove("e0f0"));
    p.Event = "kept";
    return p;
}

void ExpectUntouched(const TccPosition& p)
{
    EXPECT_EQ(p.GetFenAt(0), "4k4/9/9/9/9/9/9/9/4A4/4K4 w");
    EXPECT_EQ(Moves(p), (std::vector<std::string> {"e0f0"}));
    EXPECT_EQ(p.Event, "kept");
}

std::filesystem::path SampleFolder()
{
    return std::filesystem::path(KELMIRA_SOURCE_DIR) / ".." / "shared" / "xqf";
}

std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A keyed game with comments on the root and a move, a variation after the
// main line, and noise in the flags' low bits, as real files have them.
TXqfFixture KeyedGameWithVariation()
{
    TXqfFixture f;
    f.Version = 0x12;
    f.KeyMask = 0xBE;
    f.KeyOr = {0x3C, 0xA7, 0x51, 0xE2};
    f.Keys = {0x2D, 0x75, 0x66, 0xF8};
    f.Event = G("全国个人赛");
    f.RootComment = G("开局前的话");
    f.Records = {XqfRecord("h2e2", true), XqfRecord("h9g7", true, G("马８进７是常见的应着")), XqfRecord("h0g2", true),
        XqfRecord("i9h9", false, G("主变到此为止"))};
    f.Records[1].HasVariation = true;
    // In place of h9g7: b9c7, then a reply; read as the main line, they would not fit.
    f.Records.push_back(XqfRecord("b9c7", true, G("另一着")));
    f.Records.push_back(XqfRecord("b0c2", false));
    return f;
}

const std::vector<std::string> kKeyedGameMoves = {"h2e2", "h9g7", "h0g2", "i9h9"};

// The samples

TEST(XqfReader, SamplesReplayEveryMainLineMove)
{
    if (!std::filesystem::exists(SampleFolder()))
        GTEST_SKIP() << "no XQF samples at " << SampleFolder();
    struct Case {
        const char* file;
        const char* start;
        int moves;
        const char* event;
        const char* site;
        const char* date;
        const char* red;
        const char* black;
        const char* result;
        std::vector<std::string> firstMoves;
        const char* lastMove;
    };
    const Case cases[] = {
        // Red gives nine pieces (a handicap game); the comment of move 2 names both central cannons.
        {"sample.xqf", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/9/1C5C1/9/RN2K2NR w", 75, "许银川让九子对聂棋圣", "广州",
            "1999.12.09", "许银川", "聂卫平", "1-0", {"炮八平五", "炮８平５"}, "车五平七"},
        // The game printed, with its first eight moves, in the public description of the format.
        {"xqfexama.xqf", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w", 110,
            "\"中立杯\"象棋电视快棋赛", "北京", "1997年11月16日", "柳大华", "吕  钦", "0-1",
            {"兵七进一", "马８进７", "兵三进一", "炮２平３", "相七进五", "马２进１", "马八进七", "车１平２", "车九平八",
                "车２进４", "炮八平九", "车２平８", "炮二进五", "炮３平８", "马二进三", "车９平８"},
            "车７进１"},
        // The endgame "七星聚会": a title but no event, and variations after the main line.
        {"xqfexamb.xqf", "4rk3/3P5/4bP3/9/9/9/8P/1p2p2C1/3p1p3/4K1RR1 w", 87, "七星聚会", "", "", "", "", "1/2-1/2",
            {"炮二平四", "卒５平６", "兵四进一", "将６进１"}, "车五退一"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TccPosition game;
        TGameReadNote note;
        ASSERT_TRUE(LoadXqfFile(game, (SampleFolder() / c.file).string(), note));
        EXPECT_EQ(note.Stop, TGameReadNote::stNone);
        EXPECT_EQ(note.MovesKept, c.moves);
        EXPECT_EQ(game.LastIndex(), c.moves);
        EXPECT_EQ(game.Index, game.LastIndex());
        EXPECT_EQ(game.GetFenAt(0), c.start);
        EXPECT_EQ(GbkToUtf8(game.Event), c.event);
        EXPECT_EQ(GbkToUtf8(game.Site), c.site);
        EXPECT_EQ(GbkToUtf8(game.Date), c.date);
        EXPECT_EQ(GbkToUtf8(game.Red), c.red);
        EXPECT_EQ(GbkToUtf8(game.Black), c.black);
        EXPECT_EQ(game.Result, c.result);
        EXPECT_EQ(ChineseMoves(game, static_cast<int>(c.firstMoves.size())), c.firstMoves);
        EXPECT_EQ(GbkToUtf8(game.m_MoveList.back().ChineseText), c.lastMove);

        // Every move is legal where it stands, replayed apart from the reader.
        TccPosition replay;
        replay.LoadFen(game.GetFenAt(0));
        for (const std::string& m : Moves(game)) {
            const int move = TccPosition::IccsToMove(m);
            ASSERT_TRUE(replay.IsLegalMove(SrcOf(move), DstOf(move))) << m;
            replay.AppendMove(move);
        }
        EXPECT_EQ(replay.GetFen(), game.GetFen());
    }
}

// Fixtures of every version

TEST(XqfReader, EveryVersionReadsBackTagsPositionAndMoves)
{
    struct Case {
        int version;
        uint8_t mask;
        std::array<uint8_t, 4> keyOr, keys;
    };
    const Case cases[] = {
        {10, 0, {}, {}}, // plain: no keys at all
        {11, 0x5A, {0x12, 0x34, 0x56, 0x78}, {0x9C, 0xE7, 0xD8, 0xA5}}, // keyed, squares in order
        {12, 0xFF, {0x01, 0x80, 0x7F, 0xFE}, {0xA5, 0x9C, 0xE7, 0xD8}}, // keyed and turned
        {0x12, 0xBE, {0xE8, 0xD8, 0xBC, 0x84}, {0x33, 0xFF, 0x01, 0xCD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        TXqfFixture f;
        f.Version = c.version;
        f.KeyMask = c.mask;
        f.KeyOr = c.keyOr;
        f.Keys = c.keys;
        // A position with pieces off the board and a black pawn across the river.
        f.Pieces = XqfPieces("r1bakab2/9/2n4cn/p3p3p/2p6/6p2/P1P1P1P1P/1CN4C1/9/RNBAKAB1R");
        f.ResultByte = 1;
        f.Title = G("中炮对屏风马");
        f.Event = G("全国象棋个人赛");
        f.Date = "2003.10.05";
        f.Site = G("杭州");
        f.Red = G("胡荣华");
        f.Black = G("许银川");
        f.RootComment = G("本局选自比赛");
        f.Records = {XqfRecord("h2e2", true, G("架中炮")), XqfRecord("h7e7", true), XqfRecord("e3e4", false)};

        TccPosition game;
        TGameReadNote note;
        ASSERT_TRUE(LoadXqfBytes(game, f.Bytes(), note));
        EXPECT_EQ(note.Stop, TGameReadNote::stNone);
        EXPECT_EQ(note.MovesKept, 3);
        EXPECT_EQ(game.GetFenAt(0), "r1bakab2/9/2n4cn/p3p3p/2p6/6p2/P1P1P1P1P/1CN4C1/9/RNBAKAB1R w");
        EXPECT_EQ(Moves(game), (std::vector<std::string> {"h2e2", "h7e7", "e3e4"}));
        EXPECT_EQ(game.Event, G("全国象棋个人赛"));
        EXPECT_EQ(game.Date, "2003.10.05");
        EXPECT_EQ(game.Site, G("杭州"));
        EXPECT_EQ(game.Red, G("胡荣华"));
        EXPECT_EQ(game.Black, G("许银川"));
        EXPECT_EQ(game.Result, "1-0");
        EXPECT_TRUE(game.Round.empty() && game.RedTeam.empty() && game.BlackTeam.empty());
    }
}

TEST(XqfReader, ResultCodesAndTheTitleInPlaceOfTheEvent)
{
    struct Case {
        int code;
        const char* result;
    };
    for (const Case c :
        {Case {0, "*"}, Case {1, "1-0"}, Case {2, "0-1"}, Case {3, "1/2-1/2"}, Case {4, "*"}, Case {255, "*"}}) {
        TXqfFixture f;
        f.ResultByte = c.code;
        f.Records = XqfLine({"h2e2"});
        TccPosition game;
        TGameReadNote note;
        ASSERT_TRUE(LoadXqfBytes(game, f.Bytes(), note));
        EXPECT_EQ(game.Result, c.result) << c.code;
    }

    struct Texts {
        const char* title;
        const char* event;
        const char* shown;
    };
    for (const Texts t : {Texts {"仙人指路", "", "仙人指路"}, Texts {"仙人指路", "全国赛", "全国赛"},
             Texts {"", "全国赛", "全国赛"}, Texts {"", "", ""}}) {
        TXqfFixture f;
        f.Title = G(t.title);
        f.Event = G(t.event);
        f.Records = XqfLine({"h2e2"});
        TccPosition game;
        TGameReadNote note;
        ASSERT_TRUE(LoadXqfBytes(game, f.Bytes(), note));
        EXPECT_EQ(game.Event, G(t.shown));
    }
}

TEST(XqfReader, TextLongerThanItsFieldIsCutAtTheField)
{
    TXqfFixture f;
    f.Red = "0123456789ABCDE"; // fifteen bytes: the whole of a 16-byte field after its length
    f.Site = "abc";
    f.Records = XqfLine({"h2e2"});
    std::string bytes = f.Bytes();
    bytes[0x130] = static_cast<char>(200); // a length past the field and into the next one
    bytes[0x120] = 2; // a shorter length than the text
    TccPosition game;
    TGameReadNote note;
    ASSERT_TRUE(LoadXqfBytes(game, bytes, note));
    EXPECT_EQ(game.Red, "0123456789ABCDE");
    EXPECT_EQ(game.Site, "ab");
}

// The side to move

TEST(XqfReader, TheFirstMoveTellsWhateverTheSideByteSays)
{
    struct Case {
        int sideByte;
        const char* first;
        const char* startFen;
    };
    const std::string board = "r3k4/9/9/9/9/9/9/9/9/3K5";
    for (const Case c :
        {Case {0, "a9a8", " b"}, Case {1, "a9a8", " b"}, Case {0, "d0d1", " w"}, Case {1, "d0d1", " w"}}) {
        TXqfFixture f;
        f.Pieces = XqfPieces(board);
        f.SideByte = c.sideByte;
        f.Records = XqfLine({c.first});
        TccPosition game;
        TGameReadNote note;
        ASSERT_TRUE(LoadXqfBytes(game, f.Bytes(), note)) << c.first;
        EXPECT_EQ(game.GetFenAt(0), board + c.startFen);
        EXPECT_EQ(Moves(game), (std::vector<std::string> {c.first}));
        EXPECT_EQ(game.m_Side, c.startFen == std::string(" w") ? 1 : 0);
    }
}

TEST(XqfReader, TheSideByteTellsWhenTheFirstMoveStartsOnAnEmptySquare)
{
    TXqfFixture f;
    f.SideByte = 1;
    f.Records = XqfLine({"e5e6"}); // nothing stands on e5
    TccPosition game = Bystander();
    TGameReadNote note;
    EXPECT_FALSE(LoadXqfBytes(game, f.Bytes(), note));
    EXPECT_EQ(note.Stop, TGameReadNote::stIllegal);
    EXPECT_EQ(note.StoppedAt, "e5e6");
    EXPECT_EQ(note.MovesKept, 0);
    ExpectUntouched(game);
}

// Variations, comments and damage

TEST(XqfReader, TheGameIsTheMainLineWhateverFollowsIt)
{
    for (const int version : {10, 0x12}) {
        SCOPED_TRACE(version);
        TXqfFixture f = KeyedGameWithVariation();
        f.Version = version;
        TccPosition game;
        TGameReadNote note;
        ASSERT_TRUE(LoadXqfBytes(game, f.Bytes(), note));
        EXPECT_EQ(note.Stop, TGameReadNote::stNone);
        EXPECT_EQ(Moves(game), kKeyedGameMoves);
    }
}

TEST(XqfReader, AnIllegalMoveEndsTheGameWithItsCoordinates)
{
    struct Case {
        std::vector<TXqfFixtureRecord> line;
        bool loads;
        int kept;
        const char* stoppedAt;
    };
    const Case cases[] = {
        {XqfLine({"h2e2", "h9g7", "h2e9", "e2e6"}), true, 2, "h2e9"}, // nothing stands on h2 any more
        {XqfLine({"h2e2", "h9g7", "h0g2", "g7d6"}), true, 3, "g7d6"}, // a knight's move of three files
        {XqfLine({"e5e6", "h2e2"}), false, 0, "e5e6"}, // the first move's square is empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stoppedAt);
        TXqfFixture f;
        f.Version = 0x12;
        f.Keys = {1, 2, 3, 250};
        f.Records = c.line;
        TccPosition game = Bystander();
        TGameReadNote note;
        EXPECT_EQ(LoadXqfBytes(game, f.Bytes(), note), c.loads);
        EXPECT_EQ(note.Stop, TGameReadNote::stIllegal);
        EXPECT_EQ(note.MovesKept, c.kept);
        EXPECT_EQ(note.StoppedAt, c.stoppedAt);
        if (c.loads)
            EXPECT_EQ(game.LastIndex(), c.kept);
        else
            ExpectUntouched(game);
    }
}

TEST(XqfReader, AMoveSquareOffTheBoardIsDamage)
{
    for (const bool source : {true, false}) {
        TXqfFixture f;
        f.Version = 11;
        f.Keys = {7, 7, 7, 7};
        f.Records = XqfLine({"h2e2", "h9g7", "b0c2", "b9c7"});
        (source ? f.Records[2].From : f.Records[2].To) = 95;
        TccPosition game;
        TGameReadNote note;
        ASSERT_TRUE(LoadXqfBytes(game, f.Bytes(), note));
        EXPECT_EQ(note.Stop, TGameReadNote::stDamaged);
        EXPECT_EQ(note.MovesKept, 2);
        EXPECT_TRUE(note.StoppedAt.empty());
        EXPECT_EQ(Moves(game), (std::vector<std::string> {"h2e2", "h9g7"}));
    }
}

TEST(XqfReader, PieceSquaresOffTheBoardAndOnOneSquare)
{
    struct Case {
        const char* what;
        int slot;
        int square; // XQF square given to the slot
        bool loads;
    };
    const Case cases[] = {
        {"a pawn off the board is not there", 11, 200, true},
        {"so is a rook at the first square past the board", 0, 90, true},
        {"no red king", 4, 255, false},
        {"no black king", 20, 91, false},
        {"a knight on the other knight's square", 1, 70, false},
        {"a black pawn on a red pawn's square", 27, 3, false},
    };
    for (const int version : {10, 0x12}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in version " + std::to_string(version));
            TXqfFixture f;
            f.Version = version;
            f.Keys = {0x10, 0x20, 0x30, 0x40};
            f.KeyOr = {0xAA, 0x55, 0xAA, 0x55};
            f.Pieces[static_cast<size_t>(c.slot)] = c.square;
            f.Records = XqfLine({"e3e4"});
            TccPosition game = Bystander();
            TGameReadNote note;
            EXPECT_EQ(LoadXqfBytes(game, f.Bytes(), note), c.loads);
            if (!c.loads) {
                ExpectUntouched(game);
                continue;
            }
            const std::string start = game.GetFenAt(0);
            const auto total = std::count_if(start.begin(), start.end() - 2,
                [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)) != 0; });
            EXPECT_EQ(total, 31);
            EXPECT_EQ(Moves(game), (std::vector<std::string> {"e3e4"}));
        }
    }
}

TEST(XqfReader, BytesWithoutAGameAreRefused)
{
    TXqfFixture noMoves;
    noMoves.Version = 0x12;
    noMoves.Keys = {9, 8, 7, 6};
    std::string wrongTag = KeyedGameWithVariation().Bytes();
    wrongTag[1] = 'Z';
    for (const std::string& bytes : {std::string(), std::string("XQ"),
             KeyedGameWithVariation().Bytes().substr(0, 0x3FF), wrongTag, noMoves.Bytes()}) {
        TccPosition game = Bystander();
        TGameReadNote note;
        note.Stop = TGameReadNote::stIllegal;
        EXPECT_FALSE(LoadXqfBytes(game, bytes, note)) << bytes.size();
        EXPECT_EQ(note.Stop, TGameReadNote::stNone);
        EXPECT_EQ(note.MovesKept, 0);
        ExpectUntouched(game);
    }
    TccPosition game = Bystander();
    TGameReadNote note;
    EXPECT_FALSE(LoadXqfFile(game, "/nonexistent/game.xqf", note));
    ExpectUntouched(game);
}

// Every prefix of a file (a download cut short) gives no game, or the moves
// before the cut with a note of damage, or, past the main line, the whole game.
void ExpectEveryPrefixEndsCleanly(const std::string& bytes)
{
    TccPosition whole;
    TGameReadNote wholeNote;
    ASSERT_TRUE(LoadXqfBytes(whole, bytes, wholeNote));
    const std::vector<std::string> all = Moves(whole);
    int lastKept = 0;
    for (size_t size = 0; size < bytes.size(); ++size) {
        TccPosition game = Bystander();
        TGameReadNote note;
        if (!LoadXqfBytes(game, std::string_view(bytes).substr(0, size), note)) {
            ExpectUntouched(game);
            ASSERT_EQ(note.MovesKept, 0) << size;
            continue;
        }
        const std::vector<std::string> kept = Moves(game);
        ASSERT_EQ(note.MovesKept, static_cast<int>(kept.size())) << size;
        ASSERT_TRUE(std::equal(kept.begin(), kept.end(), all.begin())) << size;
        ASSERT_GE(note.MovesKept, lastKept) << "a longer prefix never keeps fewer moves";
        lastKept = note.MovesKept;
        if (note.Stop == TGameReadNote::stNone)
            ASSERT_EQ(kept, all) << size;
        else
            ASSERT_EQ(note.Stop, TGameReadNote::stDamaged) << size;
    }
    EXPECT_EQ(lastKept, static_cast<int>(all.size()));
}

TEST(XqfReader, EveryPrefixOfAFileEndsCleanly)
{
    for (const int version : {10, 11, 0x12}) {
        SCOPED_TRACE(version);
        TXqfFixture f = KeyedGameWithVariation();
        f.Version = version;
        ExpectEveryPrefixEndsCleanly(f.Bytes());
    }
    if (!std::filesystem::exists(SampleFolder()))
        GTEST_SKIP() << "no XQF samples at " << SampleFolder();
    for (const char* file : {"sample.xqf", "xqfexama.xqf", "xqfexamb.xqf"}) {
        SCOPED_TRACE(file);
        ExpectEveryPrefixEndsCleanly(FileBytes(SampleFolder() / file));
    }
}

TEST(XqfReader, ACommentCutShortKeepsItsMove)
{
    TXqfFixture f;
    f.Version = 0x12;
    f.Records = {XqfRecord("h2e2", true), XqfRecord("h9g7", true, G("一段很长的评注")), XqfRecord("h0g2", false)};
    const std::string bytes = f.Bytes();
    TccPosition game;
    TGameReadNote note;
    // The last record (four bytes, no comment) and one byte of the comment are gone.
    ASSERT_TRUE(LoadXqfBytes(game, std::string_view(bytes).substr(0, bytes.size() - 5), note));
    EXPECT_EQ(note.Stop, TGameReadNote::stDamaged);
    EXPECT_EQ(Moves(game), (std::vector<std::string> {"h2e2", "h9g7"}));
}

TEST(XqfReader, AFileOnDiskReadsAsItsBytes)
{
    TTempDir dir;
    const std::string path = dir.File("game.xqf");
    {
        std::ofstream out(path, std::ios::binary);
        out << KeyedGameWithVariation().Bytes();
    }
    TccPosition game;
    TGameReadNote note;
    ASSERT_TRUE(LoadXqfFile(game, path, note));
    EXPECT_EQ(Moves(game), kKeyedGameMoves);
    EXPECT_EQ(game.Event, G("全国个人赛"));
}

// The tree

using TNode = TGameTree::TNode;

std::vector<std::string> MainLineMoves(const TGameTree& tree)
{
    std::vector<std::string> moves;
    for (const TNode n : tree.MainLine())
        if (n != TGameTree::Root)
            moves.push_back(TccPosition::MoveToIccs(tree.Move(n)));
    return moves;
}

// The moves after n, each variation in brackets after the move it stands for:
// "h2e2 h9g7 (b9c7 b0c2) h0g2".
std::string TreeText(const TGameTree& tree, TNode n = TGameTree::Root)
{
    std::string text;
    for (std::vector<TNode> replies = tree.Children(n); !replies.empty(); replies = tree.Children(replies[0])) {
        text += (text.empty() ? "" : " ") + TccPosition::MoveToIccs(tree.Move(replies[0]));
        for (size_t i = 1; i < replies.size(); ++i) {
            const std::string after = TreeText(tree, replies[i]);
            text += " (" + TccPosition::MoveToIccs(tree.Move(replies[i])) + (after.empty() ? "" : " ") + after + ")";
        }
    }
    return text;
}

// Every move of the tree is legal in the position it is made from.
void ExpectEveryTreeMoveLegal(const TGameTree& tree, TNode n, TccPosition& position)
{
    for (const TNode c : tree.Children(n)) {
        const int move = tree.Move(c);
        ASSERT_TRUE(position.IsLegalMove(SrcOf(move), DstOf(move))) << TccPosition::MoveToIccs(move);
        const unsigned captured = position.MakeMove(move);
        position.m_Side = 1 - position.m_Side;
        ExpectEveryTreeMoveLegal(tree, c, position);
        position.UnmakeMove(move, captured);
        position.m_Side = 1 - position.m_Side;
    }
}

struct TTreeCounts {
    size_t nodes = 0, variations = 0, comments = 0;
};

TTreeCounts CountTree(const TGameTree& tree)
{
    TTreeCounts counts;
    std::vector<TNode> stack {TGameTree::Root};
    while (!stack.empty()) {
        const TNode n = stack.back();
        stack.pop_back();
        ++counts.nodes;
        counts.variations += tree.IsVariation(n) ? 1 : 0;
        counts.comments += tree.Comment(n).empty() ? 0 : 1;
        for (const TNode c : tree.Children(n))
            stack.push_back(c);
    }
    return counts;
}

// What a game read with a tree must be: the same game as without one, the
// tree's main line its history and shown, every tree move legal.
TGameTree ReadWithTree(std::string_view bytes, TccPosition& game, TGameReadNote& note)
{
    TGameTree tree;
    TccPosition plain;
    TGameReadNote plainNote;
    const bool plainLoaded = LoadXqfBytes(plain, bytes, plainNote);
    EXPECT_EQ(LoadXqfBytes(game, bytes, note, &tree), plainLoaded);
    if (!plainLoaded)
        return tree;
    EXPECT_EQ(Moves(game), Moves(plain));
    EXPECT_EQ(game.GetFenAt(0), plain.GetFenAt(0));
    EXPECT_EQ(game.Index, plain.Index);
    EXPECT_EQ(note.Stop, plainNote.Stop);
    EXPECT_EQ(note.StoppedAt, plainNote.StoppedAt);
    EXPECT_EQ(note.MovesKept, plainNote.MovesKept);
    EXPECT_EQ(MainLineMoves(tree), Moves(game));
    EXPECT_EQ(tree.Line(), tree.MainLine());
    TccPosition start;
    start.LoadFen(game.GetFenAt(0));
    ExpectEveryTreeMoveLegal(tree, TGameTree::Root, start);
    return tree;
}

// Written and read again: the same tree, tags and start position.
void ExpectWrittenTreeReadsBack(const TccPosition& game, const TGameTree& tree)
{
    const std::string bytes = MakeXqfBytes(game, tree);
    EXPECT_EQ(bytes[2], 10) << "the plain version";
    EXPECT_TRUE(std::all_of(bytes.begin() + 3, bytes.begin() + 16, [](char c) { return c == 0; })) << "no keys";
    TccPosition again;
    TGameReadNote note;
    const TGameTree read = ReadWithTree(bytes, again, note);
    EXPECT_EQ(note.Stop, TGameReadNote::stNone);
    EXPECT_EQ(note.VariationsCut, 0);
    EXPECT_TRUE(read.SameTree(tree)) << TreeText(read) << "\n" << TreeText(tree);
    EXPECT_EQ(again.GetFenAt(0), game.GetFenAt(0));
    for (const auto field : {&TccGameTags::Event, &TccGameTags::Site, &TccGameTags::Date, &TccGameTags::Red,
             &TccGameTags::Black, &TccGameTags::Result})
        EXPECT_EQ(again.*field, game.*field);
}

TEST(XqfTree, SamplesGiveTheirWholeTreeAndWriteItBack)
{
    if (!std::filesystem::exists(SampleFolder()))
        GTEST_SKIP() << "no XQF samples at " << SampleFolder();
    struct Case {
        const char* file;
        size_t nodes, variations, comments; // comments: of the root and the moves
        const char* rootComment; // how it begins
    };
    const Case cases[] = {
        {"sample.xqf", 76, 0, 12, "　　象棋让九子原属茶余饭后的娱乐"},
        {"xqfexama.xqf", 111, 0, 11, "    1997年11月16日上午"},
        {"xqfexamb.xqf", 436, 19, 32, "    “七星”，可有三种解释"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TccPosition game;
        TGameReadNote note;
        const TGameTree tree = ReadWithTree(FileBytes(SampleFolder() / c.file), game, note);
        EXPECT_EQ(note.Stop, TGameReadNote::stNone);
        EXPECT_EQ(note.VariationsCut, 0);
        const TTreeCounts counts = CountTree(tree);
        EXPECT_EQ(counts.nodes, c.nodes);
        EXPECT_EQ(counts.variations, c.variations);
        EXPECT_EQ(counts.comments, c.comments);
        EXPECT_TRUE(GbkToUtf8(tree.Comment(TGameTree::Root)).starts_with(c.rootComment));
        ExpectWrittenTreeReadsBack(game, tree);
    }
}

// Black to move in a position of its own: a root comment, comments on moves
// and on variations, variations in variations.
TEST(XqfTree, AGameOfOurOwnWritesAndReadsBack)
{
    TccPosition game;
    game.LoadFen("2bakab2/9/2n1c1n2/p3p3p/9/9/P3P3P/2N1C1N2/9/2BAKAB2 b");
    game.Event = G("全国象棋个人赛");
    game.Site = G("杭州");
    game.Date = "2003.10.05";
    game.Red = G("胡荣华");
    game.Black = G("许银川");
    game.Result = "0-1";
    TGameTree tree;
    auto add = [&tree](TNode at, const char* move, const char* comment = "") {
        const TNode n = tree.AddChild(at, TccPosition::IccsToMove(move));
        tree.SetComment(n, G(comment));
        return n;
    };
    tree.SetComment(TGameTree::Root, G("黑方先走"));
    const TNode first = add(TGameTree::Root, "c7d5", "跃马");
    add(add(add(first, "c2d4"), "g7f5", "再跃马"), "g2f4");
    const TNode side = add(first, "a3a4", "挺边兵");
    add(add(side, "a6a5"), "i3i4");
    add(add(side, "i6i5", "变中之变"), "i3i4");
    const TNode other = add(TGameTree::Root, "g7f5", "另一路");
    add(other, "g2f4");
    add(add(other, "e2d2"), "e7d7");
    add(TGameTree::Root, "a6a5");
    ASSERT_EQ(TreeText(tree), "c7d5 (g7f5 g2f4 (e2d2 e7d7)) (a6a5) c2d4 (a3a4 a6a5 (i6i5 i3i4) i3i4) g7f5 g2f4");
    ExpectWrittenTreeReadsBack(game, tree);

    // A game that stops at its start: the tree is the root and its comment.
    TccPosition alone;
    TGameTree root;
    root.SetComment(TGameTree::Root, G("只有评注"));
    TccPosition read;
    TGameReadNote note;
    TGameTree readTree;
    EXPECT_FALSE(LoadXqfBytes(read, MakeXqfBytes(alone, root), note, &readTree)) << "a file without a move is no game";
}

TEST(XqfTree, TagsLongerThanTheirFieldsAreCutAtAWholeCharacter)
{
    struct Case {
        std::string red; // a field of 15 bytes after its length
        std::string kept;
    };
    const Case cases[] = {
        {"0123456789ABCDE", "0123456789ABCDE"}, {"0123456789ABCDEF", "0123456789ABCDE"},
        {G("胡荣华胡荣华胡荣华"), G("胡荣华胡荣华胡")}, // 18 bytes: the eighth character would be split
        {"a" + G("胡荣华胡荣华胡荣"), "a" + G("胡荣华胡荣华胡")}, // 17 bytes: 15 fit
    };
    for (const Case& c : cases) {
        TccPosition game;
        game.Red = c.red;
        game.Event = std::string(30, 'x') + G("胡荣华胡荣华胡荣华胡荣华胡荣华胡荣华"); // 66 bytes in a field of 63
        TGameTree tree;
        tree.AddChild(TGameTree::Root, TccPosition::IccsToMove("h2e2"));
        TccPosition read;
        TGameReadNote note;
        ASSERT_TRUE(LoadXqfBytes(read, MakeXqfBytes(game, tree), note));
        EXPECT_EQ(read.Red, c.kept);
        EXPECT_EQ(read.Event, std::string(30, 'x') + G("胡荣华胡荣华胡荣华胡荣华胡荣华胡")) << "16 characters fit";
    }
    for (const char* result : {"*", "1-0", "0-1", "1/2-1/2", "2-0"}) {
        TccPosition game;
        game.Result = result;
        TGameTree tree;
        tree.AddChild(TGameTree::Root, TccPosition::IccsToMove("h2e2"));
        TccPosition read;
        TGameReadNote note;
        ASSERT_TRUE(LoadXqfBytes(read, MakeXqfBytes(game, tree), note));
        EXPECT_EQ(read.Result, result == std::string("2-0") ? "*" : result);
    }
}

TEST(XqfTree, CommentsLoseTrailingZeroBytesOnly)
{
    for (const int version : {10, 0x12}) {
        for (const std::string& comment :
            {std::string("abc\0\0\0", 6), std::string("a\0b", 3), std::string("\0\0", 2), G("着法")}) {
            TXqfFixture f;
            f.Version = version;
            f.Keys = {3, 5, 7, 9};
            f.RootComment = comment;
            f.Records = {XqfRecord("h2e2", false, comment)};
            TccPosition game;
            TGameReadNote note;
            const TGameTree tree = ReadWithTree(f.Bytes(), game, note);
            const std::string kept = comment.substr(0, comment.find_last_not_of('\0') + 1);
            EXPECT_EQ(tree.Comment(TGameTree::Root), kept);
            EXPECT_EQ(tree.Comment(tree.FirstChild(TGameTree::Root)), kept);
        }
    }
}

// Records of a game whose second move has variations: h2e2, h9g7 and its
// reply h0g2, then what test puts in h9g7's place.
std::vector<TXqfFixtureRecord> WithVariations(std::vector<TXqfFixtureRecord> variations)
{
    std::vector<TXqfFixtureRecord> records
        = {XqfRecord("h2e2", true), XqfRecord("h9g7", true), XqfRecord("h0g2", false)};
    records[1].HasVariation = !variations.empty();
    records.insert(records.end(), variations.begin(), variations.end());
    return records;
}

TXqfFixtureRecord Variation(const char* iccs, bool hasReply, bool hasVariation)
{
    TXqfFixtureRecord r = XqfRecord(iccs, hasReply);
    r.HasVariation = hasVariation;
    return r;
}

TEST(XqfTree, AMoveThatCannotStandCutsItsVariationOnly)
{
    TXqfFixtureRecord offBoard = Variation("b9c7", true, true);
    offBoard.To = 95;
    struct Case {
        const char* what;
        std::vector<TXqfFixtureRecord> records;
        const char* tree;
        int cut;
        const char* stoppedAt;
        const char* gameStoppedAt; // the main line's own stop
    };
    const Case cases[] = {
        {"an illegal variation between two good ones",
            WithVariations({Variation("b9c7", true, true), Variation("b0c2", false, false),
                Variation("b9b5", true, true), Variation("b0a2", false, false), Variation("c9e7", false, false)}),
            "h2e2 h9g7 (b9c7 b0c2) (c9e7) h0g2", 1, "b9b5", ""},
        {"an illegal move inside a variation keeps the moves before it",
            WithVariations(
                {Variation("b9c7", true, false), Variation("b0b5", true, false), Variation("a9a8", false, false)}),
            "h2e2 h9g7 (b9c7) h0g2", 1, "b0b5", ""},
        {"a square off the board",
            WithVariations({offBoard, Variation("b0c2", false, false), Variation("c9e7", false, false)}),
            "h2e2 h9g7 (c9e7) h0g2", 1, "", ""},
        {"two cut, the first named",
            WithVariations(
                {Variation("b9b6", false, true), Variation("b9b5", false, true), Variation("c9e7", false, false)}),
            "h2e2 h9g7 (c9e7) h0g2", 2, "b9b6", ""},
        {"a variation of the move in the main line's place joins it",
            WithVariations({Variation("h9g7", true, false), Variation("b0c2", false, false)}), "h2e2 h9g7 h0g2 (b0c2)",
            0, "", ""},
        {"a main-line move that stops the game takes the moves in its place along",
            {XqfRecord("h2e2", true), Variation("h9h5", true, true), Variation("h0g2", false, false),
                Variation("b9c7", false, true), Variation("c9e7", false, false)},
            "h2e2", 2, "", "h9h5"},
    };
    for (const int version : {10, 0x12}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in version " + std::to_string(version));
            TXqfFixture f;
            f.Version = version;
            f.Keys = {0x21, 0x43, 0x65, 0x87};
            f.KeyOr = {0x0F, 0xF0, 0x3C, 0xC3};
            f.KeyMask = 0x77;
            f.Records = c.records;
            TccPosition game;
            TGameReadNote note;
            const TGameTree tree = ReadWithTree(f.Bytes(), game, note);
            EXPECT_EQ(TreeText(tree), c.tree);
            EXPECT_EQ(note.VariationsCut, c.cut);
            EXPECT_EQ(note.VariationStoppedAt, c.stoppedAt);
            EXPECT_EQ(note.StoppedAt, c.gameStoppedAt);
        }
    }
}

// Every node of cut is in whole after the same moves, with the same comment
// or, where the file broke off inside it, none.
void ExpectWithin(const TGameTree& cut, TNode a, const TGameTree& whole, TNode b)
{
    ASSERT_TRUE(cut.Comment(a).empty() || cut.Comment(a) == whole.Comment(b));
    for (const TNode c : cut.Children(a)) {
        const TNode d = whole.FindChild(b, cut.Move(c));
        ASSERT_NE(d, TGameTree::None) << TccPosition::MoveToIccs(cut.Move(c));
        ExpectWithin(cut, c, whole, d);
    }
}

// Every prefix of a file gives its tree up to where it breaks off; a tree
// that is not whole is told by the note (a note may also tell of a break that lost nothing,
// such as the length bytes of an empty comment).
void ExpectEveryPrefixGivesTheTreeBeforeTheBreak(const std::string& bytes)
{
    TccPosition game;
    TGameReadNote note;
    const TGameTree whole = ReadWithTree(bytes, game, note);
    ASSERT_EQ(note.VariationsCut, 0);
    size_t lastNodes = 0;
    for (size_t size = 0; size <= bytes.size(); ++size) {
        TGameTree cut;
        if (!LoadXqfBytes(game, std::string_view(bytes).substr(0, size), note, &cut))
            continue;
        ASSERT_EQ(MainLineMoves(cut), Moves(game)) << size;
        ExpectWithin(cut, TGameTree::Root, whole, TGameTree::Root);
        const size_t nodes = cut.NodeCount();
        ASSERT_GE(nodes, lastNodes) << size;
        lastNodes = nodes;
        const bool told = note.Stop != TGameReadNote::stNone || note.VariationsCut > 0;
        ASSERT_TRUE(told || cut.SameTree(whole)) << size;
    }
    EXPECT_EQ(lastNodes, whole.NodeCount());
}

TEST(XqfTree, EveryPrefixOfAFileGivesTheTreeBeforeTheBreak)
{
    for (const int version : {10, 0x12}) {
        SCOPED_TRACE(version);
        TXqfFixture f = KeyedGameWithVariation();
        f.Version = version;
        ExpectEveryPrefixGivesTheTreeBeforeTheBreak(f.Bytes());
    }
    if (!std::filesystem::exists(SampleFolder()))
        GTEST_SKIP() << "no XQF samples at " << SampleFolder();
    ExpectEveryPrefixGivesTheTreeBeforeTheBreak(FileBytes(SampleFolder() / "xqfexamb.xqf"));
}

TEST(XqfTree, ARefusedFileLeavesTheTreeAsItWas)
{
    TXqfFixture noMoves;
    noMoves.RootComment = G("只有评注");
    for (const std::string& bytes :
        {std::string("XQ"), noMoves.Bytes(), KeyedGameWithVariation().Bytes().substr(0, 0x404)}) {
        TGameTree tree;
        tree.SetComment(tree.AddChild(TGameTree::Root, TccPosition::IccsToMove("h2e2")), "kept");
        const TGameTree before = tree;
        TccPosition game = Bystander();
        TGameReadNote note;
        EXPECT_FALSE(LoadXqfBytes(game, bytes, note, &tree));
        EXPECT_TRUE(tree.SameTree(before));
        ExpectUntouched(game);
    }
}

// Writing files

std::vector<std::string> FolderEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(XqfWriter, AFileThatCannotBeWrittenThrowsAndLeavesNothing)
{
    TTempDir dir;
    std::filesystem::create_directory(dir.Path() / "folder");
    TccPosition game;
    const TGameTree tree = TreeOfHistory(PlayMoves(TccPosition::StartFen, {"h2e2", "h9g7"}));
    for (const std::string& path : {dir.File("missing/game.xqf"), dir.File("folder")}) {
        SCOPED_TRACE(path);
        try {
            WriteXqfFile(path, game, tree);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "File not open!");
        }
        EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string> {"folder"}));
        EXPECT_TRUE(FolderEntries(dir.Path() / "folder").empty());
    }
}

TEST(XqfWriter, WritingOverAFileReplacesItWhole)
{
    TTempDir dir;
    const std::string path = dir.File("game.xqf");
    const TccPosition longGame = PlayMoves(TccPosition::StartFen, {"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7"});
    TGameTree longTree = TreeOfHistory(longGame);
    longTree.SetComment(TGameTree::Root, std::string(500, 'x'));
    WriteXqfFile(path, longGame, longTree);

    const TccPosition shortGame = PlayMoves(TccPosition::StartFen, {"b2e2"});
    const TGameTree shortTree = TreeOfHistory(shortGame);
    WriteXqfFile(path, shortGame, shortTree);
    EXPECT_EQ(FileBytes(path), MakeXqfBytes(shortGame, shortTree));
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string> {"game.xqf"}));

    TccPosition read;
    TGameReadNote note;
    TGameTree readTree;
    ASSERT_TRUE(LoadXqfFile(read, path, note, &readTree));
    EXPECT_EQ(Moves(read), (std::vector<std::string> {"b2e2"}));
    EXPECT_TRUE(readTree.SameTree(shortTree));
}

} // namespace
