/*
 * Tests the opening books from the stored row up to the chosen move. TBookFile keeps rows in an
 * SQLite table under a position key, ReadBookMoves turns the rows of a position or of its mirror
 * image into moves as played on the board, and TOpeningBooks chooses between a combined book and
 * one for each side, and edits them. An open book locks its file, so the tests close a book they
 * have filled before something else opens it. Lookups work on the result of the latest QueryBook.
 */
#include "book/OpeningBooks.h"
#include "rules/Gbk.h"
#include "rules/ccKeys.h"

#include "TempDir.h"
#include "TestPositions.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

// The raw bytes of a file, compared before and after an attempt that must leave it unchanged.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A row with figures that fit its score at two points a win and one a draw: score 9 becomes 4 wins
// and 1 draw. Flag is left at its default.
TBookRow Row(const std::string& key, const char* iccs, int score, int enable = 1)
{
    TBookRow r;
    r.Key = key;
    r.Move = MoveOf(iccs);
    r.Score = score;
    r.Win = score / 2;
    r.Draw = score % 2;
    r.Lost = 1;
    r.Enable = enable;
    return r;
}

std::string OwnKey(const TccPosition& p)
{
    return KeyText(GetBookKeys(p.m_Pieces.data(), p.m_Side).Key);
}
std::string MirrorKeyOf(const TccPosition& p)
{
    return KeyText(GetBookKeys(p.m_Pieces.data(), p.m_Side).MirrorKey);
}

// Lists the moves as played in the position looked up. The stored Move can be the mirrored form
// and is checked separately.
std::vector<std::string> Iccs(const TBookMoveEntrys& entries)
{
    std::vector<std::string> out;
    for (const TBookMoveEntry& e : entries)
        out.push_back(TccPosition::MoveToIccs(e.RealMove));
    return out;
}

// A position that is not its own mirror image: red has played h2e2.
const char* kAfterCannon = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b";

TEST(BookFile, StoresRowsAsTheTableDefinesThem)
{
    const std::string kStartKey = OwnKey(TccPosition());
    ASSERT_EQ(kStartKey.size(), 16u);
    const TTempDir dir;
    const std::string path = dir.File("b.obk");
    {
        // The block ends the life of this book, which gives up the lock before the file is opened
        // directly through SQLite below.
        auto book = TBookFile::Create(path);
        book->Insert(Row(kStartKey, "h2e2", 10));
        // 0xAAA7 is h2e2: the high byte 0xAA is the source square h2, the low byte 0xA7 the target
        // e2. As a signed 16-bit number it would be -21849 instead of 43687.
        EXPECT_TRUE(book->Exists(kStartKey, 0xAAA7));
        EXPECT_FALSE(book->Exists(kStartKey, MoveOf("b2e2")));
        const std::vector<TBookRow> rows = book->Select(kStartKey);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].Move, 43687) << "a source square of 0x80 and up is stored positive";
        // Key and move find the row to update, so these two stay as read while the other values
        // change.
        TBookRow changed = rows[0];
        changed.Score = 99;
        changed.Enable = 0;
        changed.Flag = 7; // not written
        book->Update(changed);
        EXPECT_EQ(book->Select(kStartKey)[0].Score, 99);
        EXPECT_EQ(book->Select(kStartKey)[0].Enable, 0);
        EXPECT_EQ(book->Select(kStartKey)[0].Flag, 2);
        book->Delete(kStartKey, 43687);
        EXPECT_TRUE(book->Select(kStartKey).empty());
    }
    // The table and index exactly as named.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(
                  db, "select sql from sqlite_master where name='idx_open' and tbl_name='obk'", -1, &s, nullptr),
        SQLITE_OK);
    EXPECT_EQ(sqlite3_step(s), SQLITE_ROW);
    sqlite3_finalize(s);
    sqlite3_close(db);
    EXPECT_THROW(TBookFile::Create(path), TSqliteError) << "an existing file is never made anew";
}

TEST(BookFile, BadFilesAreNamedAndLeftAsTheyWere)
{
    const TTempDir dir;
    struct Case {
        const char* Name;
        std::string Bytes;
    };
    // SQLite takes a file of no bytes for a new, empty database, so the first case is not turned
    // down by the library itself. It must neither pass as a book nor be filled with a table.
    const Case cases[] = {
        {"empty.obk", ""}, {"text.obk", "this is no database, just text\n"}, {"random.obk", std::string(4096, '\x5A')}};
    for (const Case& c : cases) {
        const std::string path = dir.File(c.Name);
        std::ofstream(path, std::ios::binary) << c.Bytes;
        try {
            TBookFile book(path);
            ADD_FAILURE() << c.Name << " opened";
        } catch (const TSqliteError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Name), std::string::npos) << e.what();
        }
        EXPECT_EQ(Slurp(path), c.Bytes) << c.Name << " changed";
    }
    // A database without the table.
    const std::string other = dir.File("other.obk");
    // The temporary database is closed at the end of this statement, so the bytes read next are
    // those of the finished file.
    TSqliteDatabase(other, TSqliteDatabase::omCreate).Exec("create table t (x integer)");
    const std::string before = Slurp(other);
    // The object needs its name: TBookFile(other); would declare a variable called other instead
    // of opening the file.
    EXPECT_THROW(TBookFile book(other), TSqliteError);
    EXPECT_EQ(Slurp(other), before);
    EXPECT_THROW(TBookFile book(dir.File("missing.obk")), TSqliteError);
}

TEST(BookFile, ExtraColumnsReadOnlyAndLockedFiles)
{
    const std::string kStartKey = OwnKey(TccPosition());
    const TTempDir dir;
    // A table with a column of its own after the eight.
    const std::string wide = dir.File("wide.obk");
    {
        TSqliteDatabase db(wide, TSqliteDatabase::omCreate);
        // The insert names no columns, so its nine values must follow the order of the table, with
        // note last.
        db.Exec("create table obk (pkey VARCHAR(16) NOT NULL, move INTEGER, score INTEGER, win INTEGER, draw INTEGER, "
                "lost INTEGER, enable INTEGER, flag INTEGER, note TEXT); create index idx_open on obk (pkey);"
                "insert into obk values ('"
            + OwnKey(TccPosition()) + "', 43687, 4, 2, 0, 0, 1, 2, 'x');");
    }
    {
        TBookFile book(wide);
        ASSERT_EQ(book.Select(kStartKey).size(), 1u);
        // Held by this connection: another cannot read it meanwhile.
        EXPECT_THROW(TBookFile again(wide), TSqliteError);
    }
    // A read-only file is read; writing to it raises, and the file stays.
    ::chmod(wide.c_str(), 0444);
    // Permission bits do not hold back the superuser, for whom access reports the file as
    // writable. The rest of the test would prove nothing there.
    if (::access(wide.c_str(), W_OK) == 0)
        GTEST_SKIP() << "running as a user who may write anyway";
    const std::string before = Slurp(wide);
    TBookFile book(wide);
    EXPECT_TRUE(book.ReadOnly());
    EXPECT_EQ(book.Select(kStartKey)[0].Score, 4);
    EXPECT_THROW(book.Insert(Row(kStartKey, "b2e2", 1)), TSqliteError);
    EXPECT_EQ(Slurp(wide), before);
}

TEST(BookLookup, OwnKeyFirstThenTheMirrorImage)
{
    const TTempDir dir;
    auto book = TBookFile::Create(dir.File("b.obk"));
    TccPosition game;
    ASSERT_TRUE(game.LoadFen(kAfterCannon));
    // The mirror lookup can be seen only in a position whose two keys differ. In the start
    // position both are the same.
    ASSERT_NE(OwnKey(game), MirrorKeyOf(game));
    // Stored only in mirrored form: b9c7 is h9g7 seen in the mirror.
    book->Insert(Row(MirrorKeyOf(game), "b9c7", 8));
    book->Insert(Row(MirrorKeyOf(game), "h9g7", 6));
    // Both rows come back mirrored, files b and h changing places, as do c and g: the stored b9c7
    // reads h9g7 and the stored h9g7 reads b9c7.
    TBookMoveEntrys entries = ReadBookMoves(*book, game);
    EXPECT_EQ(Iccs(entries), (std::vector<std::string> {"h9g7", "b9c7"}));
    EXPECT_EQ(entries[0].Key, MirrorKeyOf(game));
    EXPECT_EQ(entries[0].Move, MoveOf("b9c7")) << "the stored move is kept for edits";
    EXPECT_EQ(GbkToUtf8(entries[0].MoveText), "马８进７");
    // Once the own key holds a row, the mirror is not read.
    book->Insert(Row(OwnKey(game), "b7e7", 1));
    // One row under the own key hides both mirrored ones. The two sets are not merged, which is
    // why added moves must go where the position already has rows.
    EXPECT_EQ(Iccs(ReadBookMoves(*book, game)), std::vector<std::string> {"b7e7"});
}

TEST(BookLookup, IllegalRowsAreMarkedRepeatedOnesLeftOut)
{
    const TTempDir dir;
    auto book = TBookFile::Create(dir.File("b.obk"));
    TccPosition start;
    const std::string key = OwnKey(start);
    book->Insert(Row(key, "h2e2", 4));
    book->Insert(Row(key, "h2e9", 9)); // no such move
    book->Insert(Row(key, "a9a8", 9)); // black's move, red to move
    book->Insert(Row(key, "h2e2", 50)); // the same move again
    // A row with move 0 is dropped altogether, unlike the two illegal ones, which stay in the
    // list.
    TBookRow zero = Row(key, "h0g2", 2);
    zero.Move = 0;
    book->Insert(zero);
    const TBookMoveEntrys entries = ReadBookMoves(*book, start);
    ASSERT_EQ(Iccs(entries), (std::vector<std::string> {"h2e2", "h2e9", "a9a8"}));
    EXPECT_EQ(entries[0].Score, 4) << "the first row of a move stands";
    // The rows of another position are there to be deleted, named in coordinates, never chosen.
    EXPECT_TRUE(entries[0].Legal);
    EXPECT_EQ(GbkToUtf8(entries[0].MoveText), "炮二平五");
    for (size_t i : {1u, 2u}) {
        EXPECT_FALSE(entries[i].Legal) << i;
        EXPECT_EQ(entries[i].MoveText, Iccs({entries[i]})[0]) << i;
    }
    // The illegal rows have the higher score of 9, so legality must be looked at before the score.
    EXPECT_EQ(BestBookMove(entries, start), MoveOf("h2e2"));
}

TEST(BookLookup, PanelOrderAndTheChosenMove)
{
    TBookMoveEntrys e(5);
    const int scores[5] = {3, 9, 9, -1, 20};
    const int enable[5] = {1, 1, 1, 1, 0};
    const char* moves[5] = {"h2e2", "h0g2", "b0c2", "c3c4", "g3g4"};
    for (int i = 0; i < 5; ++i) {
        e[static_cast<size_t>(i)].Score = scores[i];
        e[static_cast<size_t>(i)].Enable = enable[i];
        e[static_cast<size_t>(i)].RealMove = MoveOf(moves[i]);
    }
    TBookMoveEntrys sorted = e;
    // Enabled rows come first, by falling score, and equal scores keep their order: 9, 9, 3, -1.
    // The disabled row goes last in spite of its 20.
    SortForPanel(sorted);
    EXPECT_EQ(Iccs(sorted), (std::vector<std::string> {"h0g2", "b0c2", "h2e2", "c3c4", "g3g4"}));
}

// The names of the side books come from the combined one, with w for red and b for black before
// the extension. Dir is declared first because Combined is initialised from it, and Books is
// destroyed before it, so the files are closed by then.
struct ThreeBooks : ::testing::Test {
    TTempDir Dir;
    std::string Combined = Dir.File("vantor.obk");
    TOpeningBooks Books;
};

TEST_F(ThreeBooks, MissingBooksAndBadOnes)
{
    auto messages = Books.OpenBooks(Combined);
    // Two side books are absent as well, but that is no cause for a message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].MissingCombined);
    EXPECT_EQ(messages[0].Text, "开局库文件vantor.obk不存在。");
    EXPECT_FALSE(Books.BookServesSide(0));
    Books.QueryBook(*std::make_unique<TccPosition>());
    EXPECT_TRUE(Books.BookMoves().empty()) << "a lookup without the combined book finds nothing";
    EXPECT_EQ(Books.CurrentCaption(), "综合开局库");

    // The returned book is dropped at once, which closes the file and leaves an empty but valid
    // book for red.
    TBookFile::Create(Dir.File("vantorw.obk"));
    std::ofstream(Dir.File("vantorb.obk")) << "broken";
    TOpeningBooks again;
    messages = again.OpenBooks(Combined);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1].Text.find("vantorb.obk"), std::string::npos) << messages[1].Text;
    EXPECT_TRUE(again.BookServesSide(0));
    EXPECT_FALSE(again.BookServesSide(1));
}

TEST_F(ThreeBooks, TheSideBooksServeTheirSideWithoutFallingBack)
{
    TccPosition start;
    {
        auto combined = TBookFile::Create(Combined);
        combined->Insert(Row(OwnKey(start), "h2e2", 4));
        // An empty red book, which differs from having none: it is asked and finds nothing,
        // whereas the absent black book further down leaves the combined one in charge.
        TBookFile::Create(Dir.File("vantorw.obk"));
    }
    ASSERT_TRUE(Books.OpenBooks(Combined).empty());
    Books.QueryBook(start);
    EXPECT_EQ(Iccs(Books.BookMoves()), std::vector<std::string> {"h2e2"});
    EXPECT_EQ(Books.CurrentBookName(), "OpenBook");
    EXPECT_EQ(Books.CurrentCaption(), "综合开局库");
    // Takes effect with the next lookup. Until then the combined book answers although a red one
    // is open.
    Books.BookAuto = true;
    Books.QueryBook(start);
    EXPECT_TRUE(Books.BookMoves().empty()) << "the red book has nothing, and the combined one is not asked";
    EXPECT_EQ(Books.CurrentCaption(), "红优开局库");
    EXPECT_EQ(Books.CurrentBookName(), "OpenBook");
    TccPosition black;
    ASSERT_TRUE(black.LoadFen(kAfterCannon));
    Books.QueryBook(black);
    EXPECT_EQ(Books.CurrentCaption(), "综合开局库") << "no black book: the combined one";
}

TEST_F(ThreeBooks, TheBookMoveIsTheBestEnabledLegalRowAndTheLastOfEqualOnes)
{
    TccPosition start;
    {
        auto combined = TBookFile::Create(Combined);
        combined->Insert(Row(OwnKey(start), "h2e2", 6));
        combined->Insert(Row(OwnKey(start), "h0g2", 8, 0)); // best, but only listed
        combined->Insert(Row(OwnKey(start), "c3c4", 6));
        combined->Insert(Row(OwnKey(start), "g3g4", -2));
    }
    Books.OpenBooks(Combined);
    Books.QueryBook(start);
    EXPECT_EQ(Books.BookMoves().size(), 4u);
    EXPECT_EQ(Books.EnabledBookMoves().size(), 3u);
    // h0g2 has the best score but is disabled. h2e2 and c3c4 are level at 6, and the later row
    // wins.
    EXPECT_EQ(TccPosition::MoveToIccs(Books.ChooseBookMove(start)), "c3c4");
    // The list is in the order of the file, not of the panel: entry 0 is h2e2 and entry 2 is c3c4.
    // With one disabled and the other at -5, no enabled row with a score of zero or more remains.
    TBookMoveEntry disable = Books.BookMoves()[0];
    disable.Enable = 0;
    ASSERT_TRUE(Books.UpdateMove(disable));
    disable = Books.BookMoves()[2];
    disable.Score = -5;
    ASSERT_TRUE(Books.UpdateMove(disable));
    Books.QueryBook(start);
    EXPECT_EQ(Books.ChooseBookMove(start), 0) << "only negative scores are left: the engine searches";
}

TEST_F(ThreeBooks, AddedMovesTakeTheFormThePositionHas)
{
    TBookFile::Create(Combined);
    Books.OpenBooks(Combined);
    TccPosition start;
    Books.QueryBook(start);
    // Key and Move are left unset, since AddMove works them out from the position and the move.
    TBookMoveEntry values;
    values.Score = 2;
    values.Win = 1;
    values.Enable = 1;
    // The start position is its own mirror: h2e2 is filed as b2e2 under its own key.
    ASSERT_FALSE(Books.HasMove(start, MoveOf("h2e2")));
    ASSERT_TRUE(Books.AddMove(start, MoveOf("h2e2"), values));
    EXPECT_TRUE(Books.HasMove(start, MoveOf("h2e2")));
    EXPECT_TRUE(Books.HasMove(start, MoveOf("b2e2")));
    Books.QueryBook(start);
    ASSERT_EQ(Books.BookMoves().size(), 1u);
    // 0xA4A7 is b2e2, the mirror of the move that was added. Its source square 0xA4 is b2, where
    // h2 would be 0xAA.
    EXPECT_EQ(Books.BookMoves()[0].Move, 0xA4A7);
    EXPECT_EQ(GbkToUtf8(Books.BookMoves()[0].MoveText), "炮八平五");
    // A position new to the book is filed in mirrored form and shown as played.
    TccPosition game;
    ASSERT_TRUE(game.LoadFen(kAfterCannon));
    Books.QueryBook(game);
    ASSERT_TRUE(Books.AddMove(game, MoveOf("h9g7"), values));
    Books.QueryBook(game);
    ASSERT_EQ(Iccs(Books.BookMoves()), std::vector<std::string> {"h9g7"});
    EXPECT_EQ(Books.BookMoves()[0].Key, MirrorKeyOf(game));
    // The next move added there keeps the mirrored form.
    ASSERT_TRUE(Books.AddMove(game, MoveOf("b9c7"), values));
    Books.QueryBook(game);
    EXPECT_EQ(Books.BookMoves().size(), 2u);
    // Deleting both empties the panel.
    for (const TBookMoveEntry& e : TBookMoveEntrys(Books.BookMoves()))
        ASSERT_TRUE(Books.DeleteMove(e));
    Books.QueryBook(game);
    EXPECT_TRUE(Books.BookMoves().empty());
}

} // namespace
