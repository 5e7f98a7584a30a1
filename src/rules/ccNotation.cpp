#include "rules/ccPosition.h"

#include "rules/MoveTextSymbols.h"

#include "rules/Assert.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace MoveText;

namespace {

// Advisor and bishop codes with the red move they stand for.
struct TFixedCode {
    const char* Code;
    const char* RedMove;
};
constexpr TFixedCode kFixedCodes[24] = {
    {"A4-5", "f2e1"},
    {"A4+5", "f0e1"},
    {"A5-4", "e1f0"},
    {"A5+4", "e1f2"},
    {"A5-6", "e1d0"},
    {"A5+6", "e1d2"},
    {"A6-5", "d2e1"},
    {"A6+5", "d0e1"},
    {"B1-3", "i2g0"},
    {"B1+3", "i2g4"},
    {"B3-1", "g4i2"},
    {"B3+1", "g0i2"},
    {"B3-5", "g4e2"},
    {"B3+5", "g0e2"},
    {"B5-3", "e2g0"},
    {"B5+3", "e2g4"},
    {"B5-7", "e2c0"},
    {"B5+7", "e2c4"},
    {"B7-5", "c4e2"},
    {"B7+5", "c0e2"},
    {"B7-9", "c4a2"},
    {"B7+9", "c0a2"},
    {"B9-7", "a2c0"},
    {"B9+7", "a2c4"},
};

constexpr const char kKindLetters[] = "KABNRCP";

} // namespace

std::string TccPosition::MoveToIccs(int move)
{
    if (move == 0)
        return "0000";
    const int s = SrcOf(move), d = DstOf(move);
    // The characters "%c%c%c%c" would give, without the cost of formatting.
    const char text[4] = {static_cast<char>('a' + ((s & 15) - 3)), static_cast<char>('0' + (12 - (s >> 4))),
        static_cast<char>('a' + ((d & 15) - 3)), static_cast<char>('0' + (12 - (d >> 4)))};
    return std::string(text, 4);
}

int TccPosition::IccsToMove(std::string_view text)
{
    if (text.size() != 4)
        return 0;
    auto square = [](char f, char r) {
        if (f < 'a' || f > 'i' || r < '0' || r > '9')
            return 0;
        return (12 - (r - '0')) * 16 + (f - 'a' + 3);
    };
    const int src = square(text[0], text[1]), dst = square(text[2], text[3]);
    return src != 0 && dst != 0 ? MakeMoveCode(src, dst) : 0;
}

std::string TccPosition::MoveToChinese(uint8_t* squares, uint8_t* pieces, int move, bool apply)
{
    const TNotationNames& N = *m_NotationNames;
    const int s = SrcOf(move), d = DstOf(move);
    m_MoveText.clear();
    const int p = squares[s];
    if (move == 0 || p == 0 || p < 16 || p > 47 || !m_Tables->OnBoard[s] || !m_Tables->OnBoard[d])
        return m_MoveText;

    const int side = PieceSide(p), kind = PieceKind(p);
    const int sr = s >> 4, sf = s & 15, dr = d >> 4, df = d & 15;
    const std::string& name = N[(side ? 7 : 0) + kind];
    auto fileName = [&](int file) -> const std::string& { return side == 0 ? N[22 - (file - 3)] : N[23 + (file - 3)]; };
    auto distance = [&](int n) -> const std::string& { return side == 0 ? N[13 + n] : N[22 + n]; };
    auto ordinal = [&](int n) -> const std::string& { return N[13 + std::clamp(n, 1, 5)]; };
    const std::string& front = N[32];
    const std::string& middle = N[33];
    const std::string& rear = N[34];

    const bool sideways = sr == dr;
    const std::string& action = sideways ? N[37] : ((side == 0 && d < s) || (side == 1 && d > s)) ? N[35] : N[36];
    auto tail = [&]() -> const std::string& { return sideways ? fileName(df) : distance(std::abs(dr - sr)); };

    // "前" or "后" when the twin stands on the same file.
    auto twinWord = [&]() -> const std::string* {
        const int offset = p & 15;
        const int twin = (offset & 1) ? p + 1 : p - 1;
        const int tsq = pieces[twin];
        if (tsq == 0 || (tsq & 15) != sf)
            return nullptr;
        const bool twinLarger = (tsq >> 4) > sr;
        if (side == 0)
            return twinLarger ? &front : &rear;
        return twinLarger ? &rear : &front;
    };

    std::string& t = m_MoveText;
    switch (kind) {
    case 0:
        t = name + fileName(sf) + action + tail();
        break;
    case 1:
    case 2: {
        // Two of them on one file tell themselves apart by their direction,
        // as every game has them; only a set-up position can give two that
        // make the same move, and then "前" or "后" names the one.
        const std::string* w = twinWord();
        if (w) {
            const int tsq = pieces[(p & 1) ? p + 1 : p - 1];
            const int to = d + (tsq - s);
            const int own = squares[to >= 0 && to < 256 ? to : 0];
            const bool reach = to >= 0 && to < 256 && m_Tables->OnBoard[to] && (own == 0 || PieceSide(own) != side)
                && (kind == 1 ? m_Tables->InPalace[to] : ((tsq ^ to) & 0x80) == 0 && squares[(tsq + to) / 2] == 0);
            if (!reach)
                w = nullptr;
        }
        t = w ? *w + name + action + fileName(df) : name + fileName(sf) + action + fileName(df);
        break;
    }
    case 3:
        if (const std::string* w = twinWord())
            t = *w + name + action + fileName(df);
        else
            t = name + fileName(sf) + action + fileName(df);
        break;
    case 4:
    case 5:
        if (const std::string* w = twinWord())
            t = *w + name + action;
        else
            t = name + fileName(sf) + action;
        t += tail();
        break;
    default: {
        int count[16] = {};
        int A = 0, B = 0, L = 0, R = 0, n = 1;
        const int base = SideTag(side);
        for (int q = base + 11; q <= base + 15; ++q) {
            const int qs = pieces[q];
            if (qs == 0 || q == p)
                continue;
            const int f = qs & 15;
            ++count[f];
            if (f == sf) {
                ++n;
                if ((qs >> 4) < sr)
                    ++A;
                else
                    ++B;
            } else if (count[f] >= 2) {
                (f < sf ? L : R) = count[f];
            }
        }
        const int ahead = side == 0 ? A : B;
        if (n == 1)
            t = name + fileName(sf);
        else if (n == 2 && L + R == 0)
            t = (ahead == 0 ? front : rear) + name;
        else if (n <= 3 && L + R > 0)
            t = ordinal(side == 0 ? A + R + 1 : B + L + 1) + name;
        else if (n == 3)
            t = (ahead == 0 ? front : ahead == 1 ? middle : rear) + name;
        else
            t = ordinal(ahead + 1) + name;
        t += action;
        t += tail();
        break;
    }
    }

    if (apply) {
        const int q = squares[d];
        squares[d] = static_cast<uint8_t>(p);
        squares[s] = 0;
        pieces[p] = static_cast<uint8_t>(d);
        if (q != 0 && q < 48)
            pieces[q] = 0;
    }
    return m_MoveText;
}

std::string TccPosition::ChineseToCode(std::string_view text)
{
    uint8_t symbol[4] = {};
    for (size_t i = 0; i + 1 < 8 && i + 1 < text.size(); i += 2)
        symbol[i / 2] = SymbolOf(static_cast<uint8_t>(text[i]), static_cast<uint8_t>(text[i + 1]));
    auto numeral = [](uint8_t s) { return (s & 0xF0) == syNumeral ? s - syNumeral : -1; };

    std::string code(4, ' ');
    uint8_t piece;
    // An order word first (前 中 后, or 一 to 五): the piece comes second.
    if (symbol[0] >= syFront && symbol[0] <= syRear) {
        code[1] = symbol[0] == syFront ? '+' : symbol[0] == syMiddle ? '.' : '-';
        piece = symbol[1];
    } else if (numeral(symbol[0]) >= 0 && numeral(symbol[0]) <= 4) {
        code[1] = static_cast<char>('a' + numeral(symbol[0]));
        piece = symbol[1];
    } else {
        piece = symbol[0];
        const int file = numeral(symbol[1]);
        code[1] = static_cast<char>('1' + (file >= 0 ? file : 9));
    }
    if ((piece & 0xF0) == syPiece)
        code[0] = kKindLetters[piece - syPiece];
    code[2] = symbol[2] == syForward ? '+' : symbol[2] == sySideways ? '.' : symbol[2] == syBack ? '-' : ' ';
    const int last = numeral(symbol[3]);
    code[3] = static_cast<char>('1' + (last >= 0 ? last : 9));
    return code;
}

int TccPosition::FindSource(int kind, char which) const
{
    const int base = SideTag(m_Side);
    static constexpr int first[7] = {0, 1, 3, 5, 7, 9, 11};
    static constexpr int count[7] = {1, 2, 2, 2, 2, 2, 5};
    const int lo = base + first[kind], hi = lo + count[kind];

    if (which >= '1' && which <= ':') {
        if (kind == 0)
            return m_Pieces[base];
        const int digit = which - '1';
        for (int p = lo; p < hi; ++p) {
            const int sq = m_Pieces[p];
            int n, m;
            if (sq == 0)
                continue;
            ToView(m_Side, sq, n, m);
            if (n == digit)
                return sq;
        }
        return 0;
    }

    int index;
    switch (which) {
    case '+':
        index = 0;
        break;
    case '.':
        index = 1;
        break;
    case '-':
        index = 2;
        break;
    case 'a':
    case 'b':
    case 'c':
    case 'd':
    case 'e':
        index = which - 'a';
        break;
    default:
        return 0;
    }
    if (kind == 0)
        return 0;

    int perFile[16] = {};
    for (int p = lo; p < hi; ++p)
        if (m_Pieces[p])
            ++perFile[m_Pieces[p] & 15];
    int keys[5], squares[5], listed = 0;
    for (int p = lo; p < hi; ++p) {
        const int sq = m_Pieces[p];
        if (sq == 0 || perFile[sq & 15] < 2)
            continue;
        int n, m;
        ToView(m_Side, sq, n, m);
        keys[listed] = n * 16 + m;
        squares[listed] = sq;
        ++listed;
    }
    // Files from the mover's right first; within a file the most advanced first.
    for (int i = 1; i < listed; ++i)
        for (int j = i; j > 0 && keys[j] < keys[j - 1]; --j) {
            std::swap(keys[j], keys[j - 1]);
            std::swap(squares[j], squares[j - 1]);
        }
    if (which == '-' && listed == 2)
        index = 1;
    return index < listed ? squares[index] : 0;
}

int TccPosition::CodeToMove(std::string_view code) const
{
    if (code.size() < 4)
        return 0;
    for (const TFixedCode& f : kFixedCodes) {
        if (code.substr(0, 4) != f.Code)
            continue;
        const int redMove = IccsToMove(f.RedMove);
        int s = SrcOf(redMove), d = DstOf(redMove);
        if (m_Side == 1) {
            s = 254 - s;
            d = 254 - d;
        }
        // The table names squares, not pieces: a source without a piece of the
        // mover gives no move, so that replaying a bad text cannot move nothing.
        if (!(m_Squares[s] & SideTag(m_Side)))
            return 0;
        return MakeMoveCode(s, d);
    }

    const char* letter = std::char_traits<char>::find(kKindLetters, 7, code[0]);
    if (letter == nullptr)
        return 0;
    const int kind = static_cast<int>(letter - kKindLetters);
    if (kind == 1 || kind == 2)
        return 0;

    const int src = FindSource(kind, code[1]);
    if (src == 0)
        return 0;
    int n, m;
    ToView(m_Side, src, n, m);
    const char action = code[2];
    const int v = code[3] - '1';
    if (v < 0 || v > 8 || (action != '+' && action != '-' && action != '.'))
        return 0;

    int nd = n, md = m;
    if (kind == 3) {
        const int k = std::abs(v - n);
        nd = v;
        if (action == '+')
            md = m - (3 - k);
        else if (action == '-')
            md = m + (3 - k);
    } else if (action == '+') {
        md = m - v - 1;
    } else if (action == '-') {
        md = m + v + 1;
    } else {
        nd = v;
    }
    if (nd < 0 || nd > 8 || md < 0 || md > 9)
        return 0;
    const int dst = FromView(m_Side, nd, md);
    if (dst == src)
        return 0; // a text that names the source as its target gives no move
    return MakeMoveCode(src, dst);
}

void TccPosition::ReplayChinese()
{
    CC_ASSERT(!m_MoveList.empty());
    const THistoryMove& start = m_MoveList[0];
    m_Squares = start.Squares;
    m_Pieces = start.Pieces;
    m_Side = start.Side;
    RebuildBits();
    for (size_t i = 1; i < m_MoveList.size(); ++i) {
        THistoryMove& e = m_MoveList[i];
        int move = 0;
        ReadMoveText(e.ChineseText, move);
        MakeMoveInto(e, move);
        m_Side = 1 - m_Side;
    }
    Index = LastIndex();
}
