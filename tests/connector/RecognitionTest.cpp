/*
 * Checks the path from pixels to a board position: patches are hashed into signatures, signatures
 * matched to piece codes, and a full set of 90 codes turned into placement text, orientation, side
 * to move or a detected move. Tests of the later steps skip the pixels and build readings straight
 * from placement strings. The sampling and calibration tests paint a fake board into a fake
 * window, then read it back. Cells are numbered row by row from the top left as shown, nine to a
 * row, so row 7, column 4 is cell 67.
 */
#include "connector/Recognition.h"

#include "FakeScreen.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Count() must run after the copy, since the tallies are taken from the codes; judging
// plausibility on stale tallies would make the result meaningless.
TReading ReadingOf(const std::string& placement, bool reversed = false)
{
    TReading r;
    const auto codes = CodesFromPlacement(placement, reversed);
    std::copy(codes.begin(), codes.end(), r.Codes.begin());
    r.Count();
    return r;
}

TEST(Recognition, Crc32IsTheStandardOne)
{
    const char* text = "123456789";
    // 0xCBF43926 is the published check value of CRC-32 for these nine digits; the length of 9
    // leaves out the terminating zero.
    EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>(text), 9), 0xCBF43926u);
}

TEST(Recognition, MatchingTakesTheLowestEqualCode)
{
    TSignatureTable table {};
    // Code 0 stands for no match, so filling starts at 1: code 3 gets 503 and code 14 gets 514.
    for (int code = 1; code < PieceCodeCount; ++code)
        table[static_cast<size_t>(code)] = 500u + static_cast<uint32_t>(code);
    // Codes 3 and 9 now share 503, and the lookup has to settle on 3.
    table[9] = table[3];
    EXPECT_EQ(MatchSignature(503, table), 3);
    EXPECT_EQ(MatchSignature(514, table), 14);
    EXPECT_EQ(MatchSignature(12345, table), 0);
}

TEST(Recognition, PlausibleCounts)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {InitialPlacement, true},
        {"4k4/9/9/9/9/9/9/9/9/4K4", true},
        {"4k4/9/9/9/9/9/9/9/9/3KK4", false}, // two red kings
        {"9/9/9/9/9/9/9/9/9/4K4", false}, // no black king
        {"4k4/9/9/9/9/9/9/9/9/RR2K3R", false}, // three red rooks
        {"4k4/9/9/9/9/9/PPPPPP3/9/9/4K4", false}, // six red pawns
        {"4k4/ppppp4/9/9/9/9/PPPPP4/9/9/4K4", true}, // five of each
        {"3kk4/9/9/9/9/9/9/9/9/4K4", false},
    };
    for (const auto& [placement, plausible] : cases)
        EXPECT_EQ(PlausibleCounts(ReadingOf(placement)), plausible) << placement;
}

TEST(Recognition, TheRedKingsHalfGivesTheOrientation)
{
    EXPECT_EQ(ReadingOrientation(ReadingOf(InitialPlacement)), 0); // king on cell 85
    EXPECT_EQ(ReadingOrientation(ReadingOf(InitialPlacement, true)), 1); // king on cell 4
    EXPECT_EQ(ReadingOrientation(ReadingOf("4k4/9/9/9/9/K8/9/9/9/9")), 1); // cell 45 counts as the upper half
    EXPECT_EQ(ReadingOrientation(ReadingOf("4k4/9/9/9/9/1K7/9/9/9/9")), 0); // cell 46
}

TEST(Recognition, PlacementTextOfAReading)
{
    // The text ends in a space, as a FEN placement field does before the side to move.
    EXPECT_EQ(ReadingToPlacement(ReadingOf(InitialPlacement)), std::string(InitialPlacement) + " ");
    EXPECT_EQ(ReadingToPlacement(ReadingOf("3k5/9/9/9/9/9/9/9/9/5K3")), "3k5/9/9/9/9/9/9/9/9/5K3 ");
}

TEST(Recognition, SideGuess)
{
    // These strings carry the same trailing space that ReadingToPlacement puts out, because
    // GuessSide is given text in that form.
    const std::string initial = std::string(InitialPlacement) + " ";
    const std::string redMoved = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR ";
    const std::string blackMoved = "rnbakabnr/9/1c2c4/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR ";
    const std::string neither = "rnbakabnr/9/1c2c4/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR ";
    struct TCase {
        std::string Placement;
        int SideAtStart, Reversed;
        char Side;
    };
    // The rows fix an order of precedence. The start position gives 'w' even with SideAtStart 1;
    // next, one untouched half means the other side has just moved; then SideAtStart 0 gives 'w'
    // and 1 gives 'b'; only at -1 does the orientation decide.
    const std::vector<TCase> cases = {
        {initial, 1, 1, 'w'},
        {blackMoved, -1, 0, 'w'}, // red's half as at the start
        {redMoved, -1, 0, 'b'}, // black's half as at the start
        {neither, -1, 1, 'b'}, // the side at the bottom moves
        {neither, -1, 0, 'w'},
        {neither, 0, 1, 'w'},
        {neither, 1, 0, 'b'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GuessSide(c.Placement, c.SideAtStart, c.Reversed), c.Side) << c.Placement << c.SideAtStart;
}

TEST(Recognition, DiffFindsOneQuietMoveOrCapture)
{
    // Each case is compared with this one start reading, so a case describes the whole difference
    // between two scans, not a step in a sequence.
    const TReading start = ReadingOf(InitialPlacement);
    struct TCase {
        std::string After;
        bool Found;
        int From, To;
    };
    const std::vector<TCase> cases = {
        // h2e2: cell 70 to cell 67
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR", true, 70, 67},
        // black's b7 cannon takes b0's knight: cell 19 to cell 82
        {"rnbakabnr/9/7c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RcBAKABNR", true, 19, 82},
        // a piece vanished, nothing else changed
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/R1BAKABNR", false, 0, 0},
        // two pieces moved
        {"rnbakabnr/9/1c2c4/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR", false, 0, 0},
        // a piece appeared
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/4P4/P1P1P1P1P/1C5C1/9/RNBAKABNR", false, 0, 0},
        // two pieces swapped places
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABRN", false, 0, 0},
        // a knight "takes" its own cannon: the readings allow it, legality is judged later
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5N1/9/RNBAKAB1R", true, 88, 70},
        // nothing changed
        {InitialPlacement, false, 0, 0},
    };
    for (const auto& c : cases) {
        int from = -1, to = -1;
        EXPECT_EQ(DiffReadings(start, ReadingOf(c.After), from, to), c.Found) << c.After;
        // From and To are checked only for a found move; the zeros in the other rows are
        // placeholders.
        if (c.Found) {
            EXPECT_EQ(from, c.From) << c.After;
            EXPECT_EQ(to, c.To) << c.After;
        }
    }
}

TEST(Recognition, ASignatureIsTheCrcOfThePatchAsABmpFile)
{
    // A 16 x 16 patch whose pixels all differ, built into a BMP file by hand.
    TPixelImage image;
    image.Width = 20;
    image.Height = 18;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            image.Pixels.push_back(static_cast<uint32_t>(x * 0x010305 + y * 0x070100 + 0x123456) & 0xffffff);
    // 54 bytes of headers plus 16 x 16 pixels of 4 bytes, 1078 in all, which the header's size
    // field holds as 0x0436.
    std::vector<uint8_t> bmp(54 + 1024, 0);
    const uint8_t header[54] = {'B', 'M', 0x36, 0x04, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0,
        0, 1, 0, 32, 0, 0, 0, 0, 0, 0, 4, 0, 0};
    std::memcpy(bmp.data(), header, sizeof header);
    for (int row = 0; row < 16; ++row) // the bottom row first
        for (int x = 0; x < 16; ++x) {
            // A BMP with positive height stores its rows bottom up: row 0 takes y = 17 of the
            // image and row 15 takes y = 2.
            const uint32_t p = image.At(3 + x, 2 + 15 - row);
            uint8_t* out = &bmp[54 + static_cast<size_t>(row) * 64 + static_cast<size_t>(x) * 4];
            // Bytes go blue, green, red; the fourth keeps the zero from the vector's fill, and it
            // counts towards the checksum too.
            out[0] = p & 0xff;
            out[1] = (p >> 8) & 0xff;
            out[2] = (p >> 16) & 0xff;
        }
    TBoardSampler sampler;
    EXPECT_EQ(sampler.PatchSignature(image, 3, 2, 16), Crc32(bmp.data(), bmp.size()));
    // A patch of side 8 is brought to 16 by repeating each pixel.
    TPixelImage big;
    big.Width = big.Height = 16;
    // Halving the index doubles each pixel: x = 0 and 1 both take column 3, and x = 15 takes
    // column 10.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            big.Pixels.push_back(image.At(3 + x / 2, 2 + y / 2));
    EXPECT_EQ(sampler.PatchSignature(image, 3, 2, 8), sampler.PatchSignature(big, 0, 0, 16));
}

TEST(Recognition, TheSameBoardReadsTheSameOnEveryScan)
{
    TFakeScreen screen;
    TFakeBoard board;
    const TWindowId w = screen.Add(0, {0, 0, board.Width(), board.Height()}, "board");
    board.Paint(screen, w, CodesFromPlacement(InitialPlacement));
    TConnConfig c;
    c.x = c.y = board.Origin;
    // square_width is one less than the distance between cell centres, so the step from cell to
    // cell is square_width + 1.
    c.square_width = board.Pitch - 1;
    c.mask_radius = 8;
    TBoardSampler sampler;
    TBoardSignatures first {}, second {};
    ASSERT_TRUE(sampler.SampleBoard(screen, w, c, first));
    ASSERT_TRUE(sampler.SampleBoard(screen, w, c, second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first[0], first[8]) << "both black rooks";
    EXPECT_EQ(first[81], first[89]) << "both red rooks";
    EXPECT_NE(first[0], first[81]);
    // Cell 40 is row 4, column 4, which is empty at the start.
    EXPECT_NE(first[40], first[0]) << "an empty cell is no rook";
    // A scheme whose cells reach outside the window gives no reading.
    c.x = 5;
    EXPECT_FALSE(sampler.SampleBoard(screen, w, c, first));
    // The origin is put back so that only the step is wrong: at 61 pixels the last column lies 488
    // to the right of the first.
    c.x = board.Origin;
    c.square_width = 60;
    EXPECT_FALSE(sampler.SampleBoard(screen, w, c, first));
}

// Pitch comes first here, while TFakeBoard takes the origin first; the test swaps them when it
// builds the board.
struct TCalibrationCase {
    int Pitch;
    int Origin;
};

class CalibrationTest : public ::testing::TestWithParam<TCalibrationCase> { };

TEST_P(CalibrationTest, FindsThePitchAndTheFourteenSignatures)
{
    TFakeScreen screen;
    TFakeBoard board {GetParam().Origin, GetParam().Pitch};
    const TWindowId top = screen.Add(0, {200, 100, board.Width() + 40, board.Height() + 80}, "对局 - 空闲");
    // Window positions are in screen coordinates, so the board sits 10 right of and 50 below its
    // parent's corner. formx and formy are expected to include that offset, while x stays relative
    // to the board window.
    const TWindowId w = screen.Add(top, {210, 150, board.Width(), board.Height()}, "");
    board.Paint(screen, w, CodesFromPlacement(InitialPlacement));
    TConnConfig c;
    // Set beforehand because calibration works with the caller's radius and must leave it as it
    // was.
    c.mask_radius = 6;
    std::array<int, 90> codes {};
    ASSERT_TRUE(Calibrate(screen, w, {board.Origin, board.Origin}, c, &codes));
    EXPECT_EQ(c.square_width, board.Pitch - 1);
    EXPECT_EQ(c.x, board.Origin);
    EXPECT_EQ(c.formx, board.Origin + 10);
    EXPECT_EQ(c.formy, board.Origin + 50);
    EXPECT_EQ(c.mask_radius, 6);
    EXPECT_EQ(codes, CodesFromPlacement(InitialPlacement));
    // Signatures have to differ pairwise, since a lookup of a shared one would always yield the
    // lower code.
    for (int code = 1; code < PieceCodeCount; ++code)
        for (int other = code + 1; other < PieceCodeCount; ++other)
            EXPECT_NE(c.Signature(code), c.Signature(other));
}

INSTANTIATE_TEST_SUITE_P(Pitches, CalibrationTest,
    ::testing::Values(TCalibrationCase {17, 10}, TCalibrationCase {29, 20}, TCalibrationCase {40, 30}));

TEST(Recognition, CalibrationNeedsTheSecondRook)
{
    TFakeScreen screen;
    TFakeBoard board;
    const TWindowId w = screen.Add(0, {0, 0, board.Width(), board.Height()}, "board");
    // The top-right rook, cell 8, is missing, so the rook pointed at has no twin along its row to
    // give the pitch.
    board.Paint(screen, w, CodesFromPlacement("rnbakabn1/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR"));
    TConnConfig c;
    // A value other than the default lets the comparison below notice a scheme that was reset as
    // well as one partly filled in.
    c.proj_name = "kept";
    const TConnConfig before = c;
    std::array<int, 90> codes {};
    EXPECT_FALSE(Calibrate(screen, w, {board.Origin, board.Origin}, c, &codes));
    EXPECT_EQ(c, before);
    // A point too near the right edge cannot hold a board.
    board.Paint(screen, w, CodesFromPlacement(InitialPlacement));
    EXPECT_FALSE(Calibrate(screen, w, {board.Width() - 100, board.Origin}, c, &codes));
    // The same point now succeeds with the rook back, which shows that the first refusal came from
    // the missing piece. It also fills in c, so the check against the earlier copy has to come
    // before it.
    EXPECT_TRUE(Calibrate(screen, w, {board.Origin, board.Origin}, c, &codes));
    // 0x999 is no window added to this screen, so there is nothing to capture.
    EXPECT_FALSE(Calibrate(screen, 0x999, {board.Origin, board.Origin}, c, &codes));
}

} // namespace
