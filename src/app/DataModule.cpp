#include "app/DataModule.h"

#include "app/Settings.h"
#include "connector/ConnConfig.h"
#include "db/Sqlite.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

constexpr const char* kCreateConfig
    = "create table layout (id INTEGER NOT NULL, content BLOB, constraint pk_layout primary key (id));"
      "create table location (id INTEGER NOT NULL, int1 INTEGER, int2 INTEGER, int3 INTEGER, int4 INTEGER, "
      "int5 INTEGER, int6 INTEGER, int7 INTEGER, int8 INTEGER, int9 INTEGER, int10 INTEGER, "
      "string1 VARCHAR(100), constraint pk_location primary key (id));";

constexpr int kRows[] = {1001, 1002, 2001, 3001, 5001};

// The eight integer columns of a location row; a column a row does not use stays empty.
using TRowValues = std::array<std::optional<int>, 8>;

std::string Local(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Renames a file that cannot be used to a free name beside it; the new name,
// or empty when it could not be moved.
QString SetAsideFile(const QString& path)
{
    QString target = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".damaged-%1").arg(n);
    return QFile::rename(path, target) ? target : QString();
}

// Opens a database of ours: exclusive, and the given tables readable.
std::unique_ptr<TSqliteDatabase> OpenChecked(const QString& path, const char* probe)
{
    auto db = std::make_unique<TSqliteDatabase>(Local(path), TSqliteDatabase::omReadWrite);
    db->Exec("PRAGMA locking_mode=EXCLUSIVE");
    // A file that is no database, or not ours, fails here.
    db->Exec(probe);
    return db;
}

std::unique_ptr<TSqliteDatabase> CreateNew(const QString& path, const char* schema)
{
    auto db = std::make_unique<TSqliteDatabase>(Local(path), TSqliteDatabase::omCreate);
    db->Exec("PRAGMA locking_mode=EXCLUSIVE");
    db->Exec(schema);
    return db;
}

bool IsSection(const std::string& line)
{
    const size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line[first] == '[';
}

std::string SectionName(const std::string& line)
{
    const size_t open = line.find('['), close = line.find(']');
    return close == std::string::npos ? std::string() : line.substr(open + 1, close - open - 1);
}

std::string KeyOf(const std::string& line)
{
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return {};
    std::string key = line.substr(0, eq);
    key.erase(0, key.find_first_not_of(" \t"));
    key.erase(key.find_last_not_of(" \t") + 1);
    return key;
}

// Sets keys of one section of an ini file, keeping every other line (and its
// line ends) as it is; the file and the section are made when missing.
void WriteIniKeys(
    const QString& path, const std::string& section, const std::vector<std::pair<std::string, std::string>>& keys)
{
    std::vector<std::string> lines;
    {
        std::ifstream in(Local(path), std::ios::binary);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    const bool crlf = !lines.empty() && !lines.front().empty() && lines.front().back() == '\r';
    const std::string end = crlf ? "\r" : "";
    auto bare = [](std::string line) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    };
    size_t begin = lines.size(), stop = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!IsSection(lines[i]))
            continue;
        if (begin != lines.size()) {
            stop = i;
            break;
        }
        if (SectionName(bare(lines[i])) == section)
            begin = i;
    }
    if (begin == lines.size()) {
        if (!lines.empty() && !bare(lines.back()).empty())
            lines.push_back(end);
        lines.push_back("[" + section + "]" + end);
        begin = lines.size() - 1;
        stop = lines.size();
    }
    for (const auto& [key, value] : keys) {
        bool found = false;
        for (size_t i = begin + 1; i < stop; ++i)
            if (KeyOf(bare(lines[i])) == key) {
                lines[i] = key + "=" + value + end;
                found = true;
            }
        if (!found) {
            // After the section's last key, before its trailing blank lines.
            size_t at = stop;
            while (at > begin + 1 && bare(lines[at - 1]).empty())
                --at;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), key + "=" + value + end);
            ++stop;
        }
    }
    std::ofstream out(Local(path), std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines)
        out << line << "\n";
}

} // namespace

TdmMain::TdmMain(const QString& programFolder)
    : m_Folder(programFolder)
{
    Settings.EngineFileName = "vantor";
}

TdmMain::~TdmMain()
{
    if (m_WriteBack)
        WriteBack();
}

void TdmMain::DataModuleCreate()
{
    ReadSettings();
    OpenConfig();
    if (ConfigExisted) {
        try {
            ReadLocations();
        } catch (const TSqliteError&) {
            // Damaged beyond what opening it showed: set aside like any
            // damaged file (the rows read before the damage are kept).
            m_Config.reset();
            SetAside = SetAsideFile(ConfigFile());
            ConfigExisted = false;
            BarLayout.clear();
            DockLayout.clear();
            if (!SetAside.isEmpty()) {
                try {
                    m_Config = CreateNew(ConfigFile(), kCreateConfig);
                } catch (const TSqliteError&) {
                    m_Config.reset();
                }
            }
        }
    }
    OpenConnect();
    MakeLogFolder();
    m_WriteBack = true;
}

void TdmMain::ReadSettings()
{
    Settings = ReadEngineSettings(SettingsFile());
    QSettings ini(SettingsFile(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("engine"));
    YtAuto = ini.value(QStringLiteral("YtAuto"), YtAuto ? 1 : 0).toInt() != 0;
    BookAuto = ini.value(QStringLiteral("BookAuto"), BookAuto ? 1 : 0).toInt() != 0;
    ConnectPassword = ini.value(QStringLiteral("ConnectPassword"), QString::fromStdString(ConnectPassword))
                          .toString()
                          .toStdString();
}

void TdmMain::OpenConfig()
{
    const QString path = ConfigFile();
    ConfigExisted = QFileInfo::exists(path);
    if (ConfigExisted) {
        try {
            m_Config = OpenChecked(path,
                "select id, content from layout limit 1;"
                "select id, int1, int2, int3, int4, int5, int6, int7, int8, string1 from location limit 1;");
            return;
        } catch (const TSqliteError&) {
            m_Config.reset();
            SetAside = SetAsideFile(path);
            ConfigExisted = false;
            if (SetAside.isEmpty())
                return; // it stays where it is: this run keeps the defaults and stores nothing
        }
    }
    try {
        m_Config = CreateNew(path, kCreateConfig);
    } catch (const TSqliteError&) {
        m_Config.reset(); // a folder without rights: the defaults, nothing stored
    }
}

void TdmMain::ReadLocations()
{
    TSqliteStatement layout = m_Config->Prepare("select content from layout where id = :id");
    for (auto [id, bytes] : {std::pair {1001, &BarLayout}, std::pair {1002, &DockLayout}}) {
        layout.Bind(":id", id);
        if (layout.Step()) {
            const std::string content = layout.Blob(0);
            *bytes = QByteArray(content.data(), static_cast<qsizetype>(content.size()));
        }
        layout.Reset();
    }
    TSqliteStatement row = m_Config->Prepare(
        "select int1, int2, int3, int4, int5, int6, int7, int8, string1 from location where id = :id");
    for (int id : kRows) {
        row.Bind(":id", id);
        if (!row.Step()) {
            row.Reset();
            continue; // the fields keep their defaults
        }
        TRowValues v;
        for (size_t c = 0; c < v.size(); ++c)
            if (!row.IsNull(static_cast<int>(c)))
                v[c] = static_cast<int>(row.Int(static_cast<int>(c)));
        const QString text = QString::fromStdString(row.Text(8)).trimmed();
        row.Reset();
        auto take = [&](size_t c, int& field) {
            if (v[c])
                field = *v[c];
        };
        auto flag = [&](size_t c, bool& field) {
            if (v[c])
                field = *v[c] != 0;
        };
        switch (id) {
        case 1001:
            take(0, WindowLeft), take(1, WindowTop), take(2, WindowWidth), take(3, WindowHeight);
            take(4, WindowState), take(5, BoardSize);
            break;
        case 1002:
            take(0, ClockLeft), take(1, ClockTop), take(2, PvBoardLeft), take(3, PvBoardTop), flag(4, ClockVisible);
            break;
        case 2001:
            take(0, Style), take(1, Background), flag(2, MoveSound), flag(3, BoardReversed);
            flag(4, AlwaysOnTop), flag(5, Ponder), flag(6, OwnBook);
            break;
        case 3001: {
            int type = Level.LevelType, depth = static_cast<int>(Level.Depth), byoyomi = Level.Byoyomi;
            take(0, type), take(1, depth), take(2, Level.SecPerMove), take(3, byoyomi);
            take(4, Level.MinPerGame), take(5, Level.Increment), take(6, Level.OperationTime), take(7, Level.TimeOut);
            Level.LevelType = static_cast<uint8_t>(type >= 0 && type <= 3 ? type : 0);
            Level.Depth = static_cast<unsigned>(depth > 0 ? depth : 1);
            Level.SetByoyomi(byoyomi);
            break;
        }
        case 5001:
            take(0, ScanFrequency), take(1, MoveDelay), take(2, MoveType);
            SchemeName = text;
            break;
        }
    }
    // Values no window could show fall back to their defaults.
    auto within = [](int& field, int low, int high, int fallback) {
        if (field < low || field > high)
            field = fallback;
    };
    within(BoardSize, 0, 2, 0);
    within(WindowState, 0, 2, 0);
    within(Style, 0, 2, 0);
    within(Background, 0, 3, 0);
    within(ScanFrequency, 0, 3, 1);
    within(MoveDelay, 0, 3, 1);
    within(MoveType, 0, 2, 0);
}

void TdmMain::OpenConnect()
{
    const QString path = ConnectFile();
    try {
        if (QFileInfo::exists(path))
            m_Connect = OpenChecked(path, "select proj_name from conn limit 1;");
        else
            m_Connect = CreateNew(path, TConnStore::CreateTableSql);
    } catch (const TSqliteError&) {
        // A damaged scheme file is set aside like the configuration; the link then starts without schemes.
        m_Connect.reset();
        if (QFileInfo::exists(path) && !SetAsideFile(path).isEmpty()) {
            try {
                m_Connect = CreateNew(path, TConnStore::CreateTableSql);
            } catch (const TSqliteError&) {
                m_Connect.reset();
            }
        }
    }
}

void TdmMain::MakeLogFolder()
{
    std::error_code ec;
    const std::filesystem::path folder(Local(LogFolder()));
    if (std::filesystem::is_directory(folder, ec) || std::filesystem::create_directories(folder, ec))
        return;
    throw std::runtime_error("创建日志目录(" + LogFolder().toStdString() + ")失败, " + ec.message());
}

void TdmMain::SaveConfig(const QByteArray& barLayout, const QByteArray& dockLayout)
{
    if (!m_Config)
        return; // no usable file this run
    TSqliteTransaction transaction(*m_Config);
    TSqliteStatement layout = m_Config->Prepare("insert or replace into layout (id, content) values (:id, :content)");
    for (auto [id, bytes] : {std::pair {1001, &barLayout}, std::pair {1002, &dockLayout}}) {
        layout.Bind(":id", id).BindBlob(":content", std::string_view(bytes->constData(), bytes->size())).Run();
    }
    TSqliteStatement row = m_Config->Prepare(
        "insert or replace into location (id, int1, int2, int3, int4, int5, int6, int7, int8, string1) "
        "values (:id, :int1, :int2, :int3, :int4, :int5, :int6, :int7, :int8, :string1)");
    for (int id : kRows) {
        TRowValues v;
        switch (id) {
        case 1001:
            v = {WindowLeft, WindowTop, WindowWidth, WindowHeight, WindowState, BoardSize};
            break;
        case 1002:
            v = {ClockLeft, ClockTop, PvBoardLeft, PvBoardTop, ClockVisible ? 1 : 0};
            break;
        case 2001:
            v = {Style, Background, MoveSound ? 1 : 0, BoardReversed ? 1 : 0, AlwaysOnTop ? 1 : 0, Ponder ? 1 : 0,
                OwnBook ? 1 : 0};
            break;
        case 3001:
            v = {Level.LevelType, static_cast<int>(Level.Depth), Level.SecPerMove, Level.Byoyomi, Level.MinPerGame,
                Level.Increment, Level.OperationTime, Level.TimeOut};
            break;
        case 5001:
            v = {ScanFrequency, MoveDelay, MoveType};
            break;
        }
        static const char* names[] = {":int1", ":int2", ":int3", ":int4", ":int5", ":int6", ":int7", ":int8"};
        row.Reset();
        row.Bind(":id", id);
        for (size_t c = 0; c < v.size(); ++c)
            if (v[c])
                row.Bind(names[c], *v[c]);
            else
                row.BindNull(names[c]);
        if (id == 5001)
            row.Bind(":string1", SchemeName.trimmed().toStdString());
        else
            row.BindNull(":string1");
        row.Run();
    }
    transaction.Commit();
    m_Config.reset();
}

void TdmMain::WriteBack() const
{
    // The two keys alone: every other line of the file stays as the user wrote it.
    WriteIniKeys(SettingsFile(), "engine", {{"YtAuto", YtAuto ? "1" : "0"}, {"BookAuto", BookAuto ? "1" : "0"}});
}
