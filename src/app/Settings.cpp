/*
 * Builds the engine settings by asking the INI file for each key, with the default-constructed
 * struct's own value as the fallback, so the defaults live in TEngineSettings alone.
 */
#include "app/Settings.h"

#include <QSettings>

TEngineSettings ReadEngineSettings(const QString& iniFile)
{
    TEngineSettings s;
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("engine"));
    auto text = [&](const char* key, const std::string& def) {
        return ini.value(key, QString::fromStdString(def)).toString().toStdString();
    };
    // The text is read as a number: "0" is off, "1" is on, and a word such as "true" converts to 0
    // and so reads as off.
    auto flag = [&](const char* key, bool def) { return ini.value(key, def ? 1 : 0).toInt() != 0; };
    s.EngineFileName = text("EngineFileName", s.EngineFileName);
    s.EnginePriority = ini.value("EnginePriority", s.EnginePriority).toInt();
    s.DebugLog = flag("DebugLog", s.DebugLog);
    s.EngineProtocol = text("EngineProtocol", s.EngineProtocol);
    s.EngineOptions = text("EngineOptions", s.EngineOptions);
    s.AllowMoveGear = flag("AllowMoveGear", s.AllowMoveGear);
    return s;
}
