// Draws a picture of the scheme dialogs at work, for people to look at: the
// test opponent on the left, the scheme manager and over it the editor whose
// spy rests on black's top-left rook (the black frame marks the window under
// it, the mini board shows the board as calibrated). A second picture shows
// the manager testing the stored scheme live, and SPY.png.editor.png the
// editor alone after the drag. With a SCALE the other program is the test
// opponent's web page in Chromium at that device scale. Run under an X server:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/kelmira_scheme_dialogs_picture SPY.png TEST.png
//   xvfb-run -a -s "-screen 0 1600x1280x24" build/bin/kelmira_scheme_dialogs_picture SPY.png TEST.png 1.25
#include "connector/QtTimers.h"
#include "connector/x11/X11Screen.h"
#include "db/Sqlite.h"
#include "ui/Prompt.h"
#include "ui/SchemeDialogs.h"

#include "BrowserBoard.h"
#include "ChildProcess.h"
#include "TempDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

namespace {

void Pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(5ms);
    }
}

QSize ShotSize(1200, 560);

bool Shoot(const char* path)
{
    if (QGuiApplication::primaryScreen()
            ->grabWindow(0)
            .copy(QRect(QPoint(0, 0), ShotSize))
            .save(QString::fromLocal8Bit(path)))
        return true;
    std::cerr << "cannot write " << path << "\n";
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: kelmira_scheme_dialogs_picture SPY.png TEST.png [SCALE]\n";
        return 2;
    }
    TX11Screen screen;
    const double scale = argc == 4 ? std::atof(argv[3]) : 0;
    std::unique_ptr<TChildProcess> xOpponent;
    std::unique_ptr<TBrowserBoard> page;
    TChildProcess* opponent = nullptr;
    TWindowId board = 0;
    QPoint rook;
    if (scale > 0) {
        page = std::make_unique<TBrowserBoard>(screen, scale, std::vector<std::string> {}, KELMIRA_OPPONENT);
        if (!page->Top) {
            std::cerr << "the page did not come up in Chromium\n";
            return 1;
        }
        opponent = page->Opponent.get();
        const auto at = screen.WindowRect(page->Top);
        rook = QPoint(at->X + page->TopLeftPiece().X, at->Y + page->TopLeftPiece().Y);
        board = screen.WindowAt({rook.x(), rook.y()});
        ShotSize = QSize(static_cast<int>(500 * scale) + 700, static_cast<int>(550 * scale) + 10);
    } else {
        xOpponent = std::make_unique<TChildProcess>(
            KELMIRA_OPPONENT, std::vector<std::string> {"--pitch", "40", "--at", "0,0"});
        const auto ready = xOpponent->WaitFor("ready ", 10s);
        if (!ready) {
            std::cerr << "the opponent did not start\n";
            return 1;
        }
        opponent = xOpponent.get();
        TWindowId top = 0;
        std::istringstream(ready->substr(6)) >> top >> board;
        const auto rect = screen.WindowRect(board);
        if (!rect) {
            std::cerr << "no board window\n";
            return 1;
        }
        rook = QPoint(rect->X + 40, rect->Y + 40);
    }
    const int left = scale > 0 ? static_cast<int>(500 * scale) + 20 : 560;

    TTempDir dir;
    TSqliteDatabase db(dir.File("connect.bin"), TSqliteDatabase::omCreate);
    TConnStore::EnsureTable(db);
    TConnConfig other;
    other.proj_name = "天天象棋";
    other.title = "天天象棋;对局";
    TConnStore(db).Save(other, "");

    TQtTimerService timers;
    TMessageBoxPrompt prompt;
    TfrmViewConfig manager(db, screen, timers, &prompt, "");
    manager.move(left, 40);
    manager.show();
    Pump(200);

    TfrmEditConfig editor(db, screen, &prompt, TConnConfig {}, &manager);
    editor.move(left + 340, 40);
    editor.show();
    Pump(200);
    editor.SpyPress();
    editor.SpyMove(rook);
    Pump(100);
    editor.SpyMove(rook);
    Pump(300);
    if (!Shoot(argv[1]))
        return 1;
    editor.SpyRelease();
    Pump(100);
    std::cerr << "editor " << editor.width() << "x" << editor.height() << ", manager " << manager.width() << "x"
              << manager.height() << "\n";
    editor.grab().save(QString::fromLocal8Bit(argv[1]) + ".editor.png");
    editor.edtProjName->setText(QStringLiteral("XQ Opponent"));
    editor.btnOK->click();
    editor.hide();

    // The manager lists the new scheme; its live test reads the opponent.
    manager.RunEditor = [](TfrmEditConfig&) { return 0; };
    TfrmViewConfig reopened(db, screen, timers, &prompt, "XQ Opponent");
    manager.hide();
    reopened.move(left, 40);
    reopened.show();
    opponent->Send("move h2e2");
    Pump(300);
    reopened.btnTest->click();
    Pump(500);
    const bool ok = Shoot(argv[2]);
    opponent->Send("quit");
    return ok ? 0 : 1;
}
