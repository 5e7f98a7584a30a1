/*
 * Keeps connection schemes in an SQLite table and turns their fields into usable values. Save
 * writes a row in two steps, the base columns and then the later ones, while reading goes through
 * one select list whose column positions ReadRow relies on. The select list, the later columns,
 * the signature tables and ReadRow therefore have to change together. The text helpers cut a
 * scheme's title into search keywords and strip a changing state from a window title.
 */
#include "connector/ConnConfig.h"

#include "db/Sqlite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

using TSignatureField = int64_t TConnConfig::*;
// Indexed by piece code, so Signature and SetSignature need no switch. Entry 0 is null because the
// empty cell has no signature field, and both methods reject code 0 before the table is used.
constexpr std::array<TSignatureField, PieceCodeCount> SignatureFields = {nullptr, &TConnConfig::rk, &TConnConfig::ra,
    &TConnConfig::rb, &TConnConfig::rn, &TConnConfig::rr, &TConnConfig::rc, &TConnConfig::rp, &TConnConfig::bk,
    &TConnConfig::ba, &TConnConfig::bb, &TConnConfig::bn, &TConnConfig::br, &TConnConfig::bc, &TConnConfig::bp};
// Column and parameter names of the signatures, in code order.
constexpr std::array<const char*, PieceCodeCount> SignatureNames
    = {"", "rk", "ra", "rb", "rn", "rr", "rc", "rp", "bk", "ba", "bb", "bn", "br", "bc", "bp"};
// Cells count row by row, row * 9 + column from the top left. The red king's 85 is row 9, column
// 4, the red cannon's 64 is row 7, column 1, and the black pawn's 27 is row 3, column 0.
constexpr std::array<int, PieceCodeCount> CalibrationCells = {-1, 85, 84, 83, 82, 81, 64, 54, 4, 3, 2, 1, 0, 19, 27};

// ReadRow takes these by position: proj_name is 0, mask_radius 7, rk 8 and bp 21. A column put in
// between would shift what it reads.
constexpr const char* SelectColumns
    = "select proj_name, title, x, y, formx, formy, square_width, mask_radius, rk, ra, rb, rn, rr, rc, rp, "
      "bk, ba, bb, bn, br, bc, bp";

// The columns later versions added, in the order ReadRow takes them, with
// their types.
struct TLaterColumn {
    const char* Name;
    const char* Type;
};
// origin_x arrives as column 22 of the select and exact as column 28. A new entry belongs at the
// end, together with its reading in ReadRow, its part of UpdateLaterSql and its bind in Save.
constexpr TLaterColumn LaterColumns[] = {{"origin_x", "REAL"}, {"origin_y", "REAL"}, {"pitch_x", "REAL"},
    {"pitch_y", "REAL"}, {"pictures", "BLOB"}, {"empty_signatures", "TEXT"}, {"exact", "INTEGER"}};

bool HasColumn(TSqliteDatabase& db, const char* name)
{
    auto st = db.Prepare("select count(*) from pragma_table_info('conn') where name=:name");
    st.Bind(":name", std::string_view(name));
    return st.Step() && st.Int(0) > 0;
}

// The select list of every column, a later column the table lacks read as NULL.
std::string SelectAll(TSqliteDatabase& db)
{
    std::string sql = SelectColumns;
    // NULL holds the place of a missing column, so the positions ReadRow uses stay the same
    // whatever the age of the table.
    for (const TLaterColumn& c : LaterColumns)
        sql += std::string(", ") + (HasColumn(db, c.Name) ? c.Name : "NULL");
    return sql + " from conn";
}

constexpr const char* UpdateLaterSql
    = "update conn set origin_x=:origin_x, origin_y=:origin_y, pitch_x=:pitch_x, pitch_y=:pitch_y, "
      "pictures=:pictures, empty_signatures=:empty_signatures, exact=:exact where proj_name=:proj_name";

constexpr const char* InsertSql = " INSERT INTO conn (proj_name, title, x, y, formx, formy, square_width, \n"
                                  "    mask_radius, rk, ra, rb, rn, rr, rc, rp, bk, ba, bb, bn, br, bc, bp) \n"
                                  " values (:proj_name, :title, :x, :y, :formx, :formy, :square_width, \n"
                                  "    :mask_radius, :rk, :ra, :rb, :rn, :rr, :rc, :rp, :bk, :ba, :bb, :bn, :br, "
                                  ":bc, :bp) \n";

int32_t IntColumn(const TSqliteStatement& st, int column)
{
    return st.IsNull(column) ? 0 : static_cast<int32_t>(st.Int(column));
}

// Signatures are kept as decimal text and read back as text.
int64_t SignatureColumn(const TSqliteStatement& st, int column)
{
    if (st.IsNull(column))
        return 0;
    const std::string text = st.Text(column);
    // Parsing stops at the first character that cannot continue the number, and text without a
    // number gives 0. A 32-bit CRC reaches 4294967295, which is why the result is 64 bits wide.
    return std::strtoll(text.c_str(), nullptr, 10);
}

TConnConfig ReadRow(const TSqliteStatement& st)
{
    TConnConfig c;
    c.proj_name = st.Text(0);
    c.title = st.Text(1);
    c.x = IntColumn(st, 2);
    c.y = IntColumn(st, 3);
    c.formx = IntColumn(st, 4);
    c.formy = IntColumn(st, 5);
    c.square_width = IntColumn(st, 6);
    c.mask_radius = IntColumn(st, 7);
    // Code 1 (rk) is column 8 and code 14 (bp) column 21, hence 7 + code.
    for (int code = 1; code < PieceCodeCount; ++code)
        c.SetSignature(code, SignatureColumn(st, 7 + code));
    constexpr int later = 22;
    auto real = [&st](int column) { return st.IsNull(column) ? 0.0 : std::strtod(st.Text(column).c_str(), nullptr); };
    c.origin_x = real(later);
    c.origin_y = real(later + 1);
    c.pitch_x = real(later + 2);
    c.pitch_y = real(later + 3);
    // Clearing the pitches is enough to drop the grid: HasGrid looks at them alone, and ClickX and
    // ClickY then fall back to x, y and square_width. NaN would pass the comparisons with 0, so
    // finiteness is tested too.
    if (!std::isfinite(c.pitch_x) || !std::isfinite(c.pitch_y) || !std::isfinite(c.origin_x)
        || !std::isfinite(c.origin_y) || c.pitch_x < 0 || c.pitch_y < 0)
        c.pitch_x = c.pitch_y = 0; // a grid that makes no sense is no grid
    c.pictures = st.Blob(later + 4);
    c.empty_signatures = st.IsNull(later + 5) ? std::string() : st.Text(later + 5);
    c.exact = st.IsNull(later + 6) ? 1 : static_cast<int32_t>(st.Int(later + 6));
    return c;
}

} // namespace

int64_t TConnConfig::Signature(int code) const
{
    return code >= 1 && code < PieceCodeCount ? this->*SignatureFields[static_cast<size_t>(code)] : 0;
}

void TConnConfig::SetSignature(int code, int64_t value)
{
    if (code >= 1 && code < PieceCodeCount)
        this->*SignatureFields[static_cast<size_t>(code)] = value;
}

// Reads numbers until the first thing that is no number; what follows it is not read. Values over
// 32 bits are skipped one by one, so "7 3 7 4294967296" gives 3 and 7.
std::vector<uint32_t> TConnConfig::EmptySignatures() const
{
    std::vector<uint32_t> list;
    std::istringstream in(empty_signatures);
    for (unsigned long long value = 0; in >> value;)
        if (value <= 0xffffffffull)
            list.push_back(static_cast<uint32_t>(value));
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

void TConnConfig::SetEmptySignatures(const std::vector<uint32_t>& signatures)
{
    empty_signatures.clear();
    for (uint32_t s : signatures) {
        if (!empty_signatures.empty())
            empty_signatures += ' ';
        empty_signatures += std::to_string(s);
    }
}

// The pieces are not trimmed: "XQ; Pro" gives "XQ" and " Pro" with its blank, and a window title
// must then hold that blank too. An empty title gives no keywords, and a scheme without keywords
// matches no window.
std::vector<std::string> TConnConfig::Keywords() const
{
    std::vector<std::string> words;
    size_t start = 0;
    while (start <= title.size()) {
        size_t end = title.find(';', start);
        if (end == std::string::npos)
            end = title.size();
        if (end > start)
            words.push_back(title.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

namespace {

// Blanks around a title: ASCII white space and the ideographic space.
constexpr const char* IdeographicSpace = "\xE3\x80\x80";

bool AsciiBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The length of the blank that starts at `at` (0: none).
size_t BlankAfter(const std::string& text, size_t at)
{
    if (at < text.size() && AsciiBlank(text[at]))
        return 1;
    return text.compare(at, 3, IdeographicSpace) == 0 ? 3 : 0;
}

// The length of the blank that ends just before `end` (0: none).
size_t BlankBefore(const std::string& text, size_t end)
{
    if (end >= 1 && AsciiBlank(text[end - 1]))
        return 1;
    return end >= 3 && text.compare(end - 3, 3, IdeographicSpace) == 0 ? 3 : 0;
}

std::string Trimmed(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (size_t n = begin < end ? BlankAfter(text, begin) : 0)
        begin += n;
    while (size_t n = end > begin ? BlankBefore(text, end) : 0)
        end -= n;
    return text.substr(begin, end - begin);
}

// UTF-8 separators between a program's name and the state it shows.
constexpr const char* TitleSeparators[] = {"-", "\xE2\x80\x94", "\xE2\x80\x93", "|", "\xEF\xBD\x9C", "\xEF\xBC\x9A"};

} // namespace

std::string StableTitle(const std::string& title)
{
    const std::string text = Trimmed(title);
    // The first cut in each kind: after a blank ("XQ-Pro - 空闲" keeps
    // "XQ-Pro"), else anywhere ("象棋|空闲").
    size_t spaced = std::string::npos, bare = std::string::npos;
    for (const char* separator : TitleSeparators) {
        for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, at + 1)) {
            // A separator with nothing but blanks before it cannot end a name. In "- XQ - idle"
            // the first dash is passed over and the second one cuts, which gives "- XQ".
            if (Trimmed(text.substr(0, at)).empty())
                continue;
            if (BlankBefore(text, at) > 0)
                spaced = std::min(spaced, at);
            else
                bare = std::min(bare, at);
        }
    }
    const size_t cut = spaced != std::string::npos ? spaced : bare;
    return cut == std::string::npos ? text : Trimmed(text.substr(0, cut));
}

int CalibrationCell(int code)
{
    return code >= 1 && code < PieceCodeCount ? CalibrationCells[static_cast<size_t>(code)] : -1;
}

// Holds the base columns alone; EnsureColumns adds the later ones to new and old tables alike. The
// primary key makes the insert of a second row with the same proj_name fail.
const char* TConnStore::CreateTableSql
    = "create table conn (proj_name VARCHAR(100) NOT NULL, title VARCHAR(100), x INTEGER, y INTEGER, "
      "formx INTEGER, formy INTEGER, square_width INTEGER, mask_radius INTEGER, rk CARDINAL, ra CARDINAL, "
      "rb CARDINAL, rn CARDINAL, rr CARDINAL, rc CARDINAL, rp CARDINAL, bk CARDINAL, ba CARDINAL, bb CARDINAL, "
      "bn CARDINAL, br CARDINAL, bc CARDINAL, bp CARDINAL, constraint pk_proj_name primary key (proj_name));";

TConnStore::TConnStore(TSqliteDatabase& db)
    : m_Db(db)
{
}

void TConnStore::EnsureTable(TSqliteDatabase& db)
{
    auto st = db.Prepare("select count(*) from sqlite_master where type='table' and name='conn'");
    if (st.Step() && st.Int(0) == 0)
        db.Exec(CreateTableSql);
    EnsureColumns(db);
}

void TConnStore::EnsureColumns(TSqliteDatabase& db)
{
    // The table cannot be altered here; SelectAll puts NULL in place of the columns it lacks.
    if (db.ReadOnly())
        return;
    // Existing rows hold NULL in an added column, which ReadRow turns into no grid and exact 1.
    for (const TLaterColumn& c : LaterColumns)
        if (!HasColumn(db, c.Name))
            db.Exec(std::string("alter table conn add column ") + c.Name + " " + c.Type);
}

std::vector<TConnConfig> TConnStore::List()
{
    std::vector<TConnConfig> list;
    // SQLite gives an inserted row a rowid above the highest in the table, so a scheme replaced
    // through Save moves to the end of the list.
    auto st = m_Db.Prepare(SelectAll(m_Db) + " order by rowid");
    while (st.Step())
        list.push_back(ReadRow(st));
    return list;
}

std::optional<TConnConfig> TConnStore::Find(const std::string& name)
{
    auto st = m_Db.Prepare(SelectAll(m_Db) + " where proj_name=:proj_name");
    st.Bind(":proj_name", name);
    if (!st.Step())
        return std::nullopt;
    return ReadRow(st);
}

bool TConnStore::NameTaken(const std::string& name)
{
    auto st = m_Db.Prepare("select proj_name from conn where proj_name=:proj_name");
    st.Bind(":proj_name", name);
    return st.Step();
}

// The former row must go first: when the name is unchanged, the insert would otherwise break the
// primary key. A new name that another scheme holds makes the insert fail, which NameTaken can
// tell beforehand.
void TConnStore::Save(const TConnConfig& c, const std::string& formerName)
{
    if (!formerName.empty()) {
        auto del = m_Db.Prepare("delete from conn where proj_name = :proj_name");
        del.Bind(":proj_name", formerName);
        del.Run();
    }
    auto st = m_Db.Prepare(InsertSql);
    st.Bind(":proj_name", c.proj_name);
    st.Bind(":title", c.title);
    st.Bind(":x", int64_t {c.x});
    st.Bind(":y", int64_t {c.y});
    st.Bind(":formx", int64_t {c.formx});
    st.Bind(":formy", int64_t {c.formy});
    st.Bind(":square_width", int64_t {c.square_width});
    st.Bind(":mask_radius", int64_t {c.mask_radius});
    for (int code = 1; code < PieceCodeCount; ++code) {
        const std::string name = std::string(":") + SignatureNames[static_cast<size_t>(code)];
        st.Bind(name.c_str(), std::string_view(std::to_string(c.Signature(code))));
    }
    st.Run();
    // The later fields go into their own columns, which an older copy leaves alone.
    EnsureColumns(m_Db);
    // Prepared only after EnsureColumns, since SQLite refuses to prepare a statement that names a
    // missing column. It finds the row just inserted by its proj_name.
    auto later = m_Db.Prepare(UpdateLaterSql);
    auto real = [](double value) {
        char text[40];
        std::snprintf(text, sizeof text, "%.6f", value);
        return std::string(text);
    };
    // Without a grid the origin is not kept either: the four NULLs read back as 0, so HasGrid
    // stays false.
    if (c.HasGrid()) {
        later.Bind(":origin_x", std::string_view(real(c.origin_x)));
        later.Bind(":origin_y", std::string_view(real(c.origin_y)));
        later.Bind(":pitch_x", std::string_view(real(c.pitch_x)));
        later.Bind(":pitch_y", std::string_view(real(c.pitch_y)));
    } else {
        for (const char* name : {":origin_x", ":origin_y", ":pitch_x", ":pitch_y"})
            later.BindNull(name);
    }
    if (c.pictures.empty())
        later.BindNull(":pictures");
    else
        later.BindBlob(":pictures", c.pictures);
    later.Bind(":empty_signatures", std::string_view(c.empty_signatures));
    later.Bind(":exact", int64_t {c.exact});
    later.Bind(":proj_name", std::string_view(c.proj_name));
    later.Run();
}

void TConnStore::Delete(const std::string& name)
{
    auto st = m_Db.Prepare("delete from conn where proj_name=:proj_name");
    st.Bind(":proj_name", name);
    st.Run();
}

// The first attempt opens an existing file, probing it with a select on conn, or creates a missing
// one. If that throws and a file is there, it is set aside and a second attempt creates a new one.
// Null comes back when there is nothing to set aside, when setting aside fails or when the second
// attempt throws.
std::unique_ptr<TSqliteDatabase> OpenSchemeDatabase(const std::string& path)
{
    std::error_code ec;
    try {
        std::unique_ptr<TSqliteDatabase> db = std::filesystem::exists(path, ec)
            ? OpenOwnDatabase(path, "select proj_name from conn limit 1;")
            : CreateOwnDatabase(path, TConnStore::CreateTableSql);
        TConnStore::EnsureColumns(*db);
        return db;
    } catch (const TSqliteError&) {
        // A damaged file is set aside like the window-state store; the link starts without schemes.
        if (!std::filesystem::exists(path, ec) || SetAsideDamagedFile(path).empty())
            return nullptr;
    }
    try {
        auto db = CreateOwnDatabase(path, TConnStore::CreateTableSql);
        TConnStore::EnsureColumns(*db);
        return db;
    } catch (const TSqliteError&) {
        return nullptr;
    }
}
