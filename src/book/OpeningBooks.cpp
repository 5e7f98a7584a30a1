/*
 * Finds the stored moves for a board position in up to three book databases, ranks them, picks one
 * to play and edits the stored rows. A lookup goes through QueryBook, which picks a book, reads
 * its rows and keeps both the full list and the playable part. It also records the name of the
 * book that answered, and the editing calls go by that name, so a lookup has to come before an
 * edit.
 */
#include "book/OpeningBooks.h"

#include "rules/ccKeys.h"

#include <algorithm>
#include <filesystem>

TBookMoveEntrys ReadBookMoves(TBookFile& book, TccPosition& game)
{
    // A position may be filed under its own key or that of its mirror image, so both are worked
    // out. The second query is skipped when the keys are equal, as it would only repeat the first.
    const TBookKeys keys = GetBookKeys(game.m_Pieces.data(), game.m_Side);
    const std::string own = KeyText(keys.Key), mirrored = KeyText(keys.MirrorKey);
    std::vector<TBookRow> rows = book.Select(own);
    const bool mirror = rows.empty() && mirrored != own;
    if (mirror)
        rows = book.Select(mirrored);
    TBookMoveEntrys entries;
    entries.reserve(rows.size());
    for (const TBookRow& r : rows) {
        const int real = mirror ? MirrorMove(r.Move) : r.Move;
        if (r.Move == 0)
            continue; // a damaged row names no move at all
        // A row of another position (its key shared) is shown marked, so that it can be deleted; never played.
        const bool legal = game.IsLegalMove(SrcOf(real), DstOf(real));
        // Compares moves as they stand on the board, after any turning back, so the list holds
        // each real move once.
        if (std::any_of(entries.begin(), entries.end(), [&](const TBookMoveEntry& e) { return e.RealMove == real; }))
            continue; // the same move twice: the first row stands
        TBookMoveEntry e;
        // Copies only the stored part of the entry; Key and Move stay as filed, which later edits
        // need to address the same row.
        static_cast<TBookRow&>(e) = r;
        e.RealMove = real;
        e.MoveText = legal ? game.MoveToChinese(real) : TccPosition::MoveToIccs(real);
        e.Legal = legal;
        entries.push_back(std::move(e));
    }
    return entries;
}

void SortForPanel(TBookMoveEntrys& entries)
{
    // Legality outweighs the enabled flag, and that outweighs the score: an illegal enabled row of
    // 200, a legal disabled one of 90 and a legal enabled one of 5 come out as 5, 90, 200.
    std::stable_sort(entries.begin(), entries.end(), [](const TBookMoveEntry& a, const TBookMoveEntry& b) {
        if (a.Legal != b.Legal)
            return a.Legal;
        const bool ea = a.Enable != 0, eb = b.Enable != 0;
        if (ea != eb)
            return ea;
        return a.Score > b.Score;
    });
}

const char* TOpeningBooks::FileName(TBook book)
{
    // Indexed by the enum value, so the order must follow TBook.
    static const char* const names[] = {"vantor.obk", "vantorw.obk", "vantorb.obk"};
    return names[book];
}

const char* TOpeningBooks::DatabaseName(TBook book)
{
    // Current compares against these names to find the book again, so they must stay distinct.
    static const char* const names[] = {"OpenBook", "OpenBookRed", "OpenBookBlack"};
    return names[book];
}

const char* TOpeningBooks::Caption(TBook book)
{
    static const char* const names[] = {"综合开局库", "红优开局库", "黑优开局库"};
    return names[book];
}

std::vector<TOpeningBooks::TMessage> TOpeningBooks::OpenBooks(const std::string& combinedPath)
{
    std::vector<TMessage> messages;
    const std::filesystem::path folder = std::filesystem::path(combinedPath).parent_path();
    for (TBook book : {bkCombined, bkRed, bkBlack}) {
        const std::string path = book == bkCombined ? combinedPath : (folder / FileName(book)).string();
        // With an error code the check does not throw; a path that cannot be examined counts as
        // missing.
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            if (book == bkCombined)
                messages.push_back({true, std::string("开局库文件") + FileName(bkCombined) + "不存在。"});
            continue;
        }
        try {
            m_Books[book] = std::make_unique<TBookFile>(path);
        } catch (const TSqliteError& e) {
            messages.push_back({false, std::string("开局库文件无法打开，将不使用它：") + e.what()});
        }
    }
    return messages;
}

void TOpeningBooks::CloseBooks()
{
    // The last lookup's rows and book name stay, but Current then gives nullptr and edits return
    // false.
    for (auto& book : m_Books)
        book.reset();
}

bool TOpeningBooks::BookServesSide(int side) const
{
    return IsOpen(bkCombined) || (side == 0 && IsOpen(bkRed)) || (side == 1 && IsOpen(bkBlack));
}

void TOpeningBooks::QueryBook(TccPosition& game)
{
    // Cleared before the read, so a throw leaves no rows of the previous position behind.
    m_BookMoves.clear();
    m_EnabledBookMoves.clear();
    TBook chosen = bkCombined;
    if (BookAuto && game.m_Side == 0 && IsOpen(bkRed))
        chosen = bkRed;
    else if (BookAuto && game.m_Side == 1 && IsOpen(bkBlack))
        chosen = bkBlack;
    m_Caption = Caption(chosen);
    // Stays the combined book unless the chosen one returns rows, so after an empty answer from a
    // side book, edits go to the combined book.
    m_CurrentBookName = DatabaseName(bkCombined);
    // The combined book may be the one chosen and still missing: then nothing is found.
    if (!m_Books[chosen])
        return;
    m_BookMoves = ReadBookMoves(*m_Books[chosen], game);
    if (m_BookMoves.empty())
        return;
    m_CurrentBookName = DatabaseName(chosen);
    for (const TBookMoveEntry& e : m_BookMoves)
        if (e.Enable != 0 && e.Legal)
            m_EnabledBookMoves.push_back(e);
}

int BestBookMove(const TBookMoveEntrys& entries, TccPosition& game)
{
    // Starting at 0 with >= rules out negative scores and lets later ties win: scores 3, 7, 7 give
    // the third row, a lone -1 gives 0.
    int best = 0, chosen = 0;
    for (const TBookMoveEntry& e : entries) {
        if (e.Enable != 0 && game.IsLegalMove(SrcOf(e.RealMove), DstOf(e.RealMove)) && e.Score >= best) {
            best = e.Score;
            chosen = e.RealMove;
        }
    }
    return chosen;
}

int TOpeningBooks::ChooseBookMove(TccPosition& game) const
{
    // Uses the rows of the last QueryBook, so game should be the position queried; legality is
    // tested again on it.
    return BestBookMove(m_EnabledBookMoves, game);
}

TBookFile* TOpeningBooks::Current()
{
    for (TBook book : {bkCombined, bkRed, bkBlack})
        if (m_CurrentBookName == DatabaseName(book))
            return m_Books[book].get();
    return nullptr;
}

bool TOpeningBooks::UpdateMove(const TBookMoveEntry& e)
{
    TBookFile* book = Current();
    if (!book)
        return false;
    book->Update(e); // the flag is not written
    return true;
}

bool TOpeningBooks::DeleteMove(const TBookMoveEntry& e)
{
    TBookFile* book = Current();
    if (!book)
        return false;
    // Addresses the row by its stored key and move, not RealMove, which differs for a mirrored
    // answer.
    book->Delete(e.Key, e.Move);
    return true;
}

bool TOpeningBooks::HasMove(TccPosition& game, int move)
{
    TBookFile* book = Current();
    if (!book)
        return false;
    const TBookKeys keys = GetBookKeys(game.m_Pieces.data(), game.m_Side);
    // Each key is paired with the move in the matching form.
    return book->Exists(KeyText(keys.Key), move) || book->Exists(KeyText(keys.MirrorKey), MirrorMove(move));
}

bool TOpeningBooks::AddMove(TccPosition& game, int move, const TBookMoveEntry& values)
{
    TBookFile* book = Current();
    if (!book)
        return false;
    const TBookKeys keys = GetBookKeys(game.m_Pieces.data(), game.m_Side);
    const std::string own = KeyText(keys.Key);
    // A position the book knows keeps the one form it has; a new one is filed
    // in mirrored form, where the lookup's second query finds it.
    const bool ownForm = !book->Select(own).empty();
    // Takes the stored fields of values; its Key and Move are then replaced, so the caller need
    // not set them.
    TBookRow row = values;
    row.Flag = 2;
    row.Key = ownForm ? own : KeyText(keys.MirrorKey);
    row.Move = ownForm ? move : MirrorMove(move);
    book->Insert(row);
    return true;
}
