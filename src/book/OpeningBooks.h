#pragma once

#include "book/BookFile.h"
#include "rules/ccPosition.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// One row of the book panel: a stored row (its Key is the key that found it,
// the own key or the mirrored one; its Move as stored) as it stands on the shown board.
struct TBookMoveEntry : TBookRow {
    std::string MoveText; // Chinese text (GBK) of the real move on the shown board
    int RealMove = 0; // on the shown board: Move, or MirrorMove(Move) for a mirrored answer
    bool Legal = true; // a legal move on the shown board; MoveText is then Chinese, else coordinates
};
using TBookMoveEntrys = std::vector<TBookMoveEntry>;

// The rows a book holds for the position on the board: its own key first, the
// mirrored key only when the own key gives no row and the two keys differ
// (its moves then turned back). Rows whose move is no legal move here are
// kept with Legal false (never chosen or played, but there to be deleted);
// rows naming no move, and later rows of a move already listed, are left out.
// Raises TSqliteError.
TBookMoveEntrys ReadBookMoves(TBookFile& book, TccPosition& game);
// The order of the book panel: the moves legal here first, enabled rows first among
// them, then the best score (stable).
void SortForPanel(TBookMoveEntrys& entries);
// The book move among entries: the enabled row legal in game with the highest
// score of 0 or more, the last of equal scores; 0 when there is none.
int BestBookMove(const TBookMoveEntrys& entries, TccPosition& game);

// The three book files of the program folder and the lookup over them: the
// combined book "vantor.obk" for either side, and with BookAuto the red book
// "vantorw.obk" and the black book "vantorb.obk" for their sides.
class TOpeningBooks {
public:
    enum TBook { bkCombined, bkRed, bkBlack };
    static const char* FileName(TBook book); // "vantor.obk" ...
    static const char* DatabaseName(TBook book); // "OpenBook" ...
    static const char* Caption(TBook book); // "综合开局库" ... (UTF-8)

    // What opening the books has to tell the user (UTF-8).
    struct TMessage {
        bool MissingCombined = false; // "开局库文件vantor.obk不存在。", title "错误信息", OK only
        std::string Text;
    };
    // Opens the three books: the combined one at combinedPath, the side books
    // beside it. A missing side book is passed over; a book that cannot be
    // opened is told and left out, the later ones are still tried.
    std::vector<TMessage> OpenBooks(const std::string& combinedPath);
    void CloseBooks();
    bool IsOpen(TBook book) const { return m_Books[book] != nullptr; }
    bool BookServesSide(int side) const;

    bool BookAuto = false;

    // Reads the rows of the shown position from the book that serves it; a
    // database error raises TSqliteError with the rows read before it kept.
    void QueryBook(TccPosition& game);
    // The enabled, legal row with the highest score (0 or more); the last of
    // equal scores; 0 when there is none.
    int ChooseBookMove(TccPosition& game) const;
    const TBookMoveEntrys& BookMoves() const { return m_BookMoves; }
    const TBookMoveEntrys& EnabledBookMoves() const { return m_EnabledBookMoves; }
    // The database name of the book that answered the last lookup ("OpenBook"
    // when it found nothing), and the caption of the book it used.
    const std::string& CurrentBookName() const { return m_CurrentBookName; }
    const std::string& CurrentCaption() const { return m_Caption; }

    // Editing the book named by CurrentBookName. False when that book is not
    // open. Raise TSqliteError on a database error.
    bool UpdateMove(const TBookMoveEntry& entry);
    bool DeleteMove(const TBookMoveEntry& entry);
    // Whether the book of the last lookup holds the move in either form.
    bool HasMove(TccPosition& game, int move);
    // Adds the move with the entry's values: under the own key when the book
    // holds rows of it, else in mirrored form. False when that book is not open.
    bool AddMove(TccPosition& game, int move, const TBookMoveEntry& values);

private:
    TBookFile* Current();

    std::array<std::unique_ptr<TBookFile>, 3> m_Books;
    TBookMoveEntrys m_BookMoves, m_EnabledBookMoves;
    std::string m_CurrentBookName = "OpenBook";
    std::string m_Caption;
};
