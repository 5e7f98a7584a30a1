#include "TestPositions.h"

#include "keytable/KeyTableGenerator.h"
#include "rules/ccKeys.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(KeyTable, HoldsTheFixedValuesAtTheirPlaces)
{
    EXPECT_EQ(KeySideValue(), 0xA0CE2AF90C452F58ULL);
    EXPECT_EQ(KeyTableValue(0, 0xC7), 0x2D67375E4CCD7677ULL);
    EXPECT_EQ(KeyTableValue(7, 0x37), 0xD081C17C4335E389ULL);
    EXPECT_EQ(KeyTableValue(6, 0x97), 0xFAF9B526A2E49055ULL);
    EXPECT_EQ(KeyTableValue(0, 0), 0x7130B4BD8F138026ULL);
    EXPECT_EQ(KeyTableValue(1, 0), 0xABD7437EC956585BULL);
}

TEST(KeyTable, EveryValueIsNonZeroAndMatchesTheGenerator)
{
    const TKeyTableData generated = GenerateKeyTable();
    for (int row = 0; row < 14; ++row)
        for (int sq = 0; sq < 256; ++sq) {
            ASSERT_NE(KeyTableValue(row, sq), 0u) << row << " " << sq;
            ASSERT_EQ(KeyTableValue(row, sq), generated.Rows[row][sq]) << row << " " << sq;
        }
    EXPECT_EQ(KeySideValue(), generated.Side);
}

TEST(Keys, StartPositionIsItsOwnMirror)
{
    TccPosition pos;
    const TBookKeys red = GetBookKeys(pos.m_Pieces.data(), 0);
    EXPECT_EQ(red.Key, red.MirrorKey);
    const TBookKeys black = GetBookKeys(pos.m_Pieces.data(), 1);
    EXPECT_EQ(black.Key, black.MirrorKey);
    EXPECT_EQ(red.Key ^ black.Key, KeySideValue());
}

TEST(Keys, KingsOnlyIsTheXorOfTheirValues)
{
    TccPosition pos;
    ASSERT_TRUE(pos.LoadFen("4k4/9/9/9/9/9/9/9/9/4K4 b"));
    EXPECT_EQ(GetBookKeys(pos.m_Pieces.data(), 1).Key, 0x2D67375E4CCD7677ULL ^ 0xD081C17C4335E389ULL);
    EXPECT_EQ(
        GetBookKeys(pos.m_Pieces.data(), 0).Key, 0x2D67375E4CCD7677ULL ^ 0xD081C17C4335E389ULL ^ 0xA0CE2AF90C452F58ULL);
}

TEST(Keys, NumberingWithinAKindDoesNotMatter)
{
    // The same two rooks, read in the other order, get swapped numbers.
    TccPosition a, b;
    ASSERT_TRUE(a.LoadFen("3k5/9/9/9/9/9/9/9/R7R/4K4 w"));
    ASSERT_TRUE(b.LoadFen("3k5/9/9/9/9/9/9/9/R7R/4K4 w"));
    std::swap(b.m_Pieces[23], b.m_Pieces[24]);
    EXPECT_EQ(GetBookKeys(a.m_Pieces.data(), 0).Key, GetBookKeys(b.m_Pieces.data(), 0).Key);
}

std::string MirrorFen(const std::string& fen)
{
    std::string board = fen.substr(0, fen.find(' '));
    std::string out, rank;
    auto flush = [&]() {
        std::reverse(rank.begin(), rank.end());
        out += rank;
        rank.clear();
    };
    for (char c : board) {
        if (c == '/') {
            flush();
            out += '/';
        } else {
            rank += c;
        }
    }
    flush();
    return out + fen.substr(fen.find(' '));
}

TEST(Keys, MirrorImagesSwapTheirKeys)
{
    for (const std::string& fen : RandomGameFens(100, 21)) {
        TccPosition pos, mirrored;
        ASSERT_TRUE(pos.LoadFen(fen));
        ASSERT_TRUE(mirrored.LoadFen(MirrorFen(fen)));
        const TBookKeys k = GetBookKeys(pos.m_Pieces.data(), pos.m_Side);
        const TBookKeys m = GetBookKeys(mirrored.m_Pieces.data(), mirrored.m_Side);
        EXPECT_EQ(k.Key, m.MirrorKey) << fen;
        EXPECT_EQ(k.MirrorKey, m.Key) << fen;
    }
}

TEST(Keys, DifferentPositionsGetDifferentKeys)
{
    std::vector<uint64_t> keys;
    for (const std::string& fen : RandomGameFens(300, 4)) {
        TccPosition pos;
        ASSERT_TRUE(pos.LoadFen(fen));
        keys.push_back(GetBookKeys(pos.m_Pieces.data(), pos.m_Side).Key);
    }
    std::sort(keys.begin(), keys.end());
    const auto distinct = std::unique(keys.begin(), keys.end()) - keys.begin();
    EXPECT_GT(distinct, 290); // random games from one start repeat a few positions
}

TEST(Keys, MirrorMove)
{
    EXPECT_EQ(MirrorMove(0xAAA7), 0xA4A7); // h2e2 becomes b2e2
    EXPECT_EQ(MirrorMove(MirrorMove(0xAAA7)), 0xAAA7);
    EXPECT_EQ(MirrorMove(MakeMoveCode(0xC3, 0x3B)), MakeMoveCode(0xCB, 0x33));
    EXPECT_EQ(MirrorMove(0), 0);
}

TEST(Keys, KeyTextIsSixteenUpperCaseDigits)
{
    EXPECT_EQ(KeyText(0x628D04D7C9C144AEULL), "628D04D7C9C144AE");
    EXPECT_EQ(KeyText(0xABCULL), "0000000000000ABC");
}

} // namespace
