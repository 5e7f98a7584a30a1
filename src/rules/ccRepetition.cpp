#include "rules/ccRepetition.h"

#include <vector>

namespace {

bool SamePosition(const THistoryMove& a, const THistoryMove& b)
{
    return a.Side == b.Side && a.Squares == b.Squares;
}

} // namespace

TRepetitionVerdict JudgeRepetition(const TccPosition& game)
{
    const std::vector<THistoryMove>& list = game.m_MoveList;
    if (list.empty())
        return {};
    const int last = static_cast<int>(list.size()) - 1;
    // Earlier occurrences of the last position, newest first.
    int occurrences = 1, first = last;
    for (int i = last; i > 0; --i) {
        if (list[i].Captured != 0)
            break; // entry i - 1 still had the captured piece
        const int before = i - 1;
        if (SamePosition(list[before], list[last])) {
            first = before;
            if (++occurrences == 3)
                break;
        }
    }
    if (occurrences < 3)
        return {};

    // The cycle: moves first + 1 .. last. Move k gave check when the side to
    // move after it stands in check.
    TccPosition scratch = game;
    bool checkedAlways[2] = {true, true};
    for (int k = first + 1; k <= last; ++k) {
        scratch.Index = k;
        scratch.SyncToIndex();
        const int mover = list[k - 1].Side;
        if (!scratch.IsInCheck(scratch.m_Side))
            checkedAlways[mover] = false;
    }
    if (checkedAlways[0] != checkedAlways[1])
        return {TRepetitionVerdict::PerpetualCheck, checkedAlways[0] ? 0 : 1};
    return {TRepetitionVerdict::Draw, -1};
}

bool NoAttackingMaterial(const TccPosition& pos)
{
    // Per side: king 0, advisors 1-2, elephants 3-4, then horses, rooks,
    // cannons and pawns at 5-15; a captured piece stands on square 0.
    for (int side = 0; side < 2; ++side)
        for (int n = 5; n <= 15; ++n)
            if (pos.m_Pieces[SideTag(side) + n] != 0)
                return false;
    return true;
}
