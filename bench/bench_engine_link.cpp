// Engine link throughput: a fake engine floods "info" lines through the
// channel and the driver; and the time from a "bestmove" reaching the driver
// to the queued next search being written to the engine.
// Run: build/bench/bench_engine_link [LINES]   (default 200000)
#include "engine/Engine.h"
#include "engine/EventWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 200000;
    QTemporaryDir dir;
    QFile script(dir.filePath("script.txt"));
    script.open(QIODevice::WriteOnly);
    script.write(QStringLiteral("on uci: say id name flood | say uciok\n"
                                "on go: flood %1 info depth 12 seldepth 20 score 35 time 1234 nodes 987654 nps 800000 "
                                "pv h2e2 h9g7 h0g2 i9h9 i0h0 b9c7 | say bestmove h2e2 ponder h9g7\n")
                     .arg(lines)
                     .toUtf8());
    script.close();
    qputenv("KELMIRA_FAKE_SCRIPT", dir.filePath("script.txt").toUtf8());

    CEngine engine;
    TEngineTimings t;
    t.StartPauseMs = 0;
    engine.SetTimings(t);
    qint64 received = 0;
    int bestmoves = 0;
    QElapsedTimer clock;
    qint64 bestAt = 0;
    bool awaitingQueued = false;
    std::vector<double> latencyUs;
    engine.OnEngineOutput = [&](CEngine*, const TEngineBatch& batch) {
        received += batch.Lines.size();
        for (const TEngineLine& l : batch.Lines)
            if (l.Kind == TEngineLineKind::BestMove) {
                ++bestmoves;
                bestAt = clock.nsecsElapsed();
                awaitingQueued = true;
            }
    };
    engine.OnSendLine = [&](CEngine*, const QString& line) {
        if (line.startsWith(QLatin1String("go")) && awaitingQueued) {
            latencyUs.push_back((clock.nsecsElapsed() - bestAt) / 1000.0);
            awaitingQueued = false;
        }
    };
    if (!engine.LoadEngine(FAKE_ENGINE, dir.path())) {
        std::fprintf(stderr, "fake engine did not start\n");
        return 1;
    }
    WaitUntil([&] { return engine.FReady(); }, 5000);

    // Throughput: one search whose output is the flood.
    received = 0;
    clock.start();
    engine.Go("fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", "go infinite");
    WaitUntil([&] { return bestmoves == 1; }, 120000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    std::printf(
        "%lld lines in %.3f s: %.0f lines per second\n", static_cast<long long>(received), seconds, received / seconds);

    // Latency: searches queued behind a running one, 50 times.
    bestmoves = 0;
    latencyUs.clear();
    bestAt = 0;
    for (int i = 0; i < 50; ++i) {
        awaitingQueued = false;
        engine.Go("fen 3k5/9/9/9/9/9/9/9/9/4K4 w - - 0 1", "go depth 1");
        engine.Go("fen 3k5/9/9/9/9/9/9/9/9/4K4 w - - 0 1", "go depth 2"); // queued
        WaitUntil([&] { return bestmoves >= 2 * (i + 1); }, 120000);
    }
    std::sort(latencyUs.begin(), latencyUs.end());
    if (!latencyUs.empty())
        std::printf("bestmove to queued search written: median %.1f us, worst %.1f us (%zu searches)\n",
            latencyUs[latencyUs.size() / 2], latencyUs.back(), latencyUs.size());
    return 0;
}
