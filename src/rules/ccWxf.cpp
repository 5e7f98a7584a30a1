// Writing one move in WXF: four ASCII characters, files counted from the
// mover's right, as C2.5, H8+7, R+.3 or, for tandem pawns, P+.4, ++.4, 3-.4.
#include "rules/MoveTextSymbols.h"
#include "rules/ccPosition.h"

#include <array>
#include <cstdlib>

using namespace MoveText;

std::string TccPosition::MoveToWxf(int move)
{
    const int src = SrcOf(move), dst = DstOf(move);
    if (src < 0 || src > 255 || !m_Tables->OnBoard[src] || !m_Tables->OnBoard[dst])
        return {};
    const int p = m_Squares[src];
    if (p < 16 || p > 47 || PieceSide(p) != m_Side)
        return {};
    const int kind = PieceKind(p);

    int n, m, dn, dm;
    ToView(m_Side, src, n, m);
    ToView(m_Side, dst, dn, dm);
    const char action = dm == m ? '.' : dm < m ? '+' : '-';
    // Advisors, elephants and horses always name the file they land on.
    const bool landingFile = action == '.' || (kind >= 1 && kind <= 3);
    const char value = static_cast<char>(landingFile ? '1' + dn : '0' + std::abs(dm - m));

    // The mover's pieces of the kind: how many share its file, how many of
    // those stand ahead of it, and whether another file holds two or more.
    int perFile[9] = {};
    int onFile = 0, ahead = 0;
    const int base = SideTag(m_Side);
    for (int q = base; q < base + 16; ++q) {
        const int sq = m_Pieces[q];
        if (sq == 0 || PieceKind(q) != kind)
            continue;
        int qn, qm;
        ToView(m_Side, sq, qn, qm);
        ++perFile[qn];
        if (qn == n) {
            ++onFile;
            if (qm < m)
                ++ahead;
        }
    }
    bool otherTandem = false;
    for (int f = 0; f < 9; ++f)
        otherTandem = otherTandem || (f != n && perFile[f] >= 2);

    const char letter = "KAEHRCP"[kind];
    const char file = static_cast<char>('1' + n);
    const char order = ahead == 0 ? '+' : '-';
    using THead = std::array<char, 2>;
    THead usual {letter, file};
    if (onFile >= 2 && (kind == 3 || kind == 4 || kind == 5)) {
        usual = {letter, order};
    } else if (onFile >= 2 && kind == 6) {
        const bool middle = onFile % 2 == 1 && ahead == onFile / 2;
        if (otherTandem) // tandem pawns on two files: the file, then front, rear or the file again for the middle
            usual = {file, middle ? file : order};
        else if (middle) // the middle one of three or five keeps the plain form
            usual = {letter, file};
        else if (onFile >= 4 && (ahead == 0 || ahead == onFile - 1)) // foremost and rearmost of four or five
            usual = {order, order};
        else
            usual = {letter, ahead < onFile / 2 ? '+' : '-'};
    }

    // The usual form first; where it could name another piece too (as two
    // advisors or elephants on one file may in an edited position), the other
    // forms in turn. The text is the first that reads back as this move.
    const THead forms[] = {usual, {letter, file}, {letter, order}, {order, letter}, {order, order}, {file, order}};
    for (const THead& head : forms) {
        const std::string text {head[0], head[1], action, value};
        int read = 0;
        if (ReadMoveText(text, read) == mrMove && read == move)
            return text;
    }
    return {};
}
