#include "rules/ccPosition.h"

#include "rules/Assert.h"
#include "rules/StringTable.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

const TNotationNames& SharedNotationNames()
{
    static const TNotationNames names = [] {
        TNotationNames n;
        for (int i = 0; i < static_cast<int>(n.size()); ++i)
            n[i] = LoadStrGbk(6000 + i);
        return n;
    }();
    return names;
}

constexpr char kFenLetters[2][8] = {"KABNRCP", "kabnrcp"};

// First piece number of each kind for red; black adds 16.
constexpr int kFirstNumber[7] = {16, 17, 19, 21, 23, 25, 27};
constexpr int kLastNumber[7] = {16, 18, 20, 22, 24, 26, 31};

int KindOfFenLetter(char c)
{
    switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'K':
        return 0;
    case 'A':
    case 'G':
        return 1;
    case 'B':
    case 'E':
        return 2;
    case 'H':
    case 'N':
        return 3;
    case 'R':
        return 4;
    case 'C':
        return 5;
    default:
        return 6;
    }
}

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

TccPosition::TccPosition()
    : m_NotationNames(&SharedNotationNames())
    , m_Tables(&MoveTables())
{
    m_Fen = StartFen;
    LoadFen(m_Fen);
    ResetTags();
}

// Reading and writing FEN

bool TccPosition::LoadFen(std::string_view text)
{
    if (text.find(' ') == std::string_view::npos)
        return false;

    // The text may be m_Fen itself: keep a copy while the old one is replaced.
    const std::string fen(text);
    m_Squares.fill(0);
    m_Pieces.fill(0);
    m_Fen = fen;
    m_MoveList.clear();

    int next[2][7];
    for (int k = 0; k < 7; ++k) {
        next[0][k] = kFirstNumber[k];
        next[1][k] = kFirstNumber[k] + 16;
    }

    int rank = 3, file = 3;
    char sideLetter = 0;
    size_t i = 0;
    bool boardEndedBySlash = false;
    for (; i < fen.size() && fen[i] != ' '; ++i) {
        char c = fen[i];
        if (c == '/') {
            file = 3;
            if (++rank == 13) {
                // A tenth "/" ends the board; the next character is the side.
                boardEndedBySlash = true;
                sideLetter = i + 1 < fen.size() ? fen[i + 1] : 0;
                break;
            }
        } else if (c >= '1' && c <= '9') {
            file = std::min(12, file + (c - '0'));
        } else if (IsAsciiLetter(c)) {
            int side = std::islower(static_cast<unsigned char>(c)) ? 1 : 0;
            int kind = KindOfFenLetter(c);
            int& number = next[side][kind];
            if (file < 12 && number <= kLastNumber[kind] + side * 16) {
                // Extra pieces of a kind that has no number left are dropped.
                int sq = rank * 16 + file;
                m_Squares[sq] = static_cast<uint8_t>(number);
                m_Pieces[number] = static_cast<uint8_t>(sq);
                ++number;
            }
            file = std::min(12, file + 1);
        }
    }
    if (!boardEndedBySlash)
        sideLetter = i + 1 < fen.size() ? fen[i + 1] : 0;

    m_Side = sideLetter == 'b' ? 1 : 0;
    RebuildBits();
    m_StartSide = m_Side;
    Index = 0;
    AppendStartEntry();
    return true;
}

void TccPosition::AppendStartEntry()
{
    THistoryMove start;
    start.IccsText = "0000";
    start.ChineseText = LoadStrGbk(925);
    start.Squares = m_Squares;
    start.Pieces = m_Pieces;
    start.Side = m_Side;
    m_MoveList.push_back(std::move(start));
}

std::string TccPosition::BoardText(const uint8_t* squares) const
{
    std::string out;
    out.reserve(96);
    for (int rank = 3; rank <= 12; ++rank) {
        if (rank > 3)
            out.push_back('/');
        int empty = 0;
        for (int file = 3; file <= 11; ++file) {
            int piece = squares[rank * 16 + file];
            if (piece == 0) {
                ++empty;
                continue;
            }
            if (empty) {
                out.push_back(static_cast<char>('0' + empty));
                empty = 0;
            }
            out.push_back(kFenLetters[PieceSide(piece)][PieceKind(piece)]);
        }
        if (empty)
            out.push_back(static_cast<char>('0' + empty));
    }
    return out;
}

std::string TccPosition::GetFen() const
{
    std::string out = BoardText(m_Squares.data());
    out += m_Side == 0 ? " w" : " b";
    return out;
}

std::string TccPosition::GetFenAt(int index) const
{
    CC_ASSERT(index >= 0 && index < (int)m_MoveList.size());
    const THistoryMove& e = m_MoveList[index];
    std::string out = BoardText(e.Squares.data());
    out += e.Side == 0 ? " w" : " b";
    return out;
}

std::string TccPosition::GetEngineFen() const
{
    CC_ASSERT(Index >= 0 && Index < (int)m_MoveList.size());
    std::string moves;
    int e = Index;
    std::vector<const std::string*> texts;
    while (e >= 1 && m_MoveList[e].Captured == 0) {
        texts.push_back(&m_MoveList[e].IccsText);
        --e;
    }
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
        moves.push_back(' ');
        moves += **it;
    }
    const THistoryMove& base = m_MoveList[e];
    char tail[48];
    std::snprintf(tail, sizeof tail, " %c - - 0 %d", base.Side == 0 ? 'w' : 'b', e / 2 + 1);
    std::string out = "fen ";
    out += BoardText(base.Squares.data());
    out += tail;
    if (!moves.empty())
        out += " moves" + moves;
    return out;
}

std::string TccPosition::GetEngineFenAfter(int srcSq, int dstSq)
{
    // The text of a history that has the move as entry Index + 1.
    int move = MakeMoveCode(srcSq, dstSq);
    unsigned captured = MakeMove(move);
    std::string out;
    if (captured != 0) {
        char tail[48];
        std::snprintf(tail, sizeof tail, " %c - - 0 %d", m_Side == 0 ? 'b' : 'w', (Index + 1) / 2 + 1);
        out = "fen ";
        out += BoardText(m_Squares.data());
        out += tail;
    } else {
        out = GetEngineFen();
        out += out.find(" moves") == std::string::npos ? " moves " : " ";
        out += MoveToIccs(move);
    }
    UnmakeMove(move, captured);
    return out;
}

bool TccPosition::CheckFenText(std::string& text)
{
    auto isBlank
        = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    size_t first = 0, last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    text = text.substr(first, last - first);

    size_t space = text.find(' ');
    if (text.size() < 21 || space == std::string::npos)
        return false;
    if (space + 1 >= text.size())
        return false;
    char side = text[space + 1];
    if (side != 'w' && side != 'b' && side != 'r')
        return false;
    text.resize(space + 2);

    static constexpr std::string_view allowed = "/123456789KkAaGgBbEeNnHhRrCcPp";
    int slashes = 0, redKings = 0, blackKings = 0;
    for (size_t i = 0; i < space; ++i) {
        if (allowed.find(text[i]) == std::string_view::npos)
            return false;
        slashes += text[i] == '/';
        redKings += text[i] == 'K';
        blackKings += text[i] == 'k';
    }
    // No engine can search a position without both kings.
    return slashes == 9 && redKings == 1 && blackKings == 1;
}

// Doing and undoing moves

unsigned int TccPosition::MakeMove(int move)
{
    if (move == 0)
        return 0;
    const int SrcSq = SrcOf(move), DstSq = DstOf(move);
    CC_ASSERT(SrcSq < 0xff && SrcSq >= 0);
    CC_ASSERT(m_Tables->OnBoard[SrcSq] && m_Tables->OnBoard[DstSq]);
    CC_ASSERT(SrcSq != DstSq && m_Squares[SrcSq] != 0);

    const int p = m_Squares[SrcSq];
    const int q = m_Squares[DstSq];
    m_BitRanks[SrcSq >> 4] &= ~m_Tables->RankBit[SrcSq];
    m_BitFiles[SrcSq & 15] &= ~m_Tables->FileBit[SrcSq];
    if (q == 0) {
        m_BitRanks[DstSq >> 4] |= m_Tables->RankBit[DstSq];
        m_BitFiles[DstSq & 15] |= m_Tables->FileBit[DstSq];
    }
    CC_ASSERT(m_BitRanks[SrcSq >> 4] < 512 && m_BitRanks[DstSq >> 4] < 512);
    CC_ASSERT(m_BitFiles[SrcSq & 15] < 1024 && m_BitFiles[DstSq & 15] < 1024);
    m_Squares[SrcSq] = 0;
    m_Squares[DstSq] = static_cast<uint8_t>(p);
    m_Pieces[p] = static_cast<uint8_t>(DstSq);
    if (q != 0)
        m_Pieces[q] = 0;
    return static_cast<unsigned>(q);
}

void TccPosition::UnmakeMove(int move, unsigned int captured)
{
    if (move == 0)
        return;
    const int SrcSq = SrcOf(move), DstSq = DstOf(move);
    CC_ASSERT(SrcSq < 0xff && SrcSq >= 0);
    CC_ASSERT(m_Tables->OnBoard[SrcSq] && m_Tables->OnBoard[DstSq]);
    CC_ASSERT(captured < 48);

    const int p = m_Squares[DstSq];
    m_Squares[SrcSq] = static_cast<uint8_t>(p);
    m_Pieces[p] = static_cast<uint8_t>(SrcSq);
    m_Squares[DstSq] = static_cast<uint8_t>(captured);
    if (captured != 0)
        m_Pieces[captured] = static_cast<uint8_t>(DstSq);
    m_BitRanks[SrcSq >> 4] |= m_Tables->RankBit[SrcSq];
    m_BitFiles[SrcSq & 15] |= m_Tables->FileBit[SrcSq];
    if (captured == 0) {
        m_BitRanks[DstSq >> 4] &= ~m_Tables->RankBit[DstSq];
        m_BitFiles[DstSq & 15] &= ~m_Tables->FileBit[DstSq];
    }
}

void TccPosition::MakeMoveInto(THistoryMove& entry, int move)
{
    entry.ChineseText = MoveToChinese(move);
    entry.IccsText = MoveToIccs(move);
    entry.Captured = MakeMove(move);
    entry.SrcSq = SrcOf(move);
    entry.DstSq = DstOf(move);
    entry.Squares = m_Squares;
    entry.Pieces = m_Pieces;
    entry.Side = 1 - m_Side;
}

bool TccPosition::RecordMove(int move)
{
    bool dropped = false;
    while (LastIndex() > Index) {
        m_MoveList.pop_back();
        dropped = true;
    }
    // Made in its place: games are read by the hundred thousand.
    MakeMoveInto(m_MoveList.emplace_back(), move);
    ++Index;
    return dropped;
}

bool TccPosition::AppendMove(int move)
{
    const bool dropped = RecordMove(move);
    m_Side = 1 - m_Side;
    return dropped;
}

void TccPosition::RebuildBits()
{
    m_BitRanks.fill(0);
    m_BitFiles.fill(0);
    for (int p = 16; p < 48; ++p) {
        int sq = m_Pieces[p];
        if (sq == 0)
            continue;
        CC_ASSERT(m_Tables->OnBoard[sq]);
        m_BitRanks[sq >> 4] |= m_Tables->RankBit[sq];
        m_BitFiles[sq & 15] |= m_Tables->FileBit[sq];
    }
}

void TccPosition::SyncToIndex()
{
    CC_ASSERT(Index >= 0 && Index < (int)m_MoveList.size());
    const THistoryMove& e = m_MoveList[Index];
    m_Pieces = e.Pieces;
    m_Squares = e.Squares;
    m_Side = e.Side;
    RebuildBits();
}

// History and tags

void TccPosition::LastMove(int& srcSq, int& dstSq) const
{
    CC_ASSERT(!m_MoveList.empty());
    srcSq = m_MoveList.back().SrcSq;
    dstSq = m_MoveList.back().DstSq;
}

void TccPosition::RemoveLastEntry()
{
    CC_ASSERT(!m_MoveList.empty());
    m_MoveList.pop_back();
}

void TccPosition::CutHistory(int index)
{
    CC_ASSERT(index >= 0 && index <= (int)m_MoveList.size());
    m_MoveList.resize(index);
}

void TccPosition::ResetTags()
{
    for (const TGameTag& tag : kGameTags)
        (this->*tag.Field).clear();
    Result.assign(1, '*'); // not = "*": works around a false -Wrestrict of GCC 12
    OtherTags.clear();
}
