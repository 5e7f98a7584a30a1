#include "db/Sqlite.h"

#include <sqlite3.h>

#include <filesystem>
#include <utility>

TSqliteDatabase::TSqliteDatabase(const std::string& path, TOpenMode mode)
    : m_Path(path)
{
    const int flags = mode == omReadOnly ? SQLITE_OPEN_READONLY
        : mode == omReadWrite            ? SQLITE_OPEN_READWRITE
                                         : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(path.c_str(), &m_Db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = m_Db ? sqlite3_errmsg(m_Db) : sqlite3_errstr(rc);
        sqlite3_close(m_Db);
        m_Db = nullptr;
        throw TSqliteError(rc, path + ": " + message);
    }
    sqlite3_extended_result_codes(m_Db, 0);
}

TSqliteDatabase::~TSqliteDatabase()
{
    sqlite3_close_v2(m_Db);
}

void TSqliteDatabase::Fail(int code) const
{
    throw TSqliteError(code & 0xFF, m_Path + ": " + sqlite3_errmsg(m_Db));
}

void TSqliteDatabase::Exec(const std::string& sql)
{
    const int rc = sqlite3_exec(m_Db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        Fail(rc);
}

bool TSqliteDatabase::ReadOnly() const
{
    return sqlite3_db_readonly(m_Db, "main") == 1;
}

TSqliteStatement::TSqliteStatement(TSqliteDatabase& db, std::string_view sql)
    : m_Db(&db)
{
    const int rc = sqlite3_prepare_v2(db.Handle(), sql.data(), static_cast<int>(sql.size()), &m_Statement, nullptr);
    if (rc != SQLITE_OK)
        db.Fail(rc);
}

TSqliteStatement::TSqliteStatement(TSqliteStatement&& other) noexcept
    : m_Db(other.m_Db)
    , m_Statement(std::exchange(other.m_Statement, nullptr))
{
}

TSqliteStatement::~TSqliteStatement()
{
    sqlite3_finalize(m_Statement);
}

void TSqliteStatement::Fail(int code) const
{
    m_Db->Fail(code);
}

int TSqliteStatement::ParameterIndex(const char* name) const
{
    const int index = sqlite3_bind_parameter_index(m_Statement, name);
    if (index == 0)
        throw TSqliteError(SQLITE_RANGE, m_Db->Path() + ": no parameter " + name);
    return index;
}

TSqliteStatement& TSqliteStatement::Bind(const char* name, int64_t value)
{
    const int rc = sqlite3_bind_int64(m_Statement, ParameterIndex(name), value);
    if (rc != SQLITE_OK)
        Fail(rc);
    return *this;
}

TSqliteStatement& TSqliteStatement::Bind(int index, int64_t value)
{
    const int rc = sqlite3_bind_int64(m_Statement, index, value);
    if (rc != SQLITE_OK)
        Fail(rc);
    return *this;
}

TSqliteStatement& TSqliteStatement::BindUncopied(int index, std::string_view text)
{
    const int rc = sqlite3_bind_text(m_Statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    if (rc != SQLITE_OK)
        Fail(rc);
    return *this;
}

TSqliteStatement& TSqliteStatement::BindNull(const char* name)
{
    const int rc = sqlite3_bind_null(m_Statement, ParameterIndex(name));
    if (rc != SQLITE_OK)
        Fail(rc);
    return *this;
}

TSqliteStatement& TSqliteStatement::BindBlob(const char* name, std::string_view bytes)
{
    const int rc = sqlite3_bind_blob(
        m_Statement, ParameterIndex(name), bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        Fail(rc);
    return *this;
}

TSqliteStatement& TSqliteStatement::Bind(const char* name, std::string_view text)
{
    const int rc = sqlite3_bind_text(
        m_Statement, ParameterIndex(name), text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        Fail(rc);
    return *this;
}

bool TSqliteStatement::Step()
{
    const int rc = sqlite3_step(m_Statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(m_Statement);
    Fail(rc);
}

void TSqliteStatement::Reset()
{
    sqlite3_reset(m_Statement);
}

void TSqliteStatement::Run()
{
    while (Step()) { }
    Reset();
}

int64_t TSqliteStatement::Int(int column) const
{
    return sqlite3_column_int64(m_Statement, column);
}

std::string TSqliteStatement::Blob(int column) const
{
    const void* bytes = sqlite3_column_blob(m_Statement, column);
    const int size = sqlite3_column_bytes(m_Statement, column);
    return bytes ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)) : std::string();
}

bool TSqliteStatement::IsNull(int column) const
{
    return sqlite3_column_type(m_Statement, column) == SQLITE_NULL;
}

std::string TSqliteStatement::Text(int column) const
{
    const unsigned char* text = sqlite3_column_text(m_Statement, column);
    return text ? std::string(
               reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(m_Statement, column)))
                : std::string();
}

int TSqliteStatement::ColumnCount() const
{
    return sqlite3_column_count(m_Statement);
}

TSqliteTransaction::TSqliteTransaction(TSqliteDatabase& db)
    : m_Db(db)
{
    m_Db.Exec("BEGIN");
}

TSqliteTransaction::~TSqliteTransaction()
{
    if (m_Open)
        sqlite3_exec(m_Db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void TSqliteTransaction::Commit()
{
    m_Db.Exec("COMMIT");
    m_Open = false;
}

std::unique_ptr<TSqliteDatabase> OpenOwnDatabase(const std::string& path, const std::string& probe)
{
    auto db = std::make_unique<TSqliteDatabase>(path, TSqliteDatabase::omReadWrite);
    db->Exec("PRAGMA locking_mode=EXCLUSIVE");
    db->Exec(probe);
    return db;
}

std::unique_ptr<TSqliteDatabase> CreateOwnDatabase(const std::string& path, const std::string& schema)
{
    auto db = std::make_unique<TSqliteDatabase>(path, TSqliteDatabase::omCreate);
    db->Exec("PRAGMA locking_mode=EXCLUSIVE");
    db->Exec(schema);
    return db;
}

std::string SetAsideDamagedFile(const std::string& path)
{
    std::error_code ec;
    std::string target = path + ".damaged";
    for (int n = 2; std::filesystem::exists(target, ec); ++n)
        target = path + ".damaged-" + std::to_string(n);
    std::filesystem::rename(path, target, ec);
    return ec ? std::string() : target;
}
