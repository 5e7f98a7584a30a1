#pragma once

#include "db/Sqlite.h"

#include <memory>
#include <string>
#include <vector>

// One row of a book's table "obk": a move known in a position.
struct TBookRow {
    std::string Key; // sixteen upper-case hex digits of the position's key (own or mirrored)
    int Move = 0; // source * 256 + destination, 0 to 65535
    int Score = 0; // points for the side that plays the move
    int Win = 0, Draw = 0, Lost = 0; // games, counted for the side that plays the move
    int Enable = 1; // 1: may be played from the book; 0: only listed
    int Flag = 2; // 2 in every row this program writes
};

// One book file: an SQLite database holding the table "obk" and its index
// "idx_open". Opening checks that the file is a database with that table and
// holds it for this connection alone; it never changes the file. Every
// failure raises TSqliteError, whose message names the file.
class TBookFile {
public:
    // Opens an existing book, read-write when the file allows it, else read-only.
    explicit TBookFile(const std::string& path);
    // Makes a new, empty book file (an existing file is refused).
    static std::unique_ptr<TBookFile> Create(const std::string& path);

    // The rows of a key, in the order the database returns them.
    std::vector<TBookRow> Select(const std::string& key);
    bool Exists(const std::string& key, int move);
    void Insert(const TBookRow& row);
    // Inserts rows in the order given; kInsertBatch of them at a time go in
    // one statement (a made book inserts millions).
    static constexpr size_t kInsertBatch = 32;
    void Insert(const TBookRow* rows, size_t count);
    // Sets score, win, draw, lost and enable of the row (key, move); flag stays.
    void Update(const TBookRow& row);
    void Delete(const std::string& key, int move);

    const std::string& Path() const { return m_Db->Path(); }
    bool ReadOnly() const { return m_Db->ReadOnly(); }
    TSqliteDatabase& Database() { return *m_Db; }

private:
    TBookFile(std::unique_ptr<TSqliteDatabase> db);
    TSqliteStatement& Statement(std::unique_ptr<TSqliteStatement>& slot, const char* sql);

    std::unique_ptr<TSqliteDatabase> m_Db;
    std::unique_ptr<TSqliteStatement> m_Select, m_Exists, m_Insert, m_InsertBatch, m_Update, m_Delete;
};
