#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// A small RAII wrapper over SQLite's C API, for the book files, the settings
// tables and the connection store. Every failure raises TSqliteError with
// SQLite's own message and the file it concerns.
class TSqliteError : public std::runtime_error {
public:
    TSqliteError(int code, const std::string& message)
        : std::runtime_error(message)
        , Code(code)
    {
    }
    int Code; // SQLite's primary result code (SQLITE_BUSY, SQLITE_NOTADB ...)
};

class TSqliteDatabase;

// A prepared statement. Parameters are bound by name (":pkey"); text is
// never pasted into SQL.
class TSqliteStatement {
public:
    TSqliteStatement(TSqliteDatabase& db, std::string_view sql);
    ~TSqliteStatement();
    TSqliteStatement(const TSqliteStatement&) = delete;
    TSqliteStatement& operator=(const TSqliteStatement&) = delete;
    TSqliteStatement(TSqliteStatement&& other) noexcept;

    TSqliteStatement& Bind(const char* name, int64_t value);
    TSqliteStatement& Bind(const char* name, std::string_view text);
    // By position (from 1), for statements run very often. Text bound this
    // way is not copied: it must stay as it is until the statement has run.
    TSqliteStatement& Bind(int index, int64_t value);
    TSqliteStatement& BindUncopied(int index, std::string_view text);
    // Bytes, stored as a BLOB (copied).
    TSqliteStatement& BindBlob(const char* name, std::string_view bytes);
    TSqliteStatement& BindNull(const char* name);
    // The next row: true while there is one, false when the statement is done.
    bool Step();
    // Ready to run again, with the same bindings.
    void Reset();
    // Runs a statement that returns no rows, then resets it.
    void Run();

    int64_t Int(int column) const;
    std::string Text(int column) const;
    // The bytes of a BLOB (or text) column; empty for NULL.
    std::string Blob(int column) const;
    bool IsNull(int column) const;
    int ColumnCount() const;

private:
    int ParameterIndex(const char* name) const;
    [[noreturn]] void Fail(int code) const;

    TSqliteDatabase* m_Db;
    sqlite3_stmt* m_Statement = nullptr;
};

class TSqliteDatabase {
public:
    enum TOpenMode {
        omReadOnly,
        omReadWrite, // the file must exist
        omCreate, // opened read-write, made when missing
    };
    // Opens the file; raises TSqliteError when it cannot.
    TSqliteDatabase(const std::string& path, TOpenMode mode);
    ~TSqliteDatabase();
    TSqliteDatabase(const TSqliteDatabase&) = delete;
    TSqliteDatabase& operator=(const TSqliteDatabase&) = delete;

    // Runs SQL of one or more statements without parameters (schema, pragmas).
    void Exec(const std::string& sql);
    TSqliteStatement Prepare(std::string_view sql) { return TSqliteStatement(*this, sql); }
    bool ReadOnly() const;

    const std::string& Path() const { return m_Path; }
    sqlite3* Handle() const { return m_Db; }
    // The message for a failure: the file and SQLite's text.
    [[noreturn]] void Fail(int code) const;

private:
    std::string m_Path;
    sqlite3* m_Db = nullptr;
};

// A transaction: begun on construction, rolled back on destruction unless
// committed.
class TSqliteTransaction {
public:
    explicit TSqliteTransaction(TSqliteDatabase& db);
    ~TSqliteTransaction();
    TSqliteTransaction(const TSqliteTransaction&) = delete;
    TSqliteTransaction& operator=(const TSqliteTransaction&) = delete;
    void Commit();

private:
    TSqliteDatabase& m_Db;
    bool m_Open = true;
};

// The program's own files (settings, schemes): opened read-write and locked
// exclusively for the run. probe reads the tables the file must hold, so a
// file that is no database, or not one of ours, raises TSqliteError here.
std::unique_ptr<TSqliteDatabase> OpenOwnDatabase(const std::string& path, const std::string& probe);
// A new file of ours with its tables (schema), locked exclusively.
std::unique_ptr<TSqliteDatabase> CreateOwnDatabase(const std::string& path, const std::string& schema);
// Moves a file that cannot be used out of the way, to the first free name of
// path + ".damaged", ".damaged-2", ...; the new name, or empty when it could
// not be moved (it then stays where it is).
std::string SetAsideDamagedFile(const std::string& path);
