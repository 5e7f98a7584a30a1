#pragma once

#include "rules/GameTags.h"
#include "rules/ccMoveTables.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One entry of a game's history. Entry 0 is the start position.
struct THistoryMove {
    int SrcSq = 0;
    int DstSq = 0;
    unsigned int Captured = 0; // piece number taken by the move, 0 when none
    std::array<uint8_t, 256> Squares {}; // m_Squares after the move
    std::string IccsText; // coordinate text, "0000" in the start entry
    std::string ChineseText; // Chinese text (GBK); "开始局面" in the start entry
    std::array<uint8_t, 48> Pieces {}; // m_Pieces after the move
    int Side = 0; // side to move after the move
};

// The notation words, by text number minus 6000 (GBK).
using TNotationNames = std::array<std::string, 79>;

// A game of Xiangqi: board, side to move, history and tags.
//
// Squares are rank * 16 + file (board: files 3..11, ranks 3..12, rank 3 being
// black's back rank); pieces are 16..31 red and 32..47 black; a move is
// source * 256 + destination. Copying a position copies everything.
class TccPosition : public TccGameTags {
public:
    static constexpr const char* StartFen = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w";

    TccPosition();

    // FEN
    // Sets up the position from FEN and starts a history of one entry. Returns
    // false, leaving the position untouched, when the text has no space.
    bool LoadFen(std::string_view fen);
    std::string GetFen() const;
    std::string GetFenAt(int index) const;
    // The engine's position text: "fen ..." after the last capture, then the moves since.
    std::string GetEngineFen() const;
    std::string GetEngineFenAfter(int srcSq, int dstSq);
    // Syntax check of user text; trims it and cuts it after the side letter.
    static bool CheckFenText(std::string& text);

    // Doing and undoing moves. Both squares must be board squares.
    unsigned int MakeMove(int move);
    void UnmakeMove(int move, unsigned int captured);
    // Appends the move to the history after Index (dropping later entries) and
    // makes it; returns true when entries were dropped. m_Side is left as it
    // was: most callers want AppendMove.
    bool RecordMove(int move);
    // RecordMove, then the other side is to move: a move played in the game.
    bool AppendMove(int move);
    void SyncToIndex();

    // History
    int LastIndex() const { return static_cast<int>(m_MoveList.size()) - 1; }
    void LastMove(int& srcSq, int& dstSq) const;
    void RemoveLastEntry();
    void CutHistory(int index); // keeps entries 0 .. index - 1
    void ResetTags();

    // Checking
    bool IsInCheck(int side) const;
    // Legality for the side in m_Side; the position is left as it was.
    bool IsLegalMove(int srcSq, int dstSq);
    // True when the side in m_Side has no legal move.
    bool IsMated();

    // Notation
    static std::string MoveToIccs(int move);
    // The inverse of MoveToIccs: four characters "a0".."i9" naming two board
    // squares give the move code; anything else gives 0. Legality is not tested.
    static int IccsToMove(std::string_view text);
    // Chinese text (GBK) of a move on the given board and piece list, which may
    // be the position's own or scratch copies; with apply the move is also
    // made on them. The text is left in m_MoveText too.
    std::string MoveToChinese(uint8_t* squares, uint8_t* pieces, int move, bool apply);
    std::string MoveToChinese(int move) { return MoveToChinese(m_Squares.data(), m_Pieces.data(), move, false); }
    // Reads eight bytes of a Chinese move text (GBK or Big5) into a move code.
    static std::string ChineseToCode(std::string_view text);
    // The move a code gives for the side in m_Side, or 0; legality is not tested.
    int CodeToMove(std::string_view code) const;
    // Rebuilds history entries 1.. from their ChineseText, from the start entry;
    // a text that names no legal move leaves an entry without a move.
    void ReplayChinese();

    // Reading one move as people write it, for the side in m_Side:
    //   Chinese, GBK or Big5: 炮二平五, 馬８進７, 马8进7, 俥/砲/後 and the other
    //     character variants, 前马进三, 一兵平四, tandem pawns by order word and
    //     file (前六平五, 中八平九, 后4平5), and "后" for the last listed piece;
    //   coordinates: h2e2, h2-e2, H2-E2;
    //   WXF: C2.5, H8+7, C2=5, R+.3, +C-1, P+.4, ++.4, 3-.4, also in full-width
    //     characters (Ｃ２＝５).
    // A piece named by its file while others of its kind share that file is
    // the one that can make the move. move is the legal move named, else 0:
    // mrNotAMove for a text in none of these forms, mrNoLegalMove for one that
    // names no legal move here, or that two pieces could make.
    enum TMoveTextRead { mrMove, mrNotAMove, mrNoLegalMove };
    TMoveTextRead ReadMoveText(std::string_view text, int& move);
    // The WXF text of a legal move for the side in m_Side (four ASCII
    // characters, such as "C2.5", "H8+7", "R+.3"); the position is left as it
    // was. Pieces sharing a file are named as WXF names them (R+, P-, ++ and
    // the middle pawn by its file, 3+ for tandem pawns on two files), and the
    // text always reads back through ReadMoveText as this move; empty for a
    // move that is not legal here.
    std::string MoveToWxf(int move);

    std::string m_MoveText;
    std::array<uint16_t, 16> m_BitRanks {};
    std::array<uint16_t, 16> m_BitFiles {};
    int m_StartSide = 0;
    const TNotationNames* m_NotationNames;
    std::string m_Fen;
    int m_Side = 0;
    std::array<uint8_t, 256> m_Squares {};
    std::array<uint8_t, 48> m_Pieces {};
    std::vector<THistoryMove> m_MoveList;
    int Index = 0;

private:
    void RebuildBits();
    // Writes the move's texts into entry, makes the move, and fills in the rest
    // of the entry as it stands after the move (m_Side is left to the caller).
    void MakeMoveInto(THistoryMove& entry, int move);
    void AppendStartEntry();
    std::string BoardText(const uint8_t* squares) const;
    int FindSource(int kind, char which) const;

    const TccMoveTables* m_Tables;
};
