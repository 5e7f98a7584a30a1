// Painting the board view: the program's own pictures, the start position and
// a marked last move, rendered into an image, without arrows and with five
// engine arrows, at each board size.
// With KELMIRA_ARROWS_PNG set to a file name, the medium board with three
// arrows (strengths 100, 60, 30) is also written there as a picture to look at,
// and the small board and the turned large board beside it (name-small.png,
// name-large-turned.png).
// Run: build/bench/bench_board
//      KELMIRA_ARROWS_PNG=/tmp/arrows.png build/bench/bench_board --benchmark_min_time=0.2
#include "board/ccBoard.h"
#include "rules/ccPosition.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cstdio>
#include <vector>

namespace {

TccResource& Resource()
{
    static TccResource resource;
    static const bool loaded = [] {
        resource.LoadImages(QStringLiteral(KELMIRA_SOURCE_DIR "/assets/png"));
        return true;
    }();
    (void)loaded;
    return resource;
}

TBoardArrow Arrow(const char* iccs, int strength)
{
    const int move = TccPosition::IccsToMove(iccs);
    return {move >> 8, move & 255, strength};
}

void SetUp(TccBoard& board, TBoardSize size, size_t arrows)
{
    static const std::vector<TBoardArrow> lines
        = {Arrow("h2e2", 100), Arrow("h0g2", 80), Arrow("b2e2", 60), Arrow("c3c4", 40), Arrow("b0c2", 20)};
    board.SetChessResource(&Resource());
    board.SetBoardSize(size);
    board.MoveFrom = TccPosition::IccsToMove("g3g4") >> 8;
    board.MoveTo = TccPosition::IccsToMove("g3g4") & 255;
    board.SetArrows(std::vector<TBoardArrow>(lines.begin(), lines.begin() + static_cast<long>(arrows)));
}

void BM_PaintBoard(benchmark::State& state)
{
    TccBoard board;
    SetUp(board, static_cast<TBoardSize>(state.range(0)), static_cast<size_t>(state.range(1)));
    QImage image(board.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        board.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaintBoard)
    ->ArgNames({"size", "arrows"})
    ->ArgsProduct({{bsSmall, bsMedium, bsLarge}, {0, 5}})
    ->Unit(benchmark::kMicrosecond);

bool SavePicture(const QString& file, TBoardSize size, bool reverse)
{
    TccBoard board;
    board.SetChessResource(&Resource());
    board.SetBoardSize(size);
    board.SetReverse(reverse);
    board.SetArrows({Arrow("h2e2", 100), Arrow("h0g2", 60), Arrow("b2e2", 30)});
    QImage image(board.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    board.render(&image);
    const bool saved = image.save(file);
    std::printf("%s %s\n", saved ? "wrote" : "cannot write", qPrintable(file));
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString picture = qEnvironmentVariable("KELMIRA_ARROWS_PNG");
    if (!picture.isEmpty()) {
        // The medium board there, the small and the turned large board beside it.
        QString stem = picture;
        if (stem.endsWith(QStringLiteral(".png")))
            stem.chop(4);
        if (!SavePicture(picture, bsMedium, false) || !SavePicture(stem + "-small.png", bsSmall, false)
            || !SavePicture(stem + "-large-turned.png", bsLarge, true))
            return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
