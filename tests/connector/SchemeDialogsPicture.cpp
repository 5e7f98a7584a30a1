// Draws a picture of the scheme dialogs at work, for people to look at: the
// test opponent on the left, the scheme manager and over it the editor whose
// spy rests on black's top-left rook (the black frame marks the window under
// it, the mini board shows the board as calibrated). A second picture shows
// the manager testing the stored scheme live, and SPY.png.editor.png the
// editor alone after the drag. Run under an X server:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/kelmira_scheme_dialogs_picture SPY.png TEST.png
#include "connector/QtTimers.h"
#include "connector/x11/X11Screen.h"
#include "db/Sqlite.h"
#include "ui/Prompt.h"
#include "ui/SchemeDialogs.h"

#include "ChildProcess.h"
#include "TempDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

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

bool Shoot(const char* path)
{
    if (QGuiApplication::primaryScreen()->grabWindow(0).copy(0, 0, 1200, 560).save(QString::fromLocal8Bit(path)))
        return true;
    std::cerr << "cannot write " << path << "\n";
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: kelmira_scheme_dialogs_picture SPY.png TEST.png\n";
        return 2;
    }
    TChildProcess opponent(KELMIRA_OPPONENT, {"--pitch", "40", "--at", "0,0"});
    const auto ready = opponent.WaitFor("ready ", 10s);
    if (!ready) {
        std::cerr << "the opponent did not start\n";
        return 1;
    }
    TWindowId top = 0, board = 0;
    std::istringstream(ready->substr(6)) >> top >> board;

    TTempDir dir;
    TSqliteDatabase db(dir.File("connect.bin"), TSqliteDatabase::omCreate);
    TConnStore::EnsureTable(db);
    TConnConfig other;
    other.proj_name = "天天象棋";
    other.title = "天天象棋;对局";
    TConnStore(db).Save(other, "");

    TX11Screen screen;
    TQtTimerService timers;
    TMessageBoxPrompt prompt;
    TfrmViewConfig manager(db, screen, timers, &prompt, "");
    manager.move(560, 40);
    manager.show();
    Pump(200);

    TfrmEditConfig editor(db, screen, &prompt, TConnConfig {}, &manager);
    editor.move(900, 40);
    editor.show();
    Pump(200);
    const auto rect = screen.WindowRect(board);
    if (!rect) {
        std::cerr << "no board window\n";
        return 1;
    }
    const QPoint rook(rect->X + 40, rect->Y + 40);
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
    reopened.move(560, 40);
    reopened.show();
    opponent.Send("move h2e2");
    Pump(300);
    reopened.btnTest->click();
    Pump(500);
    const bool ok = Shoot(argv[2]);
    opponent.Send("quit");
    return ok ? 0 : 1;
}
