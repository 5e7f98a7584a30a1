#pragma once

#include "rules/ccPosition.h"

#include <cstdint>
#include <span>

// Static evaluation, in centipawns from red's view unless said otherwise.
//
// It is a weighted sum of features: a value for every piece on every square
// (material and place together; the board is seen from red, black pieces use
// the square turned by 180 degrees, and the two wings share their values), and
// terms counted at the leaf: mobility, material that grows in worth as the
// pieces come off, king safety, open files, linked pawns and pairs of pieces.
// Every feature counts red's minus black's, so the evaluation is symmetric.
// An ending that the side ahead cannot win by force is then scaled down.

// Indices of the weights.
enum TEvalWeight : int {
    kWeightPst = 0, // 7 kinds x 10 rows x 5 files from the wing to the middle
    kWeightMobility = kWeightPst + 350, // knight, rook, cannon: squares they reach
    kWeightLate = kWeightMobility + 3, // rook, knight, cannon, crossed pawn: extra worth as pieces come off
    kWeightHollowCannon = kWeightLate + 4, // a cannon facing the other king with nothing between
    kWeightCannonOnKingLine, // a cannon on the other king's file or rank, behind pieces
    kWeightNearKing, // rook, knight, cannon, crossed pawn next to the other palace
    kWeightMissingAdvisor = kWeightNearKing + 4, // per advisor the other side lacks, per own rook, knight, cannon
    kWeightMissingBishop = kWeightMissingAdvisor + 3, // the same for bishops
    kWeightRookOpenFile = kWeightMissingBishop + 3, // no pawn on the rook's file
    kWeightRookHalfOpenFile, // no own pawn on the rook's file
    kWeightLinkedPawns, // two crossed pawns side by side
    kWeightTwoRooks,
    kWeightKnightAndCannon,
    kWeightAttackSquared, // the square of the attackers next to the other palace (five at most)
    kWeightAttackWithoutAdvisors, // those attackers per advisor the other side lacks
    kWeightLatePst, // the square values' change from the middle game to the ending, as kWeightPst
    kWeightCount = kWeightLatePst + 350
};

// The weights the engine plays with.
std::span<const int, kWeightCount> DefaultWeights();

// The phase the late weights are scaled by: 0 with all rooks, knights and
// cannons on the board, kLateMax with none.
constexpr int kLateMax = 32;
int Lateness(const TccPosition& pos);

// Index of the square weight of a piece number on a square, and of its late part.
int PstIndex(int piece, int sq);
inline int LatePstIndex(int piece, int sq)
{
    return kWeightLatePst + PstIndex(piece, sq) - kWeightPst;
}

// Receives the leaf features of a position: Add for plain ones, AddLate for
// those scaled by Lateness / kLateMax. Values are red's count minus black's.
template <class TSink> void LeafFeatures(const TccPosition& pos, TSink& sink);

// The leaf part of the evaluation (everything but the square weights), from
// red's view; lateSquares, the late parts of the square weights, is scaled with it.
int LeafEval(const TccPosition& pos, std::span<const int, kWeightCount> weights, int lateSquares = 0);

// Sixteenths of the evaluation kept in an ending the side ahead (by the sign of
// redScore) cannot win by force; 16 in every other position.
int DrawScale(const TccPosition& pos, int redScore);

// Value of piece number p (16..47) standing on square sq with the default
// weights, positive for red's pieces and negative for black's; and the late
// part of that value, counted as the pieces come off.
int PieceSquareValue(int piece, int sq);
int LatePieceSquareValue(int piece, int sq);

// Material of a kind (0 king .. 6 pawn) alone, for move ordering and exchanges.
int KindValue(int kind);

#include "EvaluationFeatures.inl"
