#include "TestPositions.h"

#include "rules/Gbk.h"
#include "rules/ccMoveGen.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w";

struct TextCase {
    const char* fen;
    const char* move;
    const char* text; // UTF-8
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.move << " in " << c.fen;
}

class ChineseText : public ::testing::TestWithParam<TextCase> { };

TEST_P(ChineseText, WritesAndReadsBack)
{
    const TextCase& c = GetParam();
    TccPosition pos;
    ASSERT_TRUE(pos.LoadFen(c.fen));
    const int move = MoveOf(c.move);
    const std::string gbk = pos.MoveToChinese(move);
    EXPECT_EQ(GbkToUtf8(gbk), c.text);
    EXPECT_EQ(gbk.size(), 8u);
    EXPECT_EQ(pos.m_MoveText, gbk);
    EXPECT_EQ(pos.CodeToMove(TccPosition::ChineseToCode(Utf8ToGbk(c.text))), move) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, ChineseText,
    ::testing::Values(TextCase {kStart, "h2e2", "炮二平五"}, TextCase {kStart, "h0g2", "马二进三"},
        TextCase {kStart, "a0a1", "车九进一"}, TextCase {kStart, "e3e4", "兵五进一"},
        TextCase {kStart, "c0e2", "相七进五"}, TextCase {kStart, "f0e1", "仕四进五"},
        TextCase {kStart, "e0e1", "帅五进一"}, TextCase {kStart, "h2h9", "炮二进七"},
        TextCase {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b", "b9c7", "马２进３"},
        TextCase {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b", "a9a8", "车１进１"},
        TextCase {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b", "c9e7", "象３进５"},
        TextCase {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b", "g9e7", "象７进５"},
        TextCase {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b", "h7e7", "炮８平５"},
        TextCase {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b", "e9e8", "将５进１"},
        // King sideways and back.
        TextCase {"3k5/9/9/9/9/9/9/9/4K4/9 w", "e1d1", "帅五平六"},
        TextCase {"3k5/9/9/9/9/9/9/9/4K4/9 w", "e1e0", "帅五退一"},
        TextCase {"9/3k5/9/9/9/9/9/9/9/4K4 b", "d8d9", "将４退１"},
        // Two red rooks on file 二: the one nearer black is the front one.
        TextCase {"3k5/9/9/7R1/9/9/9/7R1/9/4K4 w", "h6h7", "前车进一"},
        TextCase {"3k5/9/9/7R1/9/9/9/7R1/9/4K4 w", "h2f2", "后车平四"},
        // For black the front one is the one nearer red.
        TextCase {"4k4/9/9/1c7/9/9/1c7/9/9/3K5 b", "b3b2", "前炮进１"},
        TextCase {"4k4/9/9/1c7/9/9/1c7/9/9/3K5 b", "b6e6", "后炮平５"},
        // Twin knights on one file; the destination file is written.
        TextCase {"3k5/9/9/9/9/9/6N2/9/6N2/4K4 w", "g3f5", "前马进四"},
        TextCase {"3k5/9/9/9/9/9/6N2/9/6N2/4K4 w", "g1h3", "后马进二"},
        TextCase {"3k5/9/9/9/9/9/6N2/9/6N2/4K4 w", "g1i0", "后马退一"},
        // Three red pawns on one file and no other file with two.
        TextCase {"3k5/9/9/4P4/4P4/4P4/9/P8/9/4K4 w", "e6e7", "前兵进一"},
        TextCase {"3k5/9/9/4P4/4P4/4P4/9/P8/9/4K4 w", "e5d5", "中兵平六"},
        TextCase {"3k5/9/9/4P4/4P4/4P4/9/P8/9/4K4 w", "e4f4", "后兵平四"},
        // Red pawns doubled on files 五 and 三: numbered from red's right, front first.
        TextCase {"3k5/9/9/4P1P2/4P1P2/9/9/9/9/3K5 w", "g6g7", "一兵进一"},
        TextCase {"3k5/9/9/4P1P2/4P1P2/9/9/9/9/3K5 w", "g5h5", "二兵平二"},
        TextCase {"3k5/9/9/4P1P2/4P1P2/9/9/9/9/3K5 w", "e6e7", "三兵进一"},
        TextCase {"3k5/9/9/4P1P2/4P1P2/9/9/9/9/3K5 w", "e5d5", "四兵平六"},
        // Black pawns doubled on ５ and ３: black's right is file a.
        TextCase {"4k4/9/9/9/9/2p1p4/2p1p4/9/9/3K5 b", "c3c2", "一卒进１"},
        TextCase {"4k4/9/9/9/9/2p1p4/2p1p4/9/9/3K5 b", "c4b4", "二卒平２"},
        TextCase {"4k4/9/9/9/9/2p1p4/2p1p4/9/9/3K5 b", "e3e2", "三卒进１"},
        TextCase {"4k4/9/9/9/9/2p1p4/2p1p4/9/9/3K5 b", "e4f4", "四卒平６"},
        // Two pawns on one file, no other file with two.
        TextCase {"3k5/9/9/4P4/4P4/9/9/9/9/3K5 w", "e5f5", "后兵平四"},
        TextCase {"4k4/9/9/9/9/4p4/4p4/9/9/3K5 b", "e3e2", "前卒进１"},
        // Four pawns on one file take ordinals from the front.
        TextCase {"3k5/9/4P4/4P4/4P4/4P4/9/9/9/3K5 w", "e5d5", "三兵平六"},
        // A single pawn keeps its file even when another file holds two.
        TextCase {"3k5/9/9/4P4/4P4/8P/9/9/9/3K5 w", "i4i5", "兵一进一"},
        // Advisors and bishops on one file: their direction tells them apart, as in a game...
        TextCase {"3k5/9/9/9/9/9/9/3A5/9/3AK4 w", "d0e1", "仕六进五"},
        TextCase {"3k5/9/9/9/9/9/9/3A5/9/3AK4 w", "d2e1", "仕六退五"},
        TextCase {"3k5/9/9/9/9/2B6/9/9/9/2B1K4 w", "c0e2", "相七进五"}));

TEST(Notation, TwinAdvisorsAndBishopsOfASetUpPositionAreNamedFrontAndRear)
{
    // Only a set-up position lets two of them on one file make the same move:
    // the file alone would name both.
    for (const TextCase& c : {TextCase {"3k5/9/9/9/9/9/9/9/3A5/3AK4 w", "d1e2", "前仕进五"},
             TextCase {"3k5/9/9/9/9/9/9/9/3A5/3AK4 w", "d0e1", "后仕进五"},
             TextCase {"3k5/9/9/2B6/2B6/9/9/9/9/4K4 w", "c5e7", "后相进五"},
             TextCase {"3k5/9/9/2B6/2B6/9/9/9/9/4K4 w", "c6e8", "前相进五"}}) {
        TccPosition pos;
        ASSERT_TRUE(pos.LoadFen(c.fen));
        const int move = MoveOf(c.move);
        EXPECT_EQ(GbkToUtf8(pos.MoveToChinese(move)), c.text);
        int read = 0;
        EXPECT_EQ(pos.ReadMoveText(Utf8ToGbk(c.text), read), TccPosition::mrMove) << c.text;
        EXPECT_EQ(read, move) << c.text;
    }
}

TEST(Notation, AdvisorAndBishopCodesGiveFixedMoves)
{
    TccPosition pos;
    EXPECT_EQ(TccPosition::ChineseToCode(Utf8ToGbk("相七进五")), "B7+5");
    EXPECT_EQ(TccPosition::ChineseToCode(Utf8ToGbk("象７进５")), "B7+5");
    EXPECT_EQ(pos.CodeToMove("B7+5"), MoveOf("c0e2"));
    pos.m_Side = 1;
    EXPECT_EQ(pos.CodeToMove("B7+5"), MoveOf("g9e7"));
    EXPECT_EQ(pos.CodeToMove("A4+5"), MoveOf("d9e8"));
    // A code outside the table gives nothing, even where such a piece stands.
    EXPECT_EQ(pos.CodeToMove("A4+4"), 0);
    EXPECT_EQ(pos.CodeToMove("B3+3"), 0);
}

TEST(Notation, KnightSidewaysGivesAMoveThatIsNotLegal)
{
    TccPosition pos;
    const int move = pos.CodeToMove(TccPosition::ChineseToCode(Utf8ToGbk("马二平三")));
    ASSERT_NE(move, 0);
    EXPECT_FALSE(pos.IsLegalMove(SrcOf(move), DstOf(move)));
}

TEST(Notation, TextNamingItsOwnSquareGivesNoMove)
{
    TccPosition pos;
    EXPECT_EQ(pos.CodeToMove(TccPosition::ChineseToCode(Utf8ToGbk("车九平九"))), 0);
}

struct ReadCase {
    const char* text; // UTF-8, converted to GBK unless big5
    bool big5;
    const char* code;
    const char* move; // "0000" for none, from the start position, red to move
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.code << (c.big5 ? " big5" : " gbk");
}

class ChineseReading : public ::testing::TestWithParam<ReadCase> { };

TEST_P(ChineseReading, ReadsCodeAndMove)
{
    const ReadCase& c = GetParam();
    const std::string bytes = c.big5 ? Utf8ToBig5(c.text) : Utf8ToGbk(c.text);
    const std::string code = TccPosition::ChineseToCode(bytes);
    EXPECT_EQ(code, c.code) << c.text;
    TccPosition pos;
    EXPECT_EQ(TccPosition::MoveToIccs(pos.CodeToMove(code)), c.move) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, ChineseReading,
    ::testing::Values(ReadCase {"炮二平五", false, "C2.5", "h2e2"}, ReadCase {"砲二平五", false, "C2.5", "h2e2"},
        ReadCase {"砲二平五", true, "C2.5", "h2e2"}, // variants
        ReadCase {"包二平五", false, "C2.5", "h2e2"}, ReadCase {"包二平五", true, "C2.5", "h2e2"},
        ReadCase {"炮二平五", true, "C2.5", "h2e2"}, ReadCase {"傌二進三", false, "N2+3", "h0g2"},
        ReadCase {"傌二進三", true, "N2+3", "h0g2"}, ReadCase {"馬二進三", true, "N2+3", "h0g2"},
        ReadCase {"馬二進三", false, "N2+3", "h0g2"}, ReadCase {"車九進一", true, "R9+1", "a0a1"},
        ReadCase {"車九進一", false, "R9+1", "a0a1"}, ReadCase {"硨九进一", false, "R9+1", "a0a1"},
        ReadCase {"硨九進一", true, "R9+1", "a0a1"}, ReadCase {"帥五進一", true, "K5+1", "e0e1"},
        ReadCase {"帥五进一", false, "K5+1", "e0e1"}, ReadCase {"將五进一", false, "K5+1", "e0e1"},
        ReadCase {"兵５进１", false, "P5+1", "e3e4"}, ReadCase {"兵５進１", true, "P5+1", "e3e4"},
        ReadCase {"兵七退一", false, "P7-1", "c3c2"}, ReadCase {"相三進五", true, "B3+5", "g0e2"},
        ReadCase {"仕六進五", true, "A6+5", "d0e1"},
        ReadCase {"前炮平五", false, "C+.5", "0000"}, // no two cannons share a file
        ReadCase {"後炮平五", false, "C-.5", "0000"}, ReadCase {"    ", false, " : :", "0000"},
        ReadCase {"", false, " : :", "0000"}, ReadCase {"炮二平十", false, "C2.:", "0000"},
        ReadCase {"炮二走五", false, "C2 5", "0000"}));

TEST(Notation, TraditionalRearAndFrontWordsRead)
{
    TccPosition pos;
    ASSERT_TRUE(pos.LoadFen("3k5/9/9/7R1/9/9/9/7R1/9/4K4 w"));
    for (bool big5 : {false, true}) {
        auto bytes = [big5](const char* t) { return big5 ? Utf8ToBig5(t) : Utf8ToGbk(t); };
        EXPECT_EQ(pos.CodeToMove(TccPosition::ChineseToCode(bytes("後車進一"))), MoveOf("h2h3"));
        EXPECT_EQ(pos.CodeToMove(TccPosition::ChineseToCode(bytes("前車進一"))), MoveOf("h6h7"));
    }
    // 后 in Big5 and 後 in GBK are the rear word too.
    const std::string mixed = Utf8ToBig5("后") + Utf8ToGbk("车进一");
    ASSERT_EQ(mixed.size(), 8u);
    EXPECT_EQ(pos.CodeToMove(TccPosition::ChineseToCode(mixed)), MoveOf("h2h3"));
}

TEST(Notation, ApplySpellsALineOnScratchCopies)
{
    TccPosition pos;
    auto squares = pos.m_Squares;
    auto pieces = pos.m_Pieces;
    std::string line;
    for (const char* m : {"h2e2", "h9g7", "h0g2", "i9h9", "e2e6"})
        line += GbkToUtf8(pos.MoveToChinese(squares.data(), pieces.data(), MoveOf(m), true)) + " ";
    EXPECT_EQ(line, "炮二平五 马８进７ 马二进三 车９平８ 炮五进四 ");
    EXPECT_EQ(pos.GetFen(), TccPosition::StartFen) << "the position itself is untouched";
    EXPECT_EQ(squares[0x67], 26) << "the cannon stands on e6 of the scratch board";
    EXPECT_EQ(pieces[43 + 2], 0) << "the pawn it took is off the scratch piece list";
}

TEST(Notation, EmptySourceGivesEmptyText)
{
    TccPosition pos;
    EXPECT_EQ(pos.MoveToChinese(MoveOf("e4e5")), "");
    EXPECT_EQ(pos.MoveToChinese(0), "");
}

// Every legal move's text reads back as that move, in many positions.
TEST(Notation, EveryLegalMoveReadsBack)
{
    std::vector<std::string> fens = RandomGameFens(300, 5, 160);
    for (const std::string& fen : fens) {
        TccPosition pos;
        ASSERT_TRUE(pos.LoadFen(fen));
        for (int move : GenerateLegalMoves(pos)) {
            const std::string text = pos.MoveToChinese(move);
            ASSERT_EQ(text.size(), 8u) << fen;
            ASSERT_EQ(pos.CodeToMove(TccPosition::ChineseToCode(text)), move)
                << GbkToUtf8(text) << " " << TccPosition::MoveToIccs(move) << " in " << fen;
        }
    }
}

TEST(Notation, ReplayRebuildsTheHistoryFromTexts)
{
    TccPosition played = PlayMoves(kStart, {"h2e2", "h9g7", "h0g2", "i9h9", "e2e6", "b9c7", "g3g4"});
    TccPosition pos;
    // Traditional and Big5 forms come back in the standard GBK form.
    for (int i = 1; i <= played.LastIndex(); ++i) {
        THistoryMove e;
        e.ChineseText = played.m_MoveList[i].ChineseText;
        pos.m_MoveList.push_back(e);
    }
    pos.m_MoveList[3].ChineseText = Utf8ToBig5("馬二進三");
    pos.m_MoveList[5].ChineseText = Utf8ToGbk("炮五進四");
    pos.ReplayChinese();
    ASSERT_EQ(pos.LastIndex(), played.LastIndex());
    EXPECT_EQ(pos.Index, pos.LastIndex());
    for (int i = 0; i <= played.LastIndex(); ++i) {
        EXPECT_EQ(pos.m_MoveList[i].IccsText, played.m_MoveList[i].IccsText) << i;
        EXPECT_EQ(pos.m_MoveList[i].ChineseText, played.m_MoveList[i].ChineseText) << i;
        EXPECT_EQ(pos.m_MoveList[i].Captured, played.m_MoveList[i].Captured) << i;
        EXPECT_EQ(pos.m_MoveList[i].Side, played.m_MoveList[i].Side) << i;
        EXPECT_EQ(pos.GetFenAt(i), played.GetFenAt(i)) << i;
    }
    EXPECT_EQ(pos.GetFen(), played.GetFen());
    EXPECT_EQ(ConsistencyFault(pos), "");
}

TEST(Notation, ReplayKeepsAnUnreadableTextAsNoMove)
{
    TccPosition pos;
    for (const char* t : {"炮二平五", "马８平７", "马二进三"}) { // a knight never moves sideways
        THistoryMove e;
        e.ChineseText = Utf8ToGbk(t);
        pos.m_MoveList.push_back(e);
    }
    pos.ReplayChinese();
    EXPECT_EQ(pos.m_MoveList[2].SrcSq, 0);
    EXPECT_EQ(pos.m_MoveList[2].DstSq, 0);
    EXPECT_EQ(pos.m_MoveList[2].ChineseText, "");
    EXPECT_EQ(pos.m_MoveList[2].Side, 0) << "the side still alternates";
    EXPECT_EQ(pos.m_MoveList[3].IccsText, "h0g2");
    EXPECT_EQ(pos.m_Side, 1);
    EXPECT_EQ(ConsistencyFault(pos), "");
}

TEST(Notation, IccsText)
{
    EXPECT_EQ(TccPosition::MoveToIccs(0xAAA7), "h2e2");
    EXPECT_EQ(TccPosition::MoveToIccs(MakeMoveCode(0x33, 0xCB)), "a9i0");
    EXPECT_EQ(TccPosition::MoveToIccs(0), "0000");
}

} // namespace

namespace {

TEST(Notation, AdvisorCodeWithoutAnAdvisorOnItsSourceGivesNoMove)
{
    TccPosition pos;
    ASSERT_TRUE(pos.LoadFen("3k5/9/9/9/9/9/9/9/9/4K4 w"));
    EXPECT_EQ(pos.CodeToMove("A6+5"), 0);
    EXPECT_EQ(pos.CodeToMove("B7+5"), 0);
    // Replaying such a text leaves an entry without a move instead of moving nothing.
    THistoryMove e;
    e.ChineseText = Utf8ToGbk("仕六进五");
    pos.m_MoveList.push_back(e);
    pos.ReplayChinese();
    EXPECT_EQ(pos.m_MoveList[1].SrcSq, 0);
    EXPECT_EQ(pos.m_MoveList[1].IccsText, "0000");
    EXPECT_EQ(ConsistencyFault(pos), "");
}

} // namespace
