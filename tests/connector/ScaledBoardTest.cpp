// Boards at any pitch: calibration finds the grid in real numbers and proves
// itself by reading the board back, pieces are told by their pictures on
// every fraction of a pixel, a cell that cannot be told is reported rather
// than guessed, and a board at whole pixels reads exactly as by signatures.
#include "connector/CellPicture.h"
#include "connector/ConnConfig.h"
#include "connector/Connector.h"
#include "connector/Recognition.h"
#include "rules/ccPosition.h"
#include "rules/ccSquares.h"

#include "FakeScreen.h"
#include "FakeTimers.h"
#include "SmoothBoard.h"
#include "TestPositions.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::array<int, 90> Initial(bool turned = false)
{
    return CodesFromPlacement(InitialPlacement, turned);
}

std::string Placement(const TccPosition& p)
{
    const std::string fen = p.GetFen();
    return fen.substr(0, fen.find(' '));
}

struct TScaled {
    double Pitch;
    double Origin; // of the top-left cell's centre, in both directions
};

class ScaledBoard : public ::testing::TestWithParam<TScaled> {
protected:
    TFakeScreen Screen;
    TSmoothBoard Board;
    TWindowId Top = 0, Window = 0;
    std::array<int, 90> Shown {};

    void SetUp() override
    {
        Board.Pitch = GetParam().Pitch;
        Board.X = Board.Y = GetParam().Origin;
        Top = Screen.Add(0, {50, 20, Board.Width() + 40, Board.Height() + 80}, "Web Xiangqi - 空闲");
        Window = Screen.Add(Top, {60, 80, Board.Width(), Board.Height()}, "");
        Show(Initial());
    }
    void Show(const std::array<int, 90>& codes)
    {
        Board.Paint(Screen, Window, codes);
        Shown = codes;
    }
    void Change(const std::array<int, 90>& codes)
    {
        Board.Repaint(Screen, Window, Shown, codes);
        Shown = codes;
    }
    // The point a user rests on the top-left piece: a little off its centre.
    TScreenPoint OnTopLeft() const { return {static_cast<int>(Board.X + 2), static_cast<int>(Board.Y - 1)}; }
};

TEST_P(ScaledBoard, CalibrationFindsTheGridAndReadsTheStartEitherWayUp)
{
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "black at the bottom" : "red at the bottom");
        Show(Initial(turned));
        TConnConfig scheme;
        TCalibrationReport report;
        ASSERT_TRUE(Calibrate(Screen, Window, OnTopLeft(), scheme, report)) << report.Describe();
        EXPECT_NEAR(scheme.pitch_x, Board.Pitch, 0.05);
        EXPECT_NEAR(scheme.pitch_y, Board.Pitch, 0.05);
        EXPECT_NEAR(scheme.origin_x, Board.X, 0.15);
        EXPECT_NEAR(scheme.origin_y, Board.Y, 0.15);
        EXPECT_EQ(report.BlackAtBottom, turned);
        EXPECT_EQ(report.PiecesFound, 32);
        EXPECT_EQ(report.Codes, Initial(turned));
        // Clicks land on the cells' centres, not a pixel a step off.
        EXPECT_EQ(scheme.ClickX(8), static_cast<int>(std::lround(Board.X + 8 * Board.Pitch)));
        EXPECT_EQ(scheme.ClickY(9), static_cast<int>(std::lround(Board.Y + 9 * Board.Pitch)));

        TBoardReader reader;
        reader.SetScheme(scheme);
        TReading reading;
        ASSERT_TRUE(reader.Read(Screen, Window, reading));
        EXPECT_TRUE(PlausibleCounts(reading)) << ImplausibleReason(reading);
        EXPECT_EQ(reading.Unsure, 0);
        EXPECT_EQ(ReadingOrientation(reading), turned ? 1 : 0);
    }
}

// A game whose pieces land on every cell, read scan by scan by the link.
TEST_P(ScaledBoard, TheLinkFollowsAGame)
{
    TConnConfig scheme;
    TCalibrationReport report;
    ASSERT_TRUE(Calibrate(Screen, Window, OnTopLeft(), scheme, report)) << report.Describe();
    scheme.proj_name = "web";
    scheme.title = "Web Xiangqi";
    TFakeTimers timers;
    TConnector link(Screen, timers);
    link.SetConfig(&scheme);
    std::vector<std::string> seen;
    link.OnMove = [&](TConnector*, int from, int to, int) { seen.push_back(TccPosition::MoveToIccs(from * 256 + to)); };
    link.StartLink(Top, 0);
    ASSERT_TRUE(link.Synced()) << ImplausibleReason(link.CurReading());

    std::mt19937 rng(static_cast<unsigned>(Board.Pitch * 100));
    const TccPosition game = RandomGame(rng, 40);
    TccPosition p;
    p.LoadFen(TccPosition::StartFen);
    std::vector<std::string> played;
    for (const std::string& move : Moves(game)) {
        p.MakeMove(TccPosition::IccsToMove(move));
        played.push_back(move);
        Change(CodesFromPlacement(Placement(p)));
        timers.Advance(TConnector::DefaultScanInterval + TConnector::ConfirmDelay);
        ASSERT_EQ(seen, played) << "after " << move << ": " << ImplausibleReason(link.CurReading());
    }
    EXPECT_EQ(Placement(link.LinkPosition()), Placement(game));
}

// Covered by something else, or drawn by half: the cell is reported, and
// the board gives no reading until it shows whole again.
TEST_P(ScaledBoard, ACoveredOrHalfDrawnCellIsReportedNotGuessed)
{
    TConnConfig scheme;
    TCalibrationReport report;
    ASSERT_TRUE(Calibrate(Screen, Window, OnTopLeft(), scheme, report)) << report.Describe();
    TBoardReader reader;
    reader.SetScheme(scheme);
    TReading reading;
    const int h2 = 9 * 7 + 7;
    const int left = static_cast<int>(Board.X + 7 * Board.Pitch - 0.45 * Board.Pitch);
    const int top = static_cast<int>(Board.Y + 7 * Board.Pitch - 0.45 * Board.Pitch);
    const int side = static_cast<int>(0.9 * Board.Pitch);
    struct {
        const char* Name;
        uint32_t Colour; // of a window over the cell; 0: the piece half drawn
    } cases[] = {{"a black window", 0x00000000}, {"a white window", 0x00ffffff}, {"a grey window", 0x00808080},
        {"half drawn", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Show(Initial());
        if (c.Colour != 0 || std::string(c.Name) != "half drawn") {
            Screen.Fill(Window, {left, top, side, side}, c.Colour);
        } else {
            auto drawn = TSmoothBoard::Whole();
            drawn[static_cast<size_t>(h2)] = 0.5;
            Board.Paint(Screen, Window, Initial(), drawn);
        }
        ASSERT_TRUE(reader.Read(Screen, Window, reading));
        EXPECT_EQ(reading.Codes[static_cast<size_t>(h2)], UnsureCode);
        EXPECT_EQ(reading.Unsure, 1);
        EXPECT_FALSE(PlausibleCounts(reading));
        EXPECT_EQ(ImplausibleReason(reading), "1 cell not clear (h2)");
        const TCellVerdict& v = reader.Verdicts()[static_cast<size_t>(h2)];
        EXPECT_EQ(v.Code, UnsureCode);
    }
    Show(Initial());
    ASSERT_TRUE(reader.Read(Screen, Window, reading));
    EXPECT_TRUE(PlausibleCounts(reading));
}

// What the scheme dialog and the command line are told when calibration fails.
TEST_P(ScaledBoard, CalibrationRefusesAndSaysWhatItSaw)
{
    const int c2 = 9 * 7 + 4, h2 = 9 * 7 + 7, b2 = 9 * 7 + 1;
    struct TCase {
        const char* Name;
        std::string Placement;
        bool AdvisorLikeBishop;
        double PointX; // in pitches from the top-left centre
        TCalibrationFault Fault;
        std::vector<std::pair<int, int>> Clashes;
        std::vector<int> Misread;
    };
    const TCase cases[] = {
        {"between two pieces", InitialPlacement, false, 0.5, TCalibrationFault::NoSecondRook, {}, {}},
        {"a board not at the start", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR", false, 0,
            TCalibrationFault::NotInitialPosition, {}, {c2, h2}},
        {"the cannon's cell empty", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/7C1/9/RNBAKABNR", false, 0,
            TCalibrationFault::KindsAlike, {{6, 0}}, {}},
        {"two kinds alike", InitialPlacement, true, 0, TCalibrationFault::KindsAlike, {{2, 3}, {9, 10}}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Board.Marks[1] = c.AdvisorLikeBishop ? Board.Marks[2] : TSmoothBoard().Marks[1];
        Show(CodesFromPlacement(c.Placement));
        TConnConfig scheme;
        scheme.proj_name = "kept";
        const TConnConfig before = scheme;
        TCalibrationReport report;
        const TScreenPoint point {
            static_cast<int>(std::lround(Board.X + c.PointX * Board.Pitch)), static_cast<int>(std::lround(Board.Y))};
        EXPECT_FALSE(Calibrate(Screen, Window, point, scheme, report));
        EXPECT_EQ(scheme, before) << "nothing saved";
        const std::string said = report.Describe();
        if (c.Fault == TCalibrationFault::NoSecondRook && report.Fault != c.Fault) {
            // A twin found between two other pieces: the grid is not a board's.
            EXPECT_TRUE(
                report.Fault == TCalibrationFault::KindsAlike || report.Fault == TCalibrationFault::NotInitialPosition)
                << said;
            EXPECT_GT(report.PitchX, 0) << said;
            EXPECT_NE(said.find("pitch"), std::string::npos) << said;
            continue;
        }
        EXPECT_EQ(report.Fault, c.Fault) << said;
        if (c.Fault == TCalibrationFault::NoSecondRook)
            continue;
        EXPECT_NEAR(report.PitchX, Board.Pitch, 0.05) << said;
        for (const auto& clash : c.Clashes)
            EXPECT_NE(std::find(report.Clashes.begin(), report.Clashes.end(), clash), report.Clashes.end())
                << clash.first << "/" << clash.second << ": " << said;
        if (!c.Misread.empty()) {
            EXPECT_EQ(report.Misread, c.Misread) << said;
            EXPECT_EQ(report.PiecesFound, 32) << said;
            EXPECT_NE(said.find("not as at the start: e2 h2"), std::string::npos) << said;
        }
    }
}

std::string PitchName(const ::testing::TestParamInfo<TScaled>& info)
{
    return "Pitch" + std::to_string(static_cast<int>(info.param.Pitch * 100));
}

// Whole pixels (40), a browser at 125 % (62.5), 150 % (75) and 200 % (100)
// of a 50-pixel board, and two pitches of no round fraction.
INSTANTIATE_TEST_SUITE_P(Pitches, ScaledBoard,
    ::testing::Values(TScaled {40, 30}, TScaled {62.5, 40.25}, TScaled {75, 50.5}, TScaled {100, 61},
        TScaled {45.3, 33.7}, TScaled {28.6, 22.4}),
    PitchName);

// On a board at whole pixels the exact signatures read every cell, as a
// scheme without pictures reads it: the same codes, scan after scan.
TEST(WholePixelBoard, ReadsExactlyAsTheSignaturesAlone)
{
    TFakeScreen screen;
    TFakeBoard board {30, 40};
    const TWindowId top = screen.Add(0, {0, 0, board.Width() + 20, board.Height() + 60}, "XQ - 空闲");
    const TWindowId window = screen.Add(top, {10, 40, board.Width(), board.Height()}, "");
    board.Paint(screen, window, Initial());
    TConnConfig scheme;
    TCalibrationReport report;
    ASSERT_TRUE(Calibrate(screen, window, {board.Origin, board.Origin}, scheme, report)) << report.Describe();
    EXPECT_TRUE(report.Exact);
    EXPECT_EQ(scheme.exact, 1);
    TConnConfig older = scheme; // as an older copy stores it
    older.pitch_x = older.pitch_y = 0;
    older.pictures.clear();
    older.empty_signatures.clear();
    TBoardReader withPictures, signaturesOnly;
    withPictures.SetScheme(scheme);
    signaturesOnly.SetScheme(older);
    std::mt19937 rng(29);
    const TccPosition game = RandomGame(rng, 60);
    TccPosition p;
    p.LoadFen(TccPosition::StartFen);
    int told = 0;
    for (const std::string& move : Moves(game)) {
        p.MakeMove(TccPosition::IccsToMove(move));
        for (const bool turned : {false, true}) {
            board.Paint(screen, window, CodesFromPlacement(Placement(p), turned));
            TReading a, b;
            ASSERT_TRUE(withPictures.Read(screen, window, a));
            ASSERT_TRUE(signaturesOnly.Read(screen, window, b));
            ASSERT_EQ(a.Codes, b.Codes) << move;
            EXPECT_EQ(a.Codes, CodesFromPlacement(Placement(p), turned));
            for (const TCellVerdict& v : withPictures.Verdicts())
                told += v.Best > 0 || v.Second > 0;
        }
    }
    // The cells no signature knows (an empty corner, a start point left) are
    // few: the pictures are the exception on such a board.
    EXPECT_LT(told, 60 * 2 * 10);
}

TEST(CellPicture, SamplesAtTrueCentresWithFractionsOfPixels)
{
    TPixelImage image;
    image.Width = image.Height = 40;
    image.Pixels.assign(1600, 0x00204060);
    TCellPicture picture;
    ASSERT_TRUE(SamplePicture(image, 20, 20, 12, picture));
    for (size_t k = 0; k < picture.size(); k += 3) // brightness, red and blue against green
        ASSERT_EQ((std::array<int, 3> {picture[k], picture[k + 1], picture[k + 2]}),
            (std::array<int, 3> {(0x20 + 2 * 0x40 + 0x60) / 4, 128 - 0x10, 128 + 0x10}));
    // A white column at x = 20 seen from 0.5 pixel to its left and right: mirror pictures.
    for (int y = 0; y < 40; ++y)
        image.Pixels[static_cast<size_t>(y * 40 + 20)] = 0x00ffffff;
    TCellPicture left, right;
    ASSERT_TRUE(SamplePicture(image, 19.5, 20, 12, left));
    ASSERT_TRUE(SamplePicture(image, 20.5, 20, 12, right));
    for (int j = 0; j < PictureSide; ++j)
        for (int i = 0; i < PictureSide; ++i)
            EXPECT_EQ(left[static_cast<size_t>((j * PictureSide + i) * 3)],
                right[static_cast<size_t>((j * PictureSide + PictureSide - 1 - i) * 3)]);
    EXPECT_GT(PictureDistance(left, right), 0);
    EXPECT_FALSE(SamplePicture(image, 5, 20, 12, picture)) << "the square reaches past the image";
    EXPECT_FALSE(SamplePicture(image, 20, 35, 12, picture));
}

TEST(PieceModel, ClassifiesWithAMarginAndKeepsItsBytes)
{
    auto plain = [](uint8_t value) {
        TCellPicture p;
        p.fill(value);
        return p;
    };
    const TPieceModel model({{0, plain(200)}, {5, plain(100)}, {12, plain(40)}});
    EXPECT_DOUBLE_EQ(model.Separation(5), 60);
    EXPECT_DOUBLE_EQ(model.Separation(12), 60);
    EXPECT_DOUBLE_EQ(model.Separation(0), 100);
    const struct {
        uint8_t Value;
        int Code;
    } cases[] = {{100, 5}, {110, 5}, {119, 5}, {125, UnsureCode}, {70, UnsureCode}, {50, 12}, {0, UnsureCode}, {190, 0},
        {175, 0}, {155, UnsureCode}, {255, UnsureCode}};
    for (const auto& c : cases)
        EXPECT_EQ(model.Classify(plain(c.Value)).Code, c.Code) << int {c.Value};

    const TPieceModel back = TPieceModel::FromBytes(model.ToBytes());
    ASSERT_EQ(back.References().size(), 3u);
    EXPECT_EQ(back.Classify(plain(110)).Code, 5);
    std::string bytes = model.ToBytes();
    for (const std::string& broken : {std::string(), bytes.substr(0, bytes.size() - 1), "\x02" + bytes.substr(1),
             bytes.substr(0, 4) + "\x0f" + bytes.substr(5)})
        EXPECT_TRUE(TPieceModel::FromBytes(broken).Empty());
}

} // namespace
