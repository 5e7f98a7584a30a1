#include "search/BestLines.h"

#include "rules/ccMoveTables.h"
#include "rules/ccPosition.h"

#include <algorithm>
#include <cstdlib>

void TBestLines::SetCount(int count)
{
    m_Count = std::clamp(count, 1, kMaxCount);
    std::erase_if(m_Rows, [this](const TBestLine& row) { return row.Line.MultiPv > m_Count; });
}

bool TBestLines::Take(const TPvLine& line, const std::string& fen)
{
    if (line.MultiPv < 1 || line.MultiPv > m_Count)
        return false;
    // The mover is named by the side letter after the board.
    const size_t blank = fen.find(' ');
    const bool red = blank == std::string::npos || blank + 1 >= fen.size() || fen[blank + 1] != 'b';
    auto at = std::lower_bound(m_Rows.begin(), m_Rows.end(), line.MultiPv,
        [](const TBestLine& row, int rank) { return row.Line.MultiPv < rank; });
    if (at != m_Rows.end() && at->Line.MultiPv == line.MultiPv) {
        // A bound without a line (a failed-low iteration) does not wipe the line
        // the rank had: it is shown until the iteration ends with a new one.
        if (line.Moves.empty() && !at->Line.Moves.empty())
            return false;
        at->Line = line;
        at->Fen = fen;
        at->RedToMove = red;
    } else {
        m_Rows.insert(at, TBestLine {line, fen, red});
    }
    // A first move now at this rank is no longer what another rank's older
    // line says: that line is stale until its rank comes again.
    if (!line.Moves.empty())
        std::erase_if(m_Rows, [&](const TBestLine& row) {
            return row.Line.MultiPv != line.MultiPv && !row.Line.Moves.empty()
                && row.Line.Moves.front() == line.Moves.front();
        });
    return true;
}

std::string MoverScoreText(const TBestLine& row)
{
    if (!row.Line.Score)
        return {};
    TShownScore score = *row.Line.Score;
    if (!row.RedToMove) {
        score.Value = -score.Value;
        // A bound turns over with the side it is seen from.
        if (score.Bound == TScoreBound::Lower)
            score.Bound = TScoreBound::Upper;
        else if (score.Bound == TScoreBound::Upper)
            score.Bound = TScoreBound::Lower;
    }
    return ScoreText(score);
}

namespace {

// A score from the mover's side on one scale: mates beyond every centipawn value.
int64_t MoverValue(const TBestLine& row)
{
    if (!row.Line.Score)
        return 0;
    const TShownScore& s = *row.Line.Score;
    int64_t v = s.IsMate ? (s.Value > 0 ? 100000 - s.Value : -100000 - s.Value) : s.Value;
    return row.RedToMove ? v : -v;
}

} // namespace

std::vector<TLineArrow> ArrowsOfLines(const std::vector<TBestLine>& rows)
{
    std::vector<TLineArrow> arrows;
    if (rows.empty())
        return arrows;
    const int64_t best = MoverValue(rows.front());
    for (size_t i = 0; i < rows.size(); ++i) {
        const TBestLine& row = rows[i];
        if (row.Line.Moves.empty())
            continue;
        const int move = TccPosition::IccsToMove(row.Line.Moves.front());
        if (move == 0)
            continue;
        int strength = 100;
        if (i > 0) {
            // Weaker by rank, and more so the further its score falls behind the best line's.
            const int64_t drop = std::clamp<int64_t>(best - MoverValue(row), 0, 300);
            strength = std::max(15, 85 - 10 * static_cast<int>(i) - static_cast<int>(drop / 6));
            // In steps of five: a score that moves a little does not repaint the board.
            strength -= strength % 5;
        }
        arrows.push_back({SrcOf(move), DstOf(move), strength});
    }
    return arrows;
}
