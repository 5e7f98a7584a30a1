#pragma once

#include "search/PvLines.h"

#include <string>
#include <vector>

// One row of the best-lines table: the newest line the engine gave for a rank.
struct TBestLine {
    TPvLine Line;
    std::string Fen; // the position the line starts from
    bool RedToMove = true; // in that position: the mover's score is red's, or its negation
};

// The engine's best lines of the running search, one per rank (MultiPV), in
// rank order. A newer line of a rank replaces the older one, and an older line
// of another rank with the same first move goes (the engine has reordered its
// lines); ranks above the count are not kept, so lines vanish when the count drops.
class TBestLines {
public:
    static constexpr int kMaxCount = 5;

    // 1 to kMaxCount (clamped); rows above it go.
    void SetCount(int count);
    int Count() const { return m_Count; }
    // A line read from the engine, from the position fen. True when the rows
    // changed: a line without moves replaces none that has moves.
    bool Take(const TPvLine& line, const std::string& fen);
    void Clear() { m_Rows.clear(); }
    // In rank order: a missing rank leaves no gap (the rows of ranks 1 and 3
    // are the first two).
    const std::vector<TBestLine>& Rows() const { return m_Rows; }

private:
    std::vector<TBestLine> m_Rows;
    int m_Count = 1;
};

// The score of a line from the mover's side ("35", "mate -3?"), "" without one.
std::string MoverScoreText(const TBestLine& row);
// The first move of each row as from and to squares, rows without moves left out.
struct TLineArrow {
    int From = 0;
    int To = 0;
    int Strength = 0; // 100 for the best line, less for the others by rank and score (in steps of 5)
};
std::vector<TLineArrow> ArrowsOfLines(const std::vector<TBestLine>& rows);
