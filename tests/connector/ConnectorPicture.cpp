// Draws a picture of the link at work, for people to look at: the test
// opponent on the left, on the right our live scheme test on the mini board
// and the game the link has seen. Run under an X server:
//   xvfb-run -a -s "-screen 0 1024x640x24" build/bin/kelmira_connector_picture OUT.png
#include "connector/Connector.h"
#include "connector/QtTimers.h"
#include "connector/x11/X11Screen.h"
#include "rules/Gbk.h"
#include "ui/SchemeTestView.h"

#include "ChildProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <iostream>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Waits while keeping Qt's event loop turning; a plain sleep would hold up the timers and
// repainting that the link and the view depend on. The short sleep keeps the loop from spinning,
// and the wait may run a few milliseconds over.
void Pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(5ms);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // QApplication has already taken Qt's own options out of argc, so only the remaining arguments
    // are counted.
    if (argc != 2) {
        std::cerr << "usage: kelmira_connector_picture OUT.png\n";
        return 2;
    }
    TChildProcess opponent(KELMIRA_OPPONENT, {"--pitch", "40", "--highlight", "--animate", "150", "--at", "0,0"});
    const auto ready = opponent.WaitFor("ready ", 10s);
    if (!ready) {
        std::cerr << "the opponent did not start\n";
        return 1;
    }
    TWindowId top = 0, board = 0;
    // The line reads "ready", then the two window ids; substr(6) skips the word and its space.
    std::istringstream(ready->substr(6)) >> top >> board;

    TX11Screen screen;
    TQtTimerService timers;
    TConnConfig scheme;
    scheme.proj_name = "XQ Opponent";
    scheme.title = "XQ Opponent";
    // Has to come before any move is sent, because calibration recognises the pieces from the
    // initial position. {40, 40} is the centre of cell 0 in the board window.
    if (!Calibrate(screen, board, {40, 40}, scheme)) {
        std::cerr << "calibration failed\n";
        return 1;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Kelmira - 连线"));
    auto* layout = new QVBoxLayout(&window);
    auto* caption = new QLabel(QStringLiteral("连接测试: 方案 <%1>").arg(QString::fromStdString(scheme.proj_name)));
    auto* view = new TSchemeTestView(screen, timers);
    auto* seen = new QLabel;
    seen->setWordWrap(true);
    seen->setMinimumWidth(300);
    layout->addWidget(caption);
    layout->addWidget(view);
    layout->addWidget(seen, 1);
    // Right of the opponent, which sits at 0,0, so that neither window covers the other while it
    // is read or in the final picture.
    window.move(560, 0);
    window.resize(340, 520);
    window.show();

    TConnector link(screen, timers);
    link.SetConfig(&scheme);
    link.SetScanInterval(50);
    QString text;
    // A new reference starts the text afresh; when sync is lost, the moves seen so far stay on
    // show.
    link.OnSyncChanged = [&](bool synced) {
        if (synced)
            text = QStringLiteral("参考局面:\n%1\n\n").arg(QString::fromStdString(link.RefFen()));
        seen->setText(text);
    };
    link.OnMove = [&](TConnector*, int from, int to, int) {
        // By the time OnMove is called the move is already in the list, so back() is the one being
        // reported.
        const auto& entry = link.LinkPosition().m_MoveList.back();
        text += QStringLiteral("%1. %2 %3\n")
                    .arg(link.MoveCount())
                    .arg(QString::fromStdString(TccPosition::MoveToIccs(from * 256 + to)))
                    .arg(QString::fromStdString(GbkToUtf8(entry.ChineseText)));
        seen->setText(text);
    };
    // Started after the callbacks are set, since StartLink can report the first sync before it
    // returns.
    link.StartLink(top, -1);
    view->Start(scheme);
    for (const char* move : {"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7", "b0c2"}) {
        opponent.Send(std::string("move ") + move);
        // Leaves time for the 150 ms animation and several 50 ms scans. Sent faster, two moves
        // could fall between scans and be ignored.
        Pump(400);
    }
    Pump(300);
    // Window 0 stands for the whole screen, which brings both windows into one picture.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    if (!shot.save(QString::fromLocal8Bit(argv[1]))) {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }
    opponent.Send("quit");
    return 0;
}
