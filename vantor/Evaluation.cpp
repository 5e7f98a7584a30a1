#include "Evaluation.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

constexpr int kMaterial[7] = {0, 200, 200, 400, 900, 450, 100};

constexpr int kWeights[] = {
#include "EvalWeights.inc"
};
static_assert(std::size(kWeights) == kWeightCount, "EvalWeights.inc holds one value per weight");

// Full values per kind and red square with the default weights, built once.
struct TValues {
    std::array<std::array<int16_t, 256>, 7> Red {};
    std::array<std::array<int16_t, 256>, 7> LateRed {};
    TValues()
    {
        for (int kind = 0; kind < 7; ++kind)
            for (int sq = 0; sq < 256; ++sq) {
                const int r = sq >> 4, f = sq & 15;
                if (r < 3 || r > 12 || f < 3 || f > 11)
                    continue;
                const int piece = 16 + (kind == 0 ? 0 : 2 * kind - 1);
                Red[kind][sq] = static_cast<int16_t>(kWeights[PstIndex(piece, sq)]);
                LateRed[kind][sq] = static_cast<int16_t>(kWeights[LatePstIndex(piece, sq)]);
            }
    }
};

const TValues& Values()
{
    static const TValues values;
    return values;
}

// Adds up the leaf features with the weights.
struct TWeightedSum {
    std::span<const int, kWeightCount> Weights;
    int Plain = 0;
    int Late = 0;
    void Add(int index, int value) { Plain += Weights[index] * value; }
    void AddLate(int index, int value) { Late += Weights[index] * value; }
};

} // namespace

std::span<const int, kWeightCount> DefaultWeights()
{
    return std::span<const int, kWeightCount>(kWeights);
}

int PstIndex(int piece, int sq)
{
    const int kind = PieceKind(piece);
    if (PieceSide(piece) == 1)
        sq = 254 - sq; // black's pieces on the turned board
    const int row = RankOf(sq) - 3, file = FileOf(sq) - 3;
    return kWeightPst + kind * 50 + row * 5 + std::min(file, 8 - file);
}

int Lateness(const TccPosition& pos)
{
    int phase = 0;
    for (int side = 0; side < 2; ++side)
        phase += 4 * EvalDetail::PieceCount(pos, side, 7, 8) + 2 * EvalDetail::PieceCount(pos, side, 5, 6)
            + 2 * EvalDetail::PieceCount(pos, side, 9, 10);
    return kLateMax - std::min(phase, kLateMax);
}

int LeafEval(const TccPosition& pos, std::span<const int, kWeightCount> weights, int lateSquares)
{
    TWeightedSum sum {weights};
    LeafFeatures(pos, sum);
    return sum.Plain + (sum.Late + lateSquares) * Lateness(pos) / kLateMax;
}

int DrawScale(const TccPosition& pos, int redScore)
{
    if (redScore == 0)
        return 16;
    const int strong = redScore > 0 ? 0 : 1, weak = 1 - strong;
    using EvalDetail::PieceCount;
    const int rooks = PieceCount(pos, strong, 7, 8);
    const int minors = PieceCount(pos, strong, 5, 6) + PieceCount(pos, strong, 9, 10);
    const int pawns = PieceCount(pos, strong, 11, 15);
    const int defenders = PieceCount(pos, weak, 1, 4);
    const int weakPieces = PieceCount(pos, weak, 5, 10);
    if (pawns > 0)
        return 16;
    // Nothing that can give mate.
    if (rooks == 0 && minors == 0)
        return 0;
    // A lone knight or cannon against any defender.
    if (rooks == 0 && minors == 1 && defenders + weakPieces > 0)
        return 2;
    // A lone rook against full defenders, or against a piece and two defenders.
    if (rooks == 1 && minors == 0 && (defenders == 4 || (weakPieces > 0 && defenders >= 2)))
        return 2;
    return 16;
}

namespace {

// A square value of the default weights from one of the tables by kind and red square.
int SquareValue(const std::array<std::array<int16_t, 256>, 7>& red, int piece, int sq)
{
    if (piece < 16 || piece > 47 || sq < 0 || sq > 254)
        return 0; // off the board (255 has no turned square)
    const int r = sq >> 4, f = sq & 15;
    if (r < 3 || r > 12 || f < 3 || f > 11)
        return 0;
    const int kind = PieceKind(piece);
    return PieceSide(piece) == 0 ? red[kind][sq] : -red[kind][254 - sq];
}

} // namespace

int PieceSquareValue(int piece, int sq)
{
    return SquareValue(Values().Red, piece, sq);
}

int LatePieceSquareValue(int piece, int sq)
{
    return SquareValue(Values().LateRed, piece, sq);
}

int KindValue(int kind)
{
    return kMaterial[kind];
}
