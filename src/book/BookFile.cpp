/*
 * Reads and writes the rows of a book through prepared SQLite statements. Both ways in, opening a
 * path and Create, end in the constructor that takes a database, which sets the locking and tries
 * the table out. Each method gets its statement from Statement, which prepares it on first use and
 * keeps it for the life of the object. The reading methods reset their statement before binding
 * and again when done.
 */
#include "book/BookFile.h"

#include <sqlite3.h>

#include <filesystem>
#include <unistd.h>

namespace {

constexpr const char* kSelect = "select pkey, move, score, win, draw, lost, enable, flag from obk where pkey=:pkey";

std::unique_ptr<TSqliteDatabase> OpenExisting(const std::string& path)
{
    // With an error_code the test does not throw: a missing path and a folder both end in the
    // TSqliteError below.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw TSqliteError(SQLITE_CANTOPEN, path + ": no such file");
    // Asked beforehand to choose the mode: a file this process may not write is opened read-only
    // instead of being refused.
    const bool writable = ::access(path.c_str(), W_OK) == 0;
    return std::make_unique<TSqliteDatabase>(
        path, writable ? TSqliteDatabase::omReadWrite : TSqliteDatabase::omReadOnly);
}

} // namespace

TBookFile::TBookFile(std::unique_ptr<TSqliteDatabase> db)
    : m_Db(std::move(db))
{
    // One connection keeps the file: the lock taken by the first read stays.
    m_Db->Exec("PRAGMA locking_mode=EXCLUSIVE");
    // A file that is no database, or has no table with the book's columns,
    // fails here, before anything could be written to it.
    Statement(m_Select, kSelect).Bind(":pkey", "").Step();
    // Ends the trial read; the prepared statement stays in m_Select for later calls of Select.
    m_Select->Reset();
    // A writable book is held for writing too, so that no other program
    // (or a second copy of this one) works on it meanwhile. An empty
    // transaction writes nothing.
    if (!m_Db->ReadOnly())
        m_Db->Exec("BEGIN EXCLUSIVE; COMMIT");
}

TBookFile::TBookFile(const std::string& path)
    : TBookFile(OpenExisting(path))
{
}

std::unique_ptr<TBookFile> TBookFile::Create(const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        throw TSqliteError(SQLITE_CANTOPEN, path + ": the file exists already");
    auto db = std::make_unique<TSqliteDatabase>(path, TSqliteDatabase::omCreate);
    // The table must exist before the constructor runs, since that selects from it. Nothing here
    // is unique, so the database itself does not stop the same key and move from being inserted
    // twice.
    db->Exec("create table obk (pkey VARCHAR(16) NOT NULL, move INTEGER, score INTEGER, win INTEGER, "
             "draw INTEGER, lost INTEGER, enable INTEGER, flag INTEGER);"
             "create index idx_open on obk (pkey);");
    return std::unique_ptr<TBookFile>(new TBookFile(std::move(db)));
}

// The sql counts only on the first call for a slot and is ignored afterwards, so a slot must go
// with one text throughout.
TSqliteStatement& TBookFile::Statement(std::unique_ptr<TSqliteStatement>& slot, const char* sql)
{
    if (!slot)
        slot = std::make_unique<TSqliteStatement>(*m_Db, sql);
    return *slot;
}

std::vector<TBookRow> TBookFile::Select(const std::string& key)
{
    TSqliteStatement& s = Statement(m_Select, kSelect);
    // SQLite refuses to bind to a statement that was stepped and not reset, as one is when an
    // exception cut the last read short.
    s.Reset();
    s.Bind(":pkey", key);
    std::vector<TBookRow> rows;
    while (s.Step()) {
        TBookRow r;
        r.Key = s.Text(0);
        const int64_t move = s.Int(1);
        r.Move = move >= 0 && move <= 0xFFFF ? static_cast<int>(move) : 0; // no move: skipped by readers
        r.Score = static_cast<int>(s.Int(2));
        r.Win = static_cast<int>(s.Int(3));
        r.Draw = static_cast<int>(s.Int(4));
        r.Lost = static_cast<int>(s.Int(5));
        r.Enable = static_cast<int>(s.Int(6));
        r.Flag = static_cast<int>(s.Int(7));
        rows.push_back(std::move(r));
    }
    // Ends the read now instead of leaving it open until the next call.
    s.Reset();
    return rows;
}

bool TBookFile::Exists(const std::string& key, int move)
{
    TSqliteStatement& s = Statement(m_Exists, "select move from obk where pkey=:pkey and move=:move");
    s.Reset();
    s.Bind(":pkey", key).Bind(":move", move);
    const bool found = s.Step();
    s.Reset();
    return found;
}

void TBookFile::Insert(const TBookRow& r)
{
    Insert(&r, 1);
}

namespace {

// The values of one row for an insert, bound by position from first.
void BindRow(TSqliteStatement& s, int first, const TBookRow& r)
{
    // The placeholders are matched by position alone, so this order must be that of the column
    // list in InsertSql.
    s.BindUncopied(first, r.Key)
        .Bind(first + 1, r.Move)
        .Bind(first + 2, r.Score)
        .Bind(first + 3, r.Win)
        .Bind(first + 4, r.Draw)
        .Bind(first + 5, r.Lost)
        .Bind(first + 6, r.Enable)
        .Bind(first + 7, r.Flag);
}

// Eight placeholders for each row, the groups joined by commas. For kInsertBatch = 32 rows that
// makes 256 parameters in one statement.
std::string InsertSql(size_t rows)
{
    std::string sql = "insert into obk (pkey, move, score, win, draw, lost, enable, flag) values ";
    for (size_t i = 0; i < rows; ++i)
        sql += i == 0 ? "(?,?,?,?,?,?,?,?)" : ",(?,?,?,?,?,?,?,?)";
    return sql;
}

} // namespace

void TBookFile::Insert(const TBookRow* rows, size_t count)
{
    size_t i = 0;
    // Full batches go first and the rest row by row, with i carried over: 70 rows make two batches
    // of 32 and 6 single inserts. A smaller count does not prepare the batch statement at all.
    if (count >= kInsertBatch) {
        static const std::string batchSql = InsertSql(kInsertBatch);
        TSqliteStatement& batch = Statement(m_InsertBatch, batchSql.c_str());
        for (; i + kInsertBatch <= count; i += kInsertBatch) {
            // SQLite numbers parameters from 1, so row k starts at k * 8 + 1: the second row of a
            // batch fills 9 to 16.
            for (size_t k = 0; k < kInsertBatch; ++k)
                BindRow(batch, static_cast<int>(k * 8 + 1), rows[i + k]);
            batch.Run();
        }
    }
    if (i == count)
        return;
    static const std::string oneSql = InsertSql(1);
    TSqliteStatement& one = Statement(m_Insert, oneSql.c_str());
    for (; i < count; ++i) {
        BindRow(one, 1, rows[i]);
        one.Run();
    }
}

// Changes every row with this key and move; when there is none, nothing is written and nothing is
// inserted.
void TBookFile::Update(const TBookRow& r)
{
    Statement(m_Update,
        "update obk set score=:score, win=:win, draw=:draw, lost=:lost, enable=:enable "
        "where pkey=:pkey and move=:move")
        .Bind(":score", r.Score)
        .Bind(":win", r.Win)
        .Bind(":draw", r.Draw)
        .Bind(":lost", r.Lost)
        .Bind(":enable", r.Enable)
        .Bind(":pkey", r.Key)
        .Bind(":move", r.Move)
        .Run();
}

void TBookFile::Delete(const std::string& key, int move)
{
    Statement(m_Delete, "delete from obk where pkey=:pkey and move=:move").Bind(":pkey", key).Bind(":move", move).Run();
}
