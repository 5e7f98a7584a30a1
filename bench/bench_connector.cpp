// One scan of the screen connector against the test opponent's board on an X
// server: read the board window, 90 signatures, plausibility, the difference
// with the last reading. Run under an X server: bench/connector_scan.sh.
#include "connector/Connector.h"
#include "connector/x11/X11Screen.h"

#include "ChildProcess.h"
#include "SmoothBoard.h"

#include <benchmark/benchmark.h>

#include <sstream>

namespace {

using namespace std::chrono_literals;

// The opponent's board window: 480 x 530 pixels (pitch 50, margin 40).
struct TBoardUnderX {
    TBoardUnderX()
        : Opponent(KELMIRA_OPPONENT, {"--pitch", "50", "--margin", "40", "--at", "0,0"})
    {
        if (const auto ready = Opponent.WaitFor("ready ", 10s)) {
            std::istringstream in(ready->substr(6));
            in >> Top >> Board;
        }
        Scheme.proj_name = "bench";
        Scheme.title = "XQ Opponent";
        Ok = Top != 0 && Calibrate(Screen, Board, {40, 40}, Scheme);
    }
    TChildProcess Opponent;
    TX11Screen Screen;
    TWindowId Top = 0, Board = 0;
    TConnConfig Scheme;
    bool Ok = false;
};

TBoardUnderX& Shared()
{
    static TBoardUnderX board;
    return board;
}

// Time without timers: the scans are called directly.
class TStillTimers : public ITimerService {
    struct TTimer : IIntervalTimer {
        void Start(int ms) override { m_Interval = ms, m_Active = true; }
        void Stop() override { m_Active = false; }
        bool Active() const override { return m_Active; }
        int Interval() const override { return m_Interval; }
        int m_Interval = 0;
        bool m_Active = false;
    };

public:
    uint32_t TickCount() override { return 0; }
    std::unique_ptr<IIntervalTimer> CreateTimer(std::function<void()>) override { return std::make_unique<TTimer>(); }
};

void ScanTick(benchmark::State& state, bool sharedMemory)
{
    TBoardUnderX& board = Shared();
    if (!board.Ok) {
        state.SkipWithError("no X server or opponent");
        return;
    }
    TX11Screen screen({}, sharedMemory);
    TStillTimers timers;
    TConnector link(screen, timers);
    link.SetConfig(&board.Scheme);
    link.StartLink(board.Top, -1);
    if (!link.Synced()) {
        state.SkipWithError("the board did not read");
        return;
    }
    for (auto _ : state)
        link.ScanTick();
    state.counters["board"] = benchmark::Counter(static_cast<double>(board.Scheme.square_width + 1));
}

void BM_ScanTick_SharedMemory(benchmark::State& state)
{
    ScanTick(state, true);
}
BENCHMARK(BM_ScanTick_SharedMemory)->Unit(benchmark::kMicrosecond);

void BM_ScanTick_GetImage(benchmark::State& state)
{
    ScanTick(state, false);
}
BENCHMARK(BM_ScanTick_GetImage)->Unit(benchmark::kMicrosecond);

// The part that does not depend on the server: 90 signatures from the image.
void BM_Signatures_FromMemory(benchmark::State& state)
{
    TBoardUnderX& board = Shared();
    TBoardSampler sampler;
    TBoardSignatures signatures;
    if (!board.Ok || !sampler.SampleBoard(board.Screen, board.Board, board.Scheme, signatures)) {
        state.SkipWithError("no X server or opponent");
        return;
    }
    const TPixelImage image = sampler.Image();
    const int left = board.Scheme.SampleLeft(0), top = board.Scheme.SampleTop(0);
    for (auto _ : state) {
        sampler.SampleImage(image, left, top, board.Scheme, signatures);
        benchmark::DoNotOptimize(signatures);
    }
}
BENCHMARK(BM_Signatures_FromMemory)->Unit(benchmark::kMicrosecond);

void BM_ReadRect_Board(benchmark::State& state)
{
    TBoardUnderX& board = Shared();
    TPixelImage image;
    const TScreenRect rect {0, 0, 480, 530};
    if (!board.Ok || !board.Screen.ReadRect(board.Board, rect, image)) {
        state.SkipWithError("no X server or opponent");
        return;
    }
    for (auto _ : state)
        board.Screen.ReadRect(board.Board, rect, image);
}
BENCHMARK(BM_ReadRect_Board)->Unit(benchmark::kMicrosecond);

// A board at a pitch of no whole number of pixels (a 50-pixel board in a
// browser at 125 %, 150 % and 200 %), anti-aliased: every cell is told by its
// picture. From memory, so the figure is the reading alone.
void BM_Read_Pictures(benchmark::State& state)
{
    TFakeScreen screen;
    TSmoothBoard board;
    board.Pitch = static_cast<double>(state.range(0)) / 100;
    board.X = board.Y = 0.8 * board.Pitch + 0.25;
    const TWindowId top = screen.Add(0, {0, 0, board.Width() + 20, board.Height() + 20}, "web");
    const TWindowId window = screen.Add(top, {0, 0, board.Width(), board.Height()}, "");
    board.Paint(screen, window, CodesFromPlacement(InitialPlacement));
    TConnConfig scheme;
    TCalibrationReport report;
    if (!Calibrate(screen, window, {static_cast<int>(board.X), static_cast<int>(board.Y)}, scheme, report)) {
        state.SkipWithError(report.Describe().c_str());
        return;
    }
    TBoardReader reader;
    reader.SetScheme(scheme);
    TPixelImage image;
    const TScreenRect area = reader.Area();
    screen.ReadRect(window, area, image);
    TReading reading;
    for (auto _ : state) {
        reader.ReadImage(image, area.X, area.Y, reading);
        benchmark::DoNotOptimize(reading);
    }
    state.counters["unsure"] = reading.Unsure;
}
BENCHMARK(BM_Read_Pictures)->Arg(6250)->Arg(7500)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Calibrate(benchmark::State& state)
{
    TBoardUnderX& board = Shared();
    if (!board.Ok) {
        state.SkipWithError("no X server or opponent");
        return;
    }
    TConnConfig scheme = board.Scheme;
    for (auto _ : state)
        benchmark::DoNotOptimize(Calibrate(board.Screen, board.Board, {40, 40}, scheme));
}
BENCHMARK(BM_Calibrate)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
