// The scheme editor on a real X server: the pointer, moved and pressed as if
// by the user, drags the spy over the test opponent's board, and the scheme
// it stores reads that board.
// Before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "board/MiniBoard.h"
#include "connector/Connector.h"
#include "connector/QtTimers.h"
#include "connector/x11/X11Screen.h"
#include "db/Sqlite.h"
#include "ui/Prompt.h"
#include "ui/SchemeDialogs.h"

#include "ChildProcess.h"
#include "FakeScreen.h"
#include "TempDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

#include <X11/Xlib.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs the event loop until done() holds or a generous limit passes; the
// result says which.
bool PumpUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Lets the X server and the event loop catch up with input just sent.
void Settle()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 100) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(5ms);
    }
}

class TSilentPrompt : public IPrompt {
public:
    void ErrorBox(const QString& text) override { Boxes << text; }
    void Information(const QString&, const QString& text) override { Boxes << text; }
    void Error(const QString&, const QString& text) override { Boxes << text; }
    bool Question(const QString&, const QString&) override { return false; }
    QStringList Boxes;
};

TEST(SchemeEditorUnderX, TheSpyDraggedOverTheBoardMakesASchemeThatReadsIt)
{
    TX11Screen screen;
    ASSERT_TRUE(screen.IsOpen()) << "no X display";
    TChildProcess opponent(KELMIRA_OPPONENT, {"--pitch", "40", "--at", "0,0"});
    const auto ready = opponent.WaitFor("ready ", 10s);
    ASSERT_TRUE(ready) << "the opponent did not start";
    TWindowId top = 0, board = 0;
    std::istringstream(ready->substr(6)) >> top >> board;
    const auto boardRect = screen.WindowRect(board);
    ASSERT_TRUE(boardRect);

    TTempDir dir;
    TSqliteDatabase db(dir.File("connect.bin"), TSqliteDatabase::omCreate);
    TConnStore::EnsureTable(db);
    TSilentPrompt prompt;
    TfrmEditConfig editor(db, screen, &prompt, TConnConfig {});
    editor.move(700, 100);
    editor.show();
    ASSERT_TRUE(PumpUntil([&] { return editor.windowHandle() && editor.windowHandle()->isExposed(); }));

    // Press on the spy: the drag starts and the picture goes.
    const QPoint spy = editor.imgSpy->mapToGlobal(editor.imgSpy->rect().center());
    screen.MovePointer({spy.x(), spy.y()});
    Settle();
    screen.InjectButton(true);
    ASSERT_TRUE(PumpUntil([&] { return editor.Dragging(); }));
    EXPECT_FALSE(editor.imgSpy->isVisible());

    // Onto black's rook: the board window is marked and its program's title offered.
    const TScreenPoint rook {boardRect->X + 40, boardRect->Y + 40};
    screen.MovePointer({rook.X - 1, rook.Y});
    ASSERT_TRUE(PumpUntil([&] { return editor.MarkedWindow() == board; }));
    EXPECT_TRUE(editor.Frame()->isVisible());
    EXPECT_EQ(editor.Frame()->geometry(), QRect(boardRect->X, boardRect->Y, boardRect->Width, boardRect->Height));
    EXPECT_EQ(editor.edtProjName->text().toStdString(), screen.WindowText(top));
    // The keyword leaves out the state the title shows ("XQ Opponent - 空闲").
    EXPECT_EQ(editor.edtHwndCaption->text(), QStringLiteral("XQ Opponent"));
    // Resting on it: calibrated, and the mini board shows the start position.
    screen.MovePointer(rook);
    const auto initial = CodesFromPlacement(InitialPlacement);
    ASSERT_TRUE(PumpUntil([&] { return editor.MiniBoard->Codes == initial; }));
    EXPECT_EQ(editor.Scheme().square_width, 39);

    screen.InjectButton(false);
    ASSERT_TRUE(PumpUntil([&] { return !editor.Dragging(); }));
    EXPECT_FALSE(editor.Frame()->isVisible());
    EXPECT_TRUE(editor.imgSpy->isVisible());

    editor.edtProjName->setText(QStringLiteral("XQ Opponent"));
    editor.btnOK->click();
    EXPECT_TRUE(prompt.Boxes.isEmpty()) << prompt.Boxes.join("; ").toStdString();
    const auto stored = TConnStore(db).Find("XQ Opponent");
    ASSERT_TRUE(stored);

    // The stored scheme finds the opponent and reads its board, as the link will.
    EXPECT_EQ(FindSchemeWindow(screen, *stored), top);
    const auto topRect = screen.WindowRect(top);
    ASSERT_TRUE(topRect);
    EXPECT_EQ(screen.WindowAt({topRect->X + stored->formx, topRect->Y + stored->formy}), board);
    TBoardSampler sampler;
    TBoardSignatures signatures {};
    ASSERT_TRUE(sampler.SampleBoard(screen, board, *stored, signatures));
    TReading reading;
    ReadCodes(signatures, SignatureTable(*stored), reading);
    EXPECT_EQ(reading.Codes, initial);
    // A game begins over there: the title's state changes, the keyword still finds it.
    opponent.Send("state 对局");
    ASSERT_TRUE(PumpUntil([&] { return screen.WindowText(top) == "XQ Opponent - 对局"; }));
    EXPECT_EQ(FindSchemeWindow(screen, *stored), top);
    opponent.Send("quit");
}

} // namespace

int main(int argc, char** argv)
{
    // A real X display: these tests move the real pointer.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // A connection held for the whole run: an X server that sees its last
    // client go resets itself and refuses connections meanwhile.
    Display* keeper = XOpenDisplay(nullptr);
    if (!keeper) {
        std::fprintf(stderr, "cannot open display: these tests need an X server (xvfb-run)\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    XCloseDisplay(keeper);
    return result;
}
