#include "connector/ConnConfig.h"

#include "db/Sqlite.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>

namespace {

using TSignatureField = int64_t TConnConfig::*;
constexpr std::array<TSignatureField, PieceCodeCount> SignatureFields = {nullptr, &TConnConfig::rk, &TConnConfig::ra,
    &TConnConfig::rb, &TConnConfig::rn, &TConnConfig::rr, &TConnConfig::rc, &TConnConfig::rp, &TConnConfig::bk,
    &TConnConfig::ba, &TConnConfig::bb, &TConnConfig::bn, &TConnConfig::br, &TConnConfig::bc, &TConnConfig::bp};
// Column and parameter names of the signatures, in code order.
constexpr std::array<const char*, PieceCodeCount> SignatureNames
    = {"", "rk", "ra", "rb", "rn", "rr", "rc", "rp", "bk", "ba", "bb", "bn", "br", "bc", "bp"};
constexpr std::array<int, PieceCodeCount> CalibrationCells = {-1, 85, 84, 83, 82, 81, 64, 54, 4, 3, 2, 1, 0, 19, 27};

constexpr const char* SelectColumns
    = "select proj_name, title, x, y, formx, formy, square_width, mask_radius, rk, ra, rb, rn, rr, rc, rp, "
      "bk, ba, bb, bn, br, bc, bp from conn";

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
    for (int code = 1; code < PieceCodeCount; ++code)
        c.SetSignature(code, SignatureColumn(st, 7 + code));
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
}

std::vector<TConnConfig> TConnStore::List()
{
    std::vector<TConnConfig> list;
    auto st = m_Db.Prepare(std::string(SelectColumns) + " order by rowid");
    while (st.Step())
        list.push_back(ReadRow(st));
    return list;
}

std::optional<TConnConfig> TConnStore::Find(const std::string& name)
{
    auto st = m_Db.Prepare(std::string(SelectColumns) + " where proj_name=:proj_name");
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
}

void TConnStore::Delete(const std::string& name)
{
    auto st = m_Db.Prepare("delete from conn where proj_name=:proj_name");
    st.Bind(":proj_name", name);
    st.Run();
}

std::unique_ptr<TSqliteDatabase> OpenSchemeDatabase(const std::string& path)
{
    std::error_code ec;
    try {
        if (std::filesystem::exists(path, ec))
            return OpenOwnDatabase(path, "select proj_name from conn limit 1;");
        return CreateOwnDatabase(path, TConnStore::CreateTableSql);
    } catch (const TSqliteError&) {
        // A damaged file is set aside like the window-state store; the link starts without schemes.
        if (!std::filesystem::exists(path, ec) || SetAsideDamagedFile(path).empty())
            return nullptr;
    }
    try {
        return CreateOwnDatabase(path, TConnStore::CreateTableSql);
    } catch (const TSqliteError&) {
        return nullptr;
    }
}
