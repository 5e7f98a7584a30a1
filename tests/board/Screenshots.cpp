// Screenshots of the board views with the program's own pictures, for a
// reviewer to look at: written to the folder given as the first argument.
// Runs under a real X server (xvfb-run); exits non-zero when a shot is missing
// or blank.
#include "board/MiniBoard.h"
#include "board/ccBoard.h"
#include "board/frmEditPosition.h"
#include "rules/ccPosition.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdio>

namespace {

// Shots that came out blank or could not be saved. main turns a count above zero into exit status
// 1.
int g_Failures = 0;

// Grabs a shown widget and writes it to file. A shot counts as blank when every seventh pixel in
// both directions equals the top left one. A window that is not exposed in time is merely
// reported, and the grab is still tried.
void Save(QWidget& w, const QString& file)
{
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        std::fprintf(stderr, "window not shown: %s\n", qPrintable(file));
    QApplication::processEvents();
    const QImage shot = w.grab().toImage();
    bool varied = false;
    for (int y = 0; y < shot.height() && !varied; y += 7)
        for (int x = 0; x < shot.width() && !varied; x += 7)
            varied = shot.pixel(x, y) != shot.pixel(0, 0);
    if (!varied || !shot.save(file)) {
        std::fprintf(stderr, "screenshot failed: %s\n", qPrintable(file));
        ++g_Failures;
    } else {
        std::printf("%s (%dx%d)\n", qPrintable(file), shot.width(), shot.height());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: kelmira_board_screenshots PROGRAM_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    const QString program = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    // Declared ahead of the widgets that are given its address, so it is destroyed after them.
    TccResource resource;
    try {
        resource.LoadImages(program + "/png");
        resource.LoadWaves(program + "/wav");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    // A position after a few moves, the last one marked, black to move.
    TccPosition game;
    // Five moves from the start leave black to move. The last one, e2e6, is a cannon taking the
    // pawn on e6.
    for (const char* m : {"h2e2", "h9g7", "h0g2", "i9h9", "e2e6"}) {
        game.AppendMove(TccPosition::IccsToMove(m));
    }
    const char* names[3] = {"small", "medium", "large"};
    // The size doubles as the index into names, so the enumerators have to run from 0 in this
    // order. Three sizes by two directions give six files, such as board-small-turned.png.
    for (TBoardSize size : {bsSmall, bsMedium, bsLarge})
        for (bool reverse : {false, true}) {
            TccBoard board;
            board.SetChessResource(&resource);
            board.SetBoardSize(size);
            board.SetReverse(reverse);
            board.BoardPieces = game.m_Pieces;
            game.LastMove(board.MoveFrom, board.MoveTo);
            board.CurrTurn = game.m_Side;
            Save(board, QStringLiteral("%1/board-%2%3.png").arg(out, names[size], reverse ? "-turned" : ""));
        }

    TccBackGround background;
    background.SetChessResource(&resource);
    for (int i = 0; i < 4; ++i) {
        background.resize(300, 200);
        background.SetImageIndex(i);
        Save(background, QStringLiteral("%1/background-%2.png").arg(out).arg(i + 1));
    }

    TfrmEditPosition editor(&resource, game.GetFen());
    editor.show();
    if (!QTest::qWaitForWindowExposed(&editor))
        std::fprintf(stderr, "editor not shown\n");
    // Square 0x67 is row 6, column 7, which is e6, where the last move left the cannon. The piece
    // number is read before the next call empties the square.
    const int cannon = editor.Position().m_Squares[0x67];
    editor.ccBoardUnSelectSquare(0, 0, 0x67); // the cannon back into the box
    editor.ccBoxSelectSquare(0, 0, cannon); // and picked there
    Save(editor, out + "/editor.png");
    Save(*editor.ccBox, out + "/editor-box.png");

    TMiniBoard mini;
    mini.LoadImages();
    // Cells are numbered row by row, nine to a row: index 19 is row 2, column 1, and index 27 is
    // row 3, column 0.
    const int codes[32]
        = {12, 11, 10, 9, 8, 9, 10, 11, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 0, 0, 0, 0, 0, 13, 0, 14, 0, 14, 0, 14};
    for (int i = 0; i < 32; ++i)
        mini.Codes[static_cast<size_t>(i)] = codes[i];
    const int red[9] = {5, 4, 3, 2, 1, 2, 3, 4, 5};
    for (int c = 0; c < 9; ++c)
        mini.Codes[static_cast<size_t>(81 + c)] = red[c];
    for (int c : {0, 2, 4, 6, 8})
        mini.Codes[static_cast<size_t>(54 + c)] = 7;
    // Cells 64 and 70 are columns 1 and 7 of row 7, since 7 * 9 + 1 = 64.
    mini.Codes[64] = 6;
    mini.Codes[70] = 6;
    Save(mini, out + "/mini-board.png");
    return g_Failures ? 1 : 0;
}
