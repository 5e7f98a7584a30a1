#include "control/GameModel.h"

namespace {

bool OnBoard(int square)
{
    const int r = square >> 4, f = square & 15;
    return square >= 0 && square <= 255 && r >= 3 && r <= 12 && f >= 3 && f <= 11;
}

} // namespace

TGameModel::TClick TGameModel::Click(int square, bool ctrl)
{
    if (!OnBoard(square))
        return ckNothing;
    const int piece = Game.m_Squares[static_cast<size_t>(square)];
    const bool own = piece != 0 && PieceSide(piece) == Game.m_Side;
    if (SelectedFrom == 0 || (own && square != SelectedFrom)) {
        if (!own)
            return ckNothing;
        SelectedFrom = square;
        SelectedTo = 0;
        BoardFrom = square;
        BoardTo = 0;
        return ckSelected;
    }
    if (square == SelectedFrom || !Game.IsLegalMove(SelectedFrom, square))
        return ckNothing;
    if (ctrl) {
        // A move for the book editor: marked, then only the piece stays selected.
        BoardFrom = SelectedFrom;
        BoardTo = 0;
        return ckShownOnly;
    }
    SelectedTo = square;
    BoardFrom = SelectedFrom;
    BoardTo = square;
    return ckMove;
}

bool TGameModel::Play(int src, int dst)
{
    const bool dropped = Game.AppendMove(MakeMoveCode(src, dst));
    BoardFrom = src;
    BoardTo = dst;
    return dropped;
}

void TGameModel::NewGame(const std::string& fen)
{
    ClearSelection();
    Game.LoadFen(fen);
    Game.ResetTags();
    BoardFrom = BoardTo = 0;
}

void TGameModel::Load(const TccPosition& game)
{
    Game = game;
    Game.SyncToIndex();
    MarkShownMove();
}

bool TGameModel::GoTo(int index)
{
    if (index < 0 || index > Game.LastIndex())
        return false;
    Game.Index = index;
    Game.SyncToIndex();
    MarkShownMove();
    ClearSelection();
    return true;
}

bool TGameModel::TakeBack()
{
    if (Game.Index < 2)
        return false;
    Game.Index -= 2;
    Game.CutHistory(Game.Index + 1);
    Game.SyncToIndex();
    MarkShownMove();
    ClearSelection();
    return true;
}

void TGameModel::MarkShownMove()
{
    const THistoryMove& e = Game.m_MoveList[static_cast<size_t>(Game.Index)];
    BoardFrom = e.SrcSq;
    BoardTo = e.DstSq;
}
