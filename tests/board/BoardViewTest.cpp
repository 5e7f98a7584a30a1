#include "TestPictures.h"

#include "board/ccBoard.h"
#include "board/ccBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace {

struct TPress {
    int x, y, square;
};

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
    QImage Shot() { return Board.grab().toImage(); }
};

TEST_F(BoardView, CellsAndSquares)
{
    EXPECT_EQ(IndexToSquare(0), 0x33);
    EXPECT_EQ(IndexToSquare(89), 0xCB);
    for (int i = 0; i < 90; ++i)
        EXPECT_EQ(SquareToIndex(IndexToSquare(i)), i);
    EXPECT_EQ(SquareToIndex(0), -1);
    EXPECT_EQ(SquareToIndex(0x3C), -1);
}

TEST_F(BoardView, PressesBecomeSquares)
{
    Board.SetBoardSize(bsSmall);
    QTest::mousePress(&Board, Qt::LeftButton, {}, QPoint(42, 42));
    ASSERT_EQ(Left.size(), 1u);
    EXPECT_EQ(Left[0].square, 51);
    EXPECT_EQ(Left[0].x, 42);
    Board.SetReverse(true);
    QTest::mousePress(&Board, Qt::LeftButton, {}, QPoint(42, 42));
    ASSERT_EQ(Left.size(), 2u);
    EXPECT_EQ(Left[1].square, 203);
    QTest::mousePress(&Board, Qt::RightButton, {}, QPoint(42 + 26, 42));
    ASSERT_EQ(Right.size(), 1u);
    EXPECT_EQ(Right[0].square, IndexToSquare(88));
}

TEST_F(BoardView, PressesOutsideTheEllipsesAreIgnored)
{
    Board.SetBoardSize(bsSmall);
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
        for (int i : {0, 8, 44, 81, 89}) {
            const QPoint centre = g.Origin(i) + QPoint(g.Pitch / 2, g.Pitch / 2);
            EXPECT_EQ(Board.SquareAt(centre), IndexToSquare(i)) << size << " " << i;
        }
    }
}

TEST_F(BoardView, NoHandlerOrDisabledMeansNoEvent)
{
    Board.OnSelectSquare = nullptr;
    QTest::mousePress(&Board, Qt::LeftButton, {}, QPoint(56, 56));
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
    const int redKingCell = SquareToIndex(0xC7);
    auto centre = [&](int cell) { return g.Origin(cell) + QPoint(g.Pitch / 2, g.Pitch / 2); };
    EXPECT_EQ(normal.pixelColor(centre(redKingCell)), TTestPictures::PieceColor(0));
    EXPECT_EQ(normal.pixelColor(centre(0)), TTestPictures::PieceColor(TTestPictures::FileOfPiece(39)));
    EXPECT_EQ(normal.pixelColor(centre(40)), QColor(128, 128, 128)) << "an empty point shows the board";
    EXPECT_EQ(normal.pixelColor(1, 1), QColor(Qt::yellow)) << "overlay of the normal board";
    Board.SetReverse(true);
    const QImage turned = Shot();
    EXPECT_EQ(turned.pixelColor(centre(89 - redKingCell)), TTestPictures::PieceColor(0));
    EXPECT_EQ(turned.pixelColor(1, 1), QColor(Qt::cyan)) << "overlay of the turned board";
    // A piece off the board is not drawn.
    Board.BoardPieces[16] = 0;
    Board.repaint();
    EXPECT_EQ(Shot().pixelColor(centre(89 - redKingCell)), QColor(128, 128, 128));
}

TEST_F(BoardView, HigherPieceNumbersCoverLowerOnes)
{
    Board.BoardPieces[39] = Board.BoardPieces[16]; // a black rook on the red king's cell
    const TBoardGeometry& g = BoardGeometry(bsMedium);
    const int cell = SquareToIndex(Board.BoardPieces[16]);
    EXPECT_EQ(
        Shot().pixelColor(g.Origin(cell) + QPoint(20, 20)), TTestPictures::PieceColor(TTestPictures::FileOfPiece(39)));
}

TEST_F(BoardView, LastMoveMarkers)
{
    const TBoardGeometry& g = BoardGeometry(bsMedium);
    auto marked = [&](const QImage& shot, int square) {
        return shot.pixelColor(g.Origin(SquareToIndex(square)) + QPoint(2, 20)) == QColor(Qt::magenta);
    };
    EXPECT_FALSE(marked(Shot(), 0xAA));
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
        for (const Case c :
            {Case {0, false, false}, Case {1, false, true}, Case {0, true, true}, Case {1, true, false}}) {
            Board.CurrTurn = c.turn;
            Board.SetReverse(c.reverse);
            Board.repaint();
            const QImage shot = Shot();
            const QColor top = c.topLit ? QColor(Qt::green) : QColor(Qt::darkGray);
            const QColor bottom = c.topLit ? QColor(Qt::darkGray) : QColor(Qt::green);
            EXPECT_EQ(shot.pixelColor(lamps[0] + QPoint(4, 4)), top) << size << c.turn << c.reverse;
            EXPECT_EQ(shot.pixelColor(lamps[1] + QPoint(4, 4)), top);
            EXPECT_EQ(shot.pixelColor(lamps[2] + QPoint(4, 4)), bottom);
            EXPECT_EQ(shot.pixelColor(lamps[3] + QPoint(4, 4)), bottom);
        }
    }
}

TEST_F(BoardView, WithoutPicturesTheBoardIsBlack)
{
    TccBoard bare;
    EXPECT_EQ(bare.grab().toImage().pixelColor(100, 100), QColor(Qt::black));
}

TEST_F(BoardView, SizeIsKeptAndTheSameSizeDoesNotRepaint)
{
    Board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Board));
    QApplication::processEvents();
    const int painted = Board.PaintCount();
    Board.SetBoardSize(bsMedium);
    Board.SetReverse(false);
    QApplication::processEvents();
    EXPECT_EQ(Board.PaintCount(), painted);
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
    const QPoint o = BoardGeometry(bsMedium).Origin(40);
    // Somewhere along the left edge of the ellipse the dashed blue pen shows.
    bool blue = false;
    for (int y = o.y() + 10; y < o.y() + 30; ++y)
        for (int x = o.x(); x < o.x() + 4; ++x)
            blue = blue || (shot.pixelColor(x, y).blue() > 150 && shot.pixelColor(x, y).red() < 100);
    EXPECT_TRUE(blue);
}

TEST(BackGround, TilesThePicture)
{
    TTestPictures pictures;
    TccResource r;
    r.LoadImages(pictures.Png());
    TccBackGround bg;
    bg.SetChessResource(&r);
    bg.SetImageIndex(2);
    bg.resize(35, 25);
    const QImage shot = bg.grab().toImage();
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
    box.BoxPieces[21] = 0x55;
    box.SelectChessId = 37;
    const QImage shot = box.grab().toImage();
    EXPECT_EQ(shot.pixelColor(TccBox::CellOrigin(bsMedium, 0) + QPoint(20, 20)), TTestPictures::PieceColor(0));
    EXPECT_NE(shot.pixelColor(TccBox::CellOrigin(bsMedium, 5) + QPoint(20, 20)), TTestPictures::PieceColor(3))
        << "a piece on the board is not in the box";
    EXPECT_EQ(shot.pixelColor(TccBox::CellOrigin(bsMedium, 21) + QPoint(1, 20)), QColor(Qt::magenta));
    EXPECT_EQ(shot.pixelColor(0, 100), QColor(100, 149, 237)) << "the frame";
}

} // namespace
