/*
 * Drives the position editor as a user would, with presses on its board, box and buttons, and
 * reads the outcome as FEN text. A piece picked in the box is placed by the next press on the
 * board, while one picked on the board moves with each further press until it is put down. The
 * last test covers the small board, which draws from a plain array of piece codes.
 */
#include "TestPictures.h"

#include "board/MiniBoard.h"
#include "board/frmEditPosition.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

constexpr const char* kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w";

// The form gets a pointer to Resource, so Form is declared last and destroyed first.
struct Editor : ::testing::Test {
    TTestPictures Pictures;
    TccResource Resource;
    std::unique_ptr<TfrmEditPosition> Form;

    void SetUp() override
    {
        Resource.LoadImages(Pictures.Png());
        // Differs from the start position in one red cannon and in the side to move, so going back
        // to the opened position can be told from a reset to the start.
        Form = std::make_unique<TfrmEditPosition>(
            &Resource, "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b");
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
    // A press on the board at the square, as the user would make it.
    void ClickBoard(int square, Qt::MouseButton button = Qt::LeftButton)
    {
        const TBoardGeometry& g = BoardGeometry(Form->ccBoard->BoardSize());
        // A square has a fixed cell on an unturned board; on a turned one it appears at 89 minus
        // that cell, so the press lands on the same square either way.
        int cell = SquareToIndex(square);
        if (Form->ccBoard->Reverse())
            cell = 89 - cell;
        QTest::mousePress(Form->ccBoard, button, {}, g.Origin(cell) + QPoint(g.Pitch / 2, g.Pitch / 2));
    }
    void ClickBox(int piece)
    {
        // The box shows pieces from 16 upwards in cell order, so piece 23 is cell 7.
        QTest::mousePress(Form->ccBox, Qt::LeftButton, {}, TccBox::CellOrigin(bsMedium, piece - 16) + QPoint(20, 20));
    }
};

TEST_F(Editor, OpensWithTheGivenPosition)
{
    EXPECT_EQ(Form->windowTitle(), "编辑局面");
    EXPECT_EQ(Form->size(), QSize(616, 518));
    EXPECT_EQ(Form->ResultFen(), "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b");
    EXPECT_TRUE(Form->rbBlack->isChecked());
    EXPECT_EQ(Form->ccBoard->CurrTurn, 1);
    EXPECT_EQ(Form->ccBoard->BoardPieces, Form->Position().m_Pieces);
}

TEST_F(Editor, ClearThenBuildAnyPositionFromTheBox)
{
    QTest::mouseClick(Form->btnClearPosition, Qt::LeftButton);
    // Clearing leaves the two kings on the board.
    EXPECT_EQ(Form->ResultFen(), "3k5/9/9/9/9/9/9/9/9/4K4 w");
    ClickBox(23); // a red rook
    EXPECT_EQ(Form->ccBox->SelectChessId, 23);
    // 0x57 is row 2, column 4; ranks count from the bottom, so row 2 is rank 7.
    ClickBoard(0x57); // e7
    // Placing the piece ends the pick.
    EXPECT_EQ(Form->ccBox->SelectChessId, 0);
    ClickBox(43); // a black pawn
    ClickBoard(0xA3); // a2
    // The red king goes back to the box: no rule stops it.
    ClickBoard(0xC7, Qt::RightButton);
    std::string fen = Form->ResultFen();
    EXPECT_EQ(fen, "3k5/9/4R4/9/9/9/9/p8/9/9 w");
    EXPECT_FALSE(TccPosition::CheckFenText(fen)) << "the editor allows it; no game starts from it";
    // Zero in BoxPieces means off the board.
    EXPECT_EQ(Form->ccBox->BoxPieces[16], 0) << "the king is in the box again";
}

TEST_F(Editor, APieceOnTheBoardCannotBePickedInTheBox)
{
    ClickBox(16); // the red king stands on the board
    EXPECT_EQ(Form->ccBox->SelectChessId, 0);
}

TEST_F(Editor, APickedPieceMovesTwiceAndStaysPicked)
{
    ClickBoard(0xC3); // a0 rook picked
    EXPECT_EQ(Form->ccBoard->MoveFrom, 0xC3);
    // The rook jumps its own pawn on a3, and on the next step the black one on a6: the editor
    // applies no rules of movement.
    ClickBoard(0x83); // a4
    // MoveFrom follows the piece, so the next press moves it on without a new pick.
    EXPECT_EQ(Form->ccBoard->MoveFrom, 0x83);
    ClickBoard(0x53); // a7
    EXPECT_EQ(Form->ccBoard->MoveFrom, 0x53);
    EXPECT_EQ(Form->Position().m_Squares[0x53], 23);
    EXPECT_EQ(Form->Position().m_Squares[0xC3], 0);
    // A press on the picked piece's own square drops the pick.
    ClickBoard(0x53); // put down
    EXPECT_EQ(Form->ccBoard->MoveFrom, 0);
}

TEST_F(Editor, ExchangeSidesOnTheStartPosition)
{
    QTest::mouseClick(Form->btnStartPosition, Qt::LeftButton);
    EXPECT_EQ(Form->ResultFen(), kStart);
    QTest::mouseClick(Form->btnExchangeSide, Qt::LeftButton);
    // The pieces swap colours where they stand and the turn passes to the other side.
    EXPECT_EQ(Form->ResultFen(), "RNBAKABNR/9/1C5C1/P1P1P1P1P/9/9/p1p1p1p1p/1c5c1/9/rnbakabnr b");
    EXPECT_TRUE(Form->rbBlack->isChecked());
}

TEST_F(Editor, SideToMoveAndTurningAndTheOpenedPosition)
{
    QTest::mouseClick(Form->btnStartPosition, Qt::LeftButton);
    QTest::mouseClick(Form->rbBlack, Qt::LeftButton);
    EXPECT_EQ(Form->ResultFen(), "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b");
    EXPECT_EQ(Form->ccBoard->CurrTurn, 1);
    // Pressed near the left end, on the check mark itself, rather than at the widget's middle.
    QTest::mouseClick(Form->cbReverse, Qt::LeftButton, {}, QPoint(8, Form->cbReverse->height() / 2));
    EXPECT_TRUE(Form->ccBoard->Reverse());
    ClickBoard(0xC3); // a press on the turned board still finds a0
    EXPECT_EQ(Form->ccBoard->MoveFrom, 0xC3);
    // Restoring the opened position also brings back its side to move and drops the pick.
    QTest::mouseClick(Form->btnCurPosition, Qt::LeftButton);
    EXPECT_EQ(Form->ResultFen(), "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b");
    EXPECT_EQ(Form->ccBoard->MoveFrom, 0);
}

TEST_F(Editor, OkAndCancel)
{
    QTest::mouseClick(Form->btnOk, Qt::LeftButton);
    EXPECT_EQ(Form->result(), QDialog::Accepted);
    // Accepting closes the dialog, so it is shown again before Cancel is tried.
    Form->show();
    QTest::mouseClick(Form->btnCancel, Qt::LeftButton);
    EXPECT_EQ(Form->result(), QDialog::Rejected);
}

TEST(MiniBoard, DrawsCodesAsRead)
{
    TMiniBoard mini;
    EXPECT_EQ(mini.size(), QSize(180, 198));
    const QImage before = mini.grab().toImage();
    EXPECT_EQ(before.pixelColor(0, 0), QColor(Qt::blue)) << "the frame is drawn even without pictures";
    mini.LoadImages();
    for (int id = 1; id <= 15; ++id)
        ASSERT_TRUE(mini.HasImage(id)) << id;
    // Picture 15 is the board itself, which is why that code stands for no piece below.
    QImage board(":/mini/15.png");
    QImage rook(":/mini/12.png");
    const QImage empty = mini.grab().toImage();
    EXPECT_EQ(empty.pixelColor(90, 100), board.pixelColor(90, 100));
    EXPECT_EQ(empty.pixelColor(0, 0), QColor(Qt::blue));
    // Codes sit 18 pixels apart after a margin of 9, so entries 0, 1 and 2 start at x = 9, 27 and
    // 45. The checks sample 9 pixels further in, at the middle of each.
    mini.Codes[0] = 12;
    mini.Codes[1] = 15;
    mini.Codes[2] = -3;
    const QImage shot = mini.grab().toImage();
    EXPECT_EQ(shot.pixelColor(9 + 9, 9 + 9), rook.convertToFormat(QImage::Format_ARGB32).pixelColor(9, 9))
        << "the black rook's picture at (9, 9)";
    EXPECT_EQ(shot.pixelColor(27 + 9, 9 + 9), empty.pixelColor(27 + 9, 9 + 9)) << "code 15 draws nothing";
    EXPECT_EQ(shot.pixelColor(45 + 9, 9 + 9), empty.pixelColor(45 + 9, 9 + 9)) << "a negative code draws nothing";
}

} // namespace
