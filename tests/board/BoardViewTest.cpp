/*
 * Tests the board, background and box widgets by pressing on them and by reading pixels from
 * grabbed pictures. The test pictures have known flat colours, so one pixel tells which picture
 * was drawn at a spot. Positions are given as cells, counted 0 to 89 on the screen from the top
 * left, or as squares, which belong to the game and stay the same when the board turns;
 * BoardGeometry gives the pixels of a cell. Arrow tests compare a shot with and without arrows and
 * look at the pixels that differ. Repaint tests need a visible widget and an event loop pass
 * before the paint counter is read.
 */
#include "TestPictures.h"

#include "board/ccBoard.h"
#include "board/ccBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

struct TPress {
    int x, y, square;
};

// The board keeps using the resource it is pointed at, so Resource is declared before Board and
// outlives it. A new board has the medium size, which is why tests that set no size use the medium
// geometry.
struct BoardView : ::testing::Test {
    TTestPictures Pictures;
    TccResource Resource;
    TccBoard Board;
    std::vector<TPress> Left, Right;

    void SetUp() override
    {
        Resource.LoadImages(Pictures.Png());
        Board.SetChessResource(&Resource);
        Board.OnSelectSquare = [this](int x, int y, int sq) { Left.push_back({x, y, sq}); };
        Board.OnUnSelectSquare = [this](int x, int y, int sq) { Right.push_back({x, y, sq}); };
    }
    // grab() paints the widget whether or not it is on screen, so most drawing tests need no
    // visible window.
    QImage Shot() { return Board.grab().toImage(); }
};

TEST_F(BoardView, CellsAndSquares)
{
    // Squares lie on a grid 16 wide with a border of three: square = (row + 3) * 16 + column + 3.
    // Cell 0 gives 0x33, and cell 89, row 9 and column 8, gives 0xCB.
    EXPECT_EQ(IndexToSquare(0), 0x33);
    EXPECT_EQ(IndexToSquare(89), 0xCB);
    for (int i = 0; i < 90; ++i)
        EXPECT_EQ(SquareToIndex(IndexToSquare(i)), i);
    // Off-board squares map to -1; 0x3C is column 9, one past the last.
    EXPECT_EQ(SquareToIndex(0), -1);
    EXPECT_EQ(SquareToIndex(0x3C), -1);
}

TEST_F(BoardView, PressesBecomeSquares)
{
    Board.SetBoardSize(bsSmall);
    QTest::mousePress(&Board, Qt::LeftButton, {}, QPoint(42, 42));
    ASSERT_EQ(Left.size(), 1u);
    // 51 is 0x33, cell 0.
    EXPECT_EQ(Left[0].square, 51);
    EXPECT_EQ(Left[0].x, 42);
    Board.SetReverse(true);
    QTest::mousePress(&Board, Qt::LeftButton, {}, QPoint(42, 42));
    ASSERT_EQ(Left.size(), 2u);
    // Turning maps a screen cell to 89 minus it, so the same pixel now means cell 89, which is
    // 0xCB or 203.
    EXPECT_EQ(Left[1].square, 203);
    // The small board has a pitch of 26 pixels, so this is screen cell 1, and 89 - 1 = 88.
    QTest::mousePress(&Board, Qt::RightButton, {}, QPoint(42 + 26, 42));
    ASSERT_EQ(Right.size(), 1u);
    EXPECT_EQ(Right[0].square, IndexToSquare(88));
}

TEST_F(BoardView, PressesOutsideTheEllipsesAreIgnored)
{
    Board.SetBoardSize(bsSmall);
    // A press has to fall inside the ellipse, not just inside the cell's square: (30, 30) is 12
    // pixels left of and above the centre (42, 42), about 17 away, beyond the radius of 12.
    for (QPoint p : {QPoint(29, 29), QPoint(30, 30), QPoint(5, 5), QPoint(55, 55), QPoint(291, 317)})
        QTest::mousePress(&Board, Qt::LeftButton, {}, p);
    EXPECT_TRUE(Left.empty());
    // The edge of the ellipse of cell 0 (centre 42, 42, radius 12) still counts.
    QTest::mousePress(&Board, Qt::LeftButton, {}, QPoint(42, 31));
    EXPECT_EQ(Left.size(), 1u);
}

TEST_F(BoardView, HitsAtEverySize)
{
    for (TBoardSize size : {bsSmall, bsMedium, bsLarge}) {
        Board.SetBoardSize(size);
        const TBoardGeometry& g = BoardGeometry(size);
        EXPECT_EQ(Board.size(), g.Size);
        // The four corners and the right end of the fifth row; an error in the pitch adds up
        // towards the far cells.
        for (int i : {0, 8, 44, 81, 89}) {
            // Origin is the top left corner of a cell, so half a pitch leads to its middle.
            const QPoint centre = g.Origin(i) + QPoint(g.Pitch / 2, g.Pitch / 2);
            EXPECT_EQ(Board.SquareAt(centre), IndexToSquare(i)) << size << " " << i;
        }
    }
}

TEST_F(BoardView, NoHandlerOrDisabledMeansNoEvent)
{
    // Calling an empty std::function throws, so the board has to check for a handler first.
    Board.OnSelectSquare = nullptr;
    QTest::mousePress(&Board, Qt::LeftButton, {}, QPoint(56, 56));
    // The handler is put back so that the disabled state alone explains the missing event.
    Board.OnSelectSquare = [this](int x, int y, int sq) { Left.push_back({x, y, sq}); };
    Board.setEnabled(false);
    QTest::mousePress(&Board, Qt::LeftButton, {}, QPoint(56, 56));
    EXPECT_TRUE(Left.empty());
}

TEST_F(BoardView, PiecesAreDrawnAtTheirCellsAndTurnWithTheBoard)
{
    Board.SetBoardSize(bsMedium);
    const TBoardGeometry& g = BoardGeometry(bsMedium);
    const QImage normal = Shot();
    // 0xC7 is row 9, column 4, so cell 85; on the turned board the king shows at cell 4.
    const int redKingCell = SquareToIndex(0xC7);
    auto centre = [&](int cell) { return g.Origin(cell) + QPoint(g.Pitch / 2, g.Pitch / 2); };
    EXPECT_EQ(normal.pixelColor(centre(redKingCell)), TTestPictures::PieceColor(0));
    // Piece 39, a black rook, starts on cell 0; FileOfPiece gives the number of the picture for a
    // piece.
    EXPECT_EQ(normal.pixelColor(centre(0)), TTestPictures::PieceColor(TTestPictures::FileOfPiece(39)));
    EXPECT_EQ(normal.pixelColor(centre(40)), QColor(128, 128, 128)) << "an empty point shows the board";
    EXPECT_EQ(normal.pixelColor(1, 1), QColor(Qt::yellow)) << "overlay of the normal board";
    Board.SetReverse(true);
    const QImage turned = Shot();
    EXPECT_EQ(turned.pixelColor(centre(89 - redKingCell)), TTestPictures::PieceColor(0));
    EXPECT_EQ(turned.pixelColor(1, 1), QColor(Qt::cyan)) << "overlay of the turned board";
    // A piece off the board is not drawn.
    Board.BoardPieces[16] = 0;
    // BoardPieces is written directly, so the repaint is asked for by hand.
    Board.repaint();
    EXPECT_EQ(Shot().pixelColor(centre(89 - redKingCell)), QColor(128, 128, 128));
}

TEST_F(BoardView, HigherPieceNumbersCoverLowerOnes)
{
    // Pieces are painted in the order of their numbers, so where two share a square the later one,
    // 39, hides 16.
    Board.BoardPieces[39] = Board.BoardPieces[16]; // a black rook on the red king's cell
    const TBoardGeometry& g = BoardGeometry(bsMedium);
    const int cell = SquareToIndex(Board.BoardPieces[16]);
    EXPECT_EQ(
        Shot().pixelColor(g.Origin(cell) + QPoint(20, 20)), TTestPictures::PieceColor(TTestPictures::FileOfPiece(39)));
}

TEST_F(BoardView, LastMoveMarkers)
{
    const TBoardGeometry& g = BoardGeometry(bsMedium);
    // Samples near the left edge of the cell, where the marker is solid and a piece on the cell
    // does not reach.
    auto marked = [&](const QImage& shot, int square) {
        return shot.pixelColor(g.Origin(SquareToIndex(square)) + QPoint(2, 20)) == QColor(Qt::magenta);
    };
    EXPECT_FALSE(marked(Shot(), 0xAA));
    // A cannon stands on 0xAA at the start, so the marker must show beside a piece. While MoveTo
    // is unset, no second marker appears.
    Board.MoveFrom = 0xAA;
    Board.repaint();
    QImage shot = Shot();
    EXPECT_TRUE(marked(shot, 0xAA));
    EXPECT_FALSE(marked(shot, 0xA7));
    Board.MoveTo = 0xA7;
    Board.repaint();
    shot = Shot();
    EXPECT_TRUE(marked(shot, 0xAA));
    EXPECT_TRUE(marked(shot, 0xA7));
    // 0xA7 is empty, so the board's grey is expected in the middle of the marker.
    EXPECT_EQ(shot.pixelColor(g.Origin(SquareToIndex(0xA7)) + QPoint(20, 20)), QColor(128, 128, 128))
        << "the marker lets what is under it show through";
}

TEST_F(BoardView, LampsBesideTheSideToMove)
{
    for (TBoardSize size : {bsSmall, bsMedium, bsLarge}) {
        Board.SetBoardSize(size);
        const auto& lamps = BoardGeometry(size).Lamps;
        struct Case {
            int turn;
            bool reverse;
            bool topLit;
        };
        // The top lamps are lit when exactly one of these is true: the turn is 1, or the board is
        // reversed. With turn 1 on a reversed board both are true, so the bottom pair lights up.
        for (const Case c :
            {Case {0, false, false}, Case {1, false, true}, Case {0, true, true}, Case {1, true, false}}) {
            Board.CurrTurn = c.turn;
            Board.SetReverse(c.reverse);
            Board.repaint();
            const QImage shot = Shot();
            const QColor top = c.topLit ? QColor(Qt::green) : QColor(Qt::darkGray);
            const QColor bottom = c.topLit ? QColor(Qt::darkGray) : QColor(Qt::green);
            // Lamps 0 and 1 are the top pair, 2 and 3 the bottom pair. Green is the lit picture,
            // dark grey the unlit one.
            EXPECT_EQ(shot.pixelColor(lamps[0] + QPoint(4, 4)), top) << size << c.turn << c.reverse;
            EXPECT_EQ(shot.pixelColor(lamps[1] + QPoint(4, 4)), top);
            EXPECT_EQ(shot.pixelColor(lamps[2] + QPoint(4, 4)), bottom);
            EXPECT_EQ(shot.pixelColor(lamps[3] + QPoint(4, 4)), bottom);
        }
    }
}

TEST_F(BoardView, WithoutPicturesTheBoardIsBlack)
{
    // This board was given no resource, so painting has to cope without one.
    TccBoard bare;
    EXPECT_EQ(bare.grab().toImage().pixelColor(100, 100), QColor(Qt::black));
}

TEST_F(BoardView, SizeIsKeptAndTheSameSizeDoesNotRepaint)
{
    // Hidden widgets get no paint events, so the counter means something only once the window is
    // exposed.
    Board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Board));
    // Works off the paints still pending from showing, so that the count taken next is a stable
    // baseline.
    QApplication::processEvents();
    const int painted = Board.PaintCount();
    // Both setters get the values the board already has.
    Board.SetBoardSize(bsMedium);
    Board.SetReverse(false);
    QApplication::processEvents();
    EXPECT_EQ(Board.PaintCount(), painted);
    // The size follows from the board size setting; a plain resize does not take.
    Board.resize(100, 100);
    EXPECT_EQ(Board.size(), QSize(432, 472));
    Board.SetBoardSize(bsLarge);
    QApplication::processEvents();
    EXPECT_EQ(Board.size(), QSize(572, 626));
    EXPECT_GT(Board.PaintCount(), painted);
}

TEST_F(BoardView, MaskOutlinesTheHitAreas)
{
    Board.SetShowMask(true);
    const QImage shot = Shot();
    // Cell 40 is an empty point, so no piece is drawn there.
    const QPoint o = BoardGeometry(bsMedium).Origin(40);
    // Somewhere along the left edge of the ellipse the dashed blue pen shows.
    bool blue = false;
    // The outline is dashed and one pixel could fall into a gap, so a strip of 20 by 4 pixels is
    // searched. The grey board, 128 in each channel, cannot pass the colour test.
    for (int y = o.y() + 10; y < o.y() + 30; ++y)
        for (int x = o.x(); x < o.x() + 4; ++x)
            blue = blue || (shot.pixelColor(x, y).blue() > 150 && shot.pixelColor(x, y).red() < 100);
    EXPECT_TRUE(blue);
}

// The centre of a cell in widget pixels.
QPointF CellCentre(TBoardSize size, int cell)
{
    const TBoardGeometry& g = BoardGeometry(size);
    // Divides by 2.0 to keep the half pixel of an odd pitch, which integer division would drop.
    return QPointF(g.Origin(cell)) + QPointF(g.Pitch / 2.0, g.Pitch / 2.0);
}

double DistanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    // Projects p onto the line and clamps to the ends. For a = (0, 0), b = (10, 0), p = (13, 4)
    // the raw value 1.3 becomes 1, the nearest point is b and the distance 5. The points a and b
    // must differ, or this divides by zero.
    const double t = std::clamp(QPointF::dotProduct(p - a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
    const QPointF q = a + d * t - p;
    return std::hypot(q.x(), q.y());
}

// The pixels where two shots of the same size differ.
std::vector<QPoint> Changed(const QImage& a, const QImage& b)
{
    // Both pictures must have the same size, since the bounds come from the first one.
    std::vector<QPoint> changed;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                changed.push_back({x, y});
    return changed;
}

// Adds arrow checks to the board fixture. They work on the pixels that differ between two shots,
// so the two must agree in everything but the arrows.
struct BoardArrows : BoardView {
    // Checks that an arrow drawn between two cell centres changed the picture
    // along that line and nowhere away from it.
    void ExpectArrowBetween(const std::vector<QPoint>& changed, TBoardSize size, int fromCell, int toCell)
    {
        const double pitch = BoardGeometry(size).Pitch;
        const QPointF a = CellCentre(size, fromCell), b = CellCentre(size, toCell);
        // A failed ASSERT leaves this helper, not the calling test.
        ASSERT_FALSE(changed.empty()) << size << ": " << fromCell << " -> " << toCell;
        double farthest = 0;
        // A pixel covers a unit square, so half a pixel is added to measure from its middle.
        for (QPoint p : changed)
            farthest = std::max(farthest, DistanceToSegment(QPointF(p) + QPointF(0.5, 0.5), a, b));
        // The limit grows with the board: at the small pitch of 26 it is 10.4 pixels.
        EXPECT_LT(farthest, pitch * 0.4) << size << ": " << fromCell << " -> " << toCell;
        // Along the middle part of the line every pixel is covered.
        for (double f = 0.35; f <= 0.65; f += 0.05) {
            const QPoint p = (a + (b - a) * f).toPoint();
            EXPECT_NE(std::find(changed.begin(), changed.end(), p), changed.end())
                << size << ": " << fromCell << " -> " << toCell << " at " << f;
        }
        // The middles of both cells stay free.
        for (QPointF c : {a, b})
            EXPECT_EQ(std::find(changed.begin(), changed.end(), QPoint(int(c.x()), int(c.y()))), changed.end());
    }
    // Replaces the whole list, and the arrows stay on the board for later shots.
    QImage ShotWith(std::vector<TBoardArrow> arrows)
    {
        Board.SetArrows(std::move(arrows));
        return Shot();
    }
};

TEST_F(BoardArrows, DrawnAlongTheMoveAtEverySize)
{
    EXPECT_TRUE(Board.ArrowsVisible());
    EXPECT_TRUE(Board.Arrows().empty());
    // These are cells, nine to a row: 82 is row 9, column 1 and 65 is row 7, column 2, a knight's
    // move. 1 to 73 runs down column 1 across both cannons on it.
    struct Line {
        int from, to;
    };
    // Across empty points, over pieces, a knight's move and a long file move.
    for (const Line line : {Line {38, 42}, Line {64, 37}, Line {82, 65}, Line {1, 73}})
        for (TBoardSize size : {bsSmall, bsMedium, bsLarge}) {
            Board.SetBoardSize(size);
            // Taken anew for each size, as shots of different sizes cannot be compared, and it
            // also removes the arrow of the previous round.
            const QImage bare = ShotWith({});
            const std::vector<TBoardArrow> arrows {{IndexToSquare(line.from), IndexToSquare(line.to), 100}};
            const QImage drawn = ShotWith(arrows);
            EXPECT_EQ(Board.Arrows(), arrows);
            ExpectArrowBetween(Changed(bare, drawn), size, line.from, line.to);
        }
}

TEST_F(BoardArrows, BlueOverTheBoard)
{
    const QImage bare = Shot();
    // Halfway between cells 38 and 42 lies cell 40, an empty point.
    const QPointF mid = (CellCentre(bsMedium, 38) + CellCentre(bsMedium, 42)) / 2;
    const QColor c = ShotWith({{IndexToSquare(38), IndexToSquare(42), 100}}).pixelColor(mid.toPoint());
    EXPECT_EQ(bare.pixelColor(mid.toPoint()), QColor(128, 128, 128));
    // The grey underneath has equal red and blue, so the gap must come from the arrow.
    EXPECT_GT(c.blue(), c.red() + 60);
    EXPECT_GT(c.blue(), 128);
}

TEST_F(BoardArrows, FollowTheTurnedBoard)
{
    const int from = IndexToSquare(64), to = IndexToSquare(37);
    const QImage bareNormal = Shot();
    Board.SetArrows({{from, to, 80}});
    const std::vector<QPoint> normal = Changed(bareNormal, Shot());
    Board.SetReverse(true);
    const QImage turned = Shot();
    // The bare picture is taken while the board is still turned; against the unturned one the
    // moved pieces would count as changes too.
    Board.SetArrows({});
    const std::vector<QPoint> changed = Changed(Shot(), turned);
    ExpectArrowBetween(normal, bsMedium, 64, 37);
    // The ends move to cells 25 and 52.
    ExpectArrowBetween(changed, bsMedium, 89 - 64, 89 - 37);
    // The turned board draws it where the square now is, the picture turned
    // about the board's middle.
    const QPointF middle = (CellCentre(bsMedium, 0) + CellCentre(bsMedium, 89)) / 2;
    size_t mirrored = 0;
    for (QPoint p : changed) {
        // Reflects the pixel's middle through the board's middle, which is a half turn.
        const QPointF q = middle * 2 - (QPointF(p) + QPointF(0.5, 0.5));
        mirrored += std::find(normal.begin(), normal.end(), QPoint(int(std::floor(q.x())), int(std::floor(q.y()))))
            != normal.end();
    }
    // A tenth is allowed for edge pixels that round differently after the turn.
    EXPECT_GT(mirrored, changed.size() * 9 / 10);
    // The unturned arrow runs down column 1 and the turned one down column 7, so this point must
    // be untouched.
    const QPoint unturnedMid = ((CellCentre(bsMedium, 64) + CellCentre(bsMedium, 37)) / 2).toPoint();
    EXPECT_EQ(std::find(changed.begin(), changed.end(), unturnedMid), changed.end());
}

TEST_F(BoardArrows, HiddenArrowsAreNotDrawn)
{
    const QImage bare = Shot();
    Board.SetArrows({{IndexToSquare(38), IndexToSquare(42), 100}, {IndexToSquare(82), IndexToSquare(65), 40}});
    const QImage shown = Shot();
    // Without a visible arrow the comparisons after hiding would prove nothing.
    ASSERT_NE(shown, bare);
    Board.SetArrowsVisible(false);
    EXPECT_FALSE(Board.ArrowsVisible());
    EXPECT_EQ(Shot(), bare);
    EXPECT_EQ(Board.Arrows().size(), 2u) << "hiding keeps the arrows";
    Board.SetArrowsVisible(true);
    EXPECT_EQ(Shot(), shown);
}

TEST_F(BoardArrows, BadArrowsAreSkipped)
{
    const QImage bare = Shot();
    const int good = IndexToSquare(40);
    // An arrow from a square to itself has no direction to draw.
    EXPECT_EQ(ShotWith({{good, good, 100}}), bare);
    EXPECT_EQ(ShotWith({{0, good, 100}, {good, 0, 100}}), bare);
    // 0x3C is one column past the board and 0xD3 one row below it; -5 and 300 do not even fit the
    // 0 to 255 range of squares.
    EXPECT_EQ(ShotWith({{0x3C, good, 100}, {good, 0xD3, 100}, {-5, good, 100}, {good, 300, 100}}), bare);
    // A bad arrow among good ones leaves the good ones drawn.
    const QImage one = ShotWith({{IndexToSquare(38), IndexToSquare(42), 70}});
    EXPECT_EQ(ShotWith({{good, good, 100}, {IndexToSquare(38), IndexToSquare(42), 70}, {0, good, 50}}), one);
}

TEST_F(BoardArrows, StrongerArrowsAreBolderAndOnTop)
{
    const int from = IndexToSquare(38), to = IndexToSquare(42);
    const QImage bare = Shot();
    const QPoint mid = ((CellCentre(bsMedium, 38) + CellCentre(bsMedium, 42)) / 2).toPoint();
    // Adds up how far the three colour channels move away from the bare board at the arrow's
    // middle.
    auto contrast = [&](const QImage& shot) {
        const QColor c = shot.pixelColor(mid), g = bare.pixelColor(mid);
        return std::abs(c.red() - g.red()) + std::abs(c.green() - g.green()) + std::abs(c.blue() - g.blue());
    };
    const QImage best = ShotWith({{from, to, 100}});
    const QImage middling = ShotWith({{from, to, 50}});
    const QImage weak = ShotWith({{from, to, 0}});
    // The count of changed pixels stands for the size of the arrow.
    const size_t bestArea = Changed(bare, best).size(), middlingArea = Changed(bare, middling).size(),
                 weakArea = Changed(bare, weak).size();
    EXPECT_GT(bestArea, middlingArea);
    EXPECT_GT(middlingArea, weakArea);
    EXPECT_GT(contrast(best), contrast(middling));
    EXPECT_GT(contrast(middling), contrast(weak));
    EXPECT_GT(contrast(weak), 40) << "a weak arrow is still seen";
    // Crossing arrows: the order of the list does not matter, the weaker is
    // always under the stronger.
    const TBoardArrow across {IndexToSquare(40 - 18), IndexToSquare(40 + 18), 30};
    const TBoardArrow along {IndexToSquare(36), IndexToSquare(44), 90};
    const QImage one = ShotWith({across, along});
    const QImage other = ShotWith({along, across});
    EXPECT_EQ(one, other);
    // Shows that the weaker arrow is really there, so the equality above is not between two
    // pictures that both lack it.
    EXPECT_NE(one, ShotWith({along}));
    // Out-of-range strengths are held to 0..100.
    EXPECT_EQ(ShotWith({{from, to, 250}}), best);
    // 250 acts as 100 and -20 as 0.
    EXPECT_EQ(ShotWith({{from, to, -20}}), weak);
}

// Repaints are queued and merged, so each step handles the events before it reads the counter.
TEST_F(BoardArrows, RepaintOnlyWhenTheyChange)
{
    Board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Board));
    QApplication::processEvents();
    const std::vector<TBoardArrow> arrows {{IndexToSquare(38), IndexToSquare(42), 100}};
    Board.SetArrows(arrows);
    QApplication::processEvents();
    int painted = Board.PaintCount();
    Board.SetArrows(arrows);
    Board.SetArrowsVisible(true);
    QApplication::processEvents();
    EXPECT_EQ(Board.PaintCount(), painted);
    // A change of strength alone, 100 to 99, counts as a change.
    Board.SetArrows({{IndexToSquare(38), IndexToSquare(42), 99}});
    QApplication::processEvents();
    EXPECT_GT(Board.PaintCount(), painted);
    painted = Board.PaintCount();
    // Here just the target differs, 42 to 43.
    Board.SetArrows({{IndexToSquare(38), IndexToSquare(43), 99}});
    QApplication::processEvents();
    EXPECT_GT(Board.PaintCount(), painted);
    painted = Board.PaintCount();
    Board.SetArrowsVisible(false);
    QApplication::processEvents();
    EXPECT_GT(Board.PaintCount(), painted);
    // While hidden, new arrows do not change the picture.
    painted = Board.PaintCount();
    Board.SetArrows(arrows);
    QApplication::processEvents();
    EXPECT_EQ(Board.PaintCount(), painted);
    // The arrows set while hidden appear now, so this does need a paint.
    Board.SetArrowsVisible(true);
    QApplication::processEvents();
    EXPECT_GT(Board.PaintCount(), painted);
    // Showing or hiding no arrows changes nothing either.
    Board.SetArrows({});
    QApplication::processEvents();
    painted = Board.PaintCount();
    Board.SetArrowsVisible(false);
    Board.SetArrowsVisible(true);
    QApplication::processEvents();
    EXPECT_EQ(Board.PaintCount(), painted);
}

TEST(BackGround, TilesThePicture)
{
    TTestPictures pictures;
    TccResource r;
    r.LoadImages(pictures.Png());
    TccBackGround bg;
    bg.SetChessResource(&r);
    bg.SetImageIndex(2);
    // Not a multiple of the 10 pixel step, so the last column and row of tiles are cut off; (30,
    // 20) starts such a tile.
    bg.resize(35, 25);
    const QImage shot = bg.grab().toImage();
    // The picture has a white pixel in its corner, so white must come back at each of these tile
    // starts.
    for (QPoint p : {QPoint(0, 0), QPoint(10, 0), QPoint(30, 20), QPoint(20, 10)})
        EXPECT_EQ(shot.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
    EXPECT_EQ(shot.pixelColor(5, 5), TTestPictures::BgColor(2));
    TccBackGround none;
    EXPECT_EQ(none.size(), QSize(105, 105));
}

TEST(Box, LayoutHitsAndDrawing)
{
    TTestPictures pictures;
    TccResource r;
    r.LoadImages(pictures.Png());
    TccBox box;
    EXPECT_EQ(box.size(), QSize(106, 210));
    box.SetBoardSize(bsMedium);
    EXPECT_EQ(box.size(), QSize(162, 322));
    box.SetChessResource(&r);
    std::vector<int> picked;
    box.OnSelectSquare = [&](int, int, int n) { picked.push_back(n); };
    // Cell 5 (column 1, row 1) holds piece 21, the first red knight.
    QTest::mousePress(&box, Qt::LeftButton, {}, TccBox::CellOrigin(bsMedium, 5) + QPoint(20, 20));
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(2, 2)); // a corner, outside every circle
    ASSERT_EQ(picked, std::vector<int> {21});
    // Pieces off the board are shown; the picked one carries the marker.
    box.BoxPieces.fill(0);
    // A non-zero entry is the square where the piece stands, so it is absent from the box; zero
    // means that it lies in the box.
    box.BoxPieces[21] = 0x55;
    // A piece number, not a cell: 37 - 16 = 21, the cell where the marker is looked for.
    box.SelectChessId = 37;
    const QImage shot = box.grab().toImage();
    EXPECT_EQ(shot.pixelColor(TccBox::CellOrigin(bsMedium, 0) + QPoint(20, 20)), TTestPictures::PieceColor(0));
    EXPECT_NE(shot.pixelColor(TccBox::CellOrigin(bsMedium, 5) + QPoint(20, 20)), TTestPictures::PieceColor(3))
        << "a piece on the board is not in the box";
    EXPECT_EQ(shot.pixelColor(TccBox::CellOrigin(bsMedium, 21) + QPoint(1, 20)), QColor(Qt::magenta));
    EXPECT_EQ(shot.pixelColor(0, 100), QColor(100, 149, 237)) << "the frame";
}

} // namespace
