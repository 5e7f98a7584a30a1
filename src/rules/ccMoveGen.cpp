#include "rules/ccMoveGen.h"

int GenerateCandidates(const TccPosition& pos, int* moves, bool capturesOnly)
{
    const TccMoveTables& T = MoveTables();
    const uint8_t* squares = pos.m_Squares.data();
    const int side = pos.m_Side;
    const int tag = SideTag(side);
    int n = 0;
    auto add = [&](int s, int d) {
        const int q = squares[d];
        if (!(q & tag) && (q != 0 || !capturesOnly))
            moves[n++] = MakeMoveCode(s, d);
    };

    for (int p = tag; p < tag + 16; ++p) {
        const int s = pos.m_Pieces[p];
        if (s == 0)
            continue;
        switch (PieceKind(p)) {
        case 0:
            for (int d : {-16, -1, 1, 16})
                if (T.InPalace[s + d])
                    add(s, s + d);
            break;
        case 1:
            for (int d : {-17, -15, 15, 17})
                if (T.InPalace[s + d])
                    add(s, s + d);
            break;
        case 2:
            for (int d : {-34, -30, 30, 34}) {
                const int t = s + d;
                if (T.OnBoard[t] && !((s ^ t) & 0x80) && squares[s + d / 2] == 0)
                    add(s, t);
            }
            break;
        case 3:
            for (int i = 0; T.KnightTargets[s][i]; ++i)
                if (squares[T.KnightLegs[s][i]] == 0)
                    add(s, T.KnightTargets[s][i]);
            break;
        case 4:
        case 5: {
            const bool cannon = PieceKind(p) == 5;
            const int r = s >> 4, f = s & 15;
            const TSlideEntry& onRank = T.RankSlide[f - 3][pos.m_BitRanks[r]];
            const TSlideEntry& onFile = T.FileSlide[r - 3][pos.m_BitFiles[f]];
            if (!capturesOnly) {
                for (const uint8_t* t = onRank.Quiet; *t; ++t)
                    moves[n++] = MakeMoveCode(s, r * 16 + *t);
                for (const uint8_t* t = onFile.Quiet; *t; ++t)
                    moves[n++] = MakeMoveCode(s, *t * 16 + f);
            }
            for (const uint8_t* t = cannon ? onRank.CannonCapture : onRank.RookCapture; *t; ++t)
                add(s, r * 16 + *t);
            for (const uint8_t* t = cannon ? onFile.CannonCapture : onFile.RookCapture; *t; ++t)
                add(s, *t * 16 + f);
            break;
        }
        default: {
            const int fwd = side == 0 ? s - 16 : s + 16;
            if (T.OnBoard[fwd])
                add(s, fwd);
            const bool across = side == 0 ? !(s & 0x80) : (s & 0x80);
            if (across) {
                if (T.OnBoard[s - 1])
                    add(s, s - 1);
                if (T.OnBoard[s + 1])
                    add(s, s + 1);
            }
            break;
        }
        }
    }
    return n;
}

std::vector<int> GenerateLegalMoves(TccPosition& pos)
{
    int moves[kMaxCandidates];
    const int n = GenerateCandidates(pos, moves);
    std::vector<int> legal;
    for (int i = 0; i < n; ++i) {
        const unsigned captured = pos.MakeMove(moves[i]);
        if (!pos.IsInCheck(pos.m_Side))
            legal.push_back(moves[i]);
        pos.UnmakeMove(moves[i], captured);
    }
    return legal;
}

uint64_t Perft(TccPosition& pos, int depth)
{
    if (depth <= 0)
        return 1;
    int moves[kMaxCandidates];
    const int n = GenerateCandidates(pos, moves);
    const int side = pos.m_Side;
    uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned captured = pos.MakeMove(moves[i]);
        if (!pos.IsInCheck(side)) {
            if (depth == 1) {
                ++total;
            } else {
                pos.m_Side = 1 - side;
                total += Perft(pos, depth - 1);
                pos.m_Side = side;
            }
        }
        pos.UnmakeMove(moves[i], captured);
    }
    return total;
}

std::vector<std::pair<int, uint64_t>> PerftDivide(TccPosition& pos, int depth)
{
    std::vector<std::pair<int, uint64_t>> out;
    if (depth <= 0)
        return out;
    const int side = pos.m_Side;
    for (int move : GenerateLegalMoves(pos)) {
        const unsigned captured = pos.MakeMove(move);
        pos.m_Side = 1 - side;
        out.emplace_back(move, Perft(pos, depth - 1));
        pos.m_Side = side;
        pos.UnmakeMove(move, captured);
    }
    return out;
}
