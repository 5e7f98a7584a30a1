#include "settings/SettingsFile.h"

#include "settings/IniFile.h"

#include <map>

namespace {

constexpr const char* kSection = "engine";

using TKeys = std::map<std::string, std::string>;

void ReadText(const TKeys& keys, const char* key, std::string& field)
{
    if (const auto it = keys.find(key); it != keys.end())
        field = it->second;
}

void ReadInt(const TKeys& keys, const char* key, int& field)
{
    if (const auto it = keys.find(key); it != keys.end())
        ParseIniInt(it->second, field);
}

void ReadFlag(const TKeys& keys, const char* key, bool& field)
{
    int number = field ? 1 : 0;
    ReadInt(keys, key, number);
    field = number != 0;
}

TEngineSettings EngineKeys(const TKeys& keys)
{
    TEngineSettings s;
    ReadText(keys, "EngineFileName", s.EngineFileName);
    ReadInt(keys, "EnginePriority", s.EnginePriority);
    ReadFlag(keys, "DebugLog", s.DebugLog);
    ReadText(keys, "EngineProtocol", s.EngineProtocol);
    ReadText(keys, "EngineOptions", s.EngineOptions);
    ReadFlag(keys, "AllowMoveGear", s.AllowMoveGear);
    return s;
}

} // namespace

TSettingsFile::TSettingsFile(std::filesystem::path file)
    : m_File(std::move(file))
{
}

TSettingsFile::~TSettingsFile()
{
    if (m_WriteBack)
        WriteBack();
}

void TSettingsFile::Read()
{
    const TKeys keys = ReadIniSection(m_File, kSection);
    Engine = EngineKeys(keys);
    ReadFlag(keys, "YtAuto", YtAuto);
    ReadFlag(keys, "BookAuto", BookAuto);
    ReadText(keys, "ConnectPassword", ConnectPassword);
}

void TSettingsFile::WriteBack() const
{
    WriteIniKeys(m_File, kSection, {{"YtAuto", YtAuto ? "1" : "0"}, {"BookAuto", BookAuto ? "1" : "0"}});
}

TEngineSettings ReadEngineSettings(const std::filesystem::path& iniFile)
{
    return EngineKeys(ReadIniSection(iniFile, kSection));
}
