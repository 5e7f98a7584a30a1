#pragma once

#include "control/EngineSettings.h"
#include "search/EngineLevel.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TSqliteDatabase;

// What outlives a run: the settings file "vantorgui.ini" (section "engine"),
// the configuration database "config2.bin" with the bar and dock layouts and
// the window state of the last run (tables "layout" and "location"), the
// connection database "connect.bin" (table "conn", the link schemes) and the
// log folder. Created first at start-up and destroyed last; the main window
// copies its state in before SaveConfig. Plain Qt Core: no widgets.
class TdmMain {
public:
    // programFolder ends with a separator. The fields hold their defaults
    // until DataModuleCreate.
    explicit TdmMain(const QString& programFolder);
    // The exit write-back, when DataModuleCreate got that far: YtAuto and
    // BookAuto into the settings file, nothing else.
    ~TdmMain();
    TdmMain(const TdmMain&) = delete;
    TdmMain& operator=(const TdmMain&) = delete;

    // Reads the settings file, opens (or creates) the configuration database
    // and reads the window state from it, opens (or creates) the connection
    // database, makes the log folder. A configuration database that cannot
    // be read is set aside under a new name (SetAside tells which) and a new
    // one made: the program always starts. Raises std::runtime_error when the
    // log folder can neither be found nor made (the write-back then stays off).
    void DataModuleCreate();
    // Stores both layouts and every location row, then closes the
    // configuration database. Raises TSqliteError when it cannot be written.
    void SaveConfig(const QByteArray& barLayout, const QByteArray& dockLayout);

    // The settings file (read at start; YtAuto and BookAuto written at exit).
    TEngineSettings Settings; // EngineFileName, EnginePriority, DebugLog, AllowMoveGear and our extras
    bool YtAuto = true; // "自动打擂"
    bool BookAuto = false; // "自动开局库"
    // The connection database's password; kept for it alone, never shown or logged.
    std::string ConnectPassword = "quimbel";

    // The window state of the last run, with its defaults.
    int BoardSize = 0; // 0 small, 1 medium, 2 large
    int WindowLeft = 0, WindowTop = 0, WindowWidth = 780, WindowHeight = 540;
    int WindowState = 0; // 0 normal, 1 minimised, 2 maximised
    int ClockLeft = 0, ClockTop = 0;
    int PvBoardLeft = 0, PvBoardTop = 0;
    bool ClockVisible = false;
    int Style = 0; // 0 Office, 1 XP, 2 standard
    int Background = 0; // 0 to 3
    bool MoveSound = false;
    bool BoardReversed = false;
    bool AlwaysOnTop = false;
    bool Ponder = false;
    bool OwnBook = true;
    TEngineLevel Level;
    int ScanFrequency = 1; // index of 2, 5, 10, 20 scans a second
    int MoveDelay = 1; // index of none, 0.5 s, 1 s, 2 s
    int MoveType = 0; // 0 YT, 1 QQ, 2 BF
    QString SchemeName; // blanks trimmed

    // The configuration database existed when the program started: only then
    // are the layouts and the window state applied.
    bool ConfigExisted = false;
    // The layouts read at start (empty when none).
    QByteArray BarLayout, DockLayout;
    // A damaged configuration database set aside at start: its new name; empty when none.
    QString SetAside;

    QString ProgramFolder() const { return m_Folder; }
    QString SettingsFile() const { return m_Folder + QStringLiteral("vantorgui.ini"); }
    QString ConfigFile() const { return m_Folder + QStringLiteral("config2.bin"); }
    QString ConnectFile() const { return m_Folder + QStringLiteral("connect.bin"); }
    QString LogFolder() const { return m_Folder + QStringLiteral("log"); }
    // The connection database, open from DataModuleCreate to the end of the run.
    TSqliteDatabase* Connect() const { return m_Connect.get(); }

private:
    void ReadSettings();
    void OpenConfig();
    void ReadLocations();
    void OpenConnect();
    void MakeLogFolder();
    void WriteBack() const;

    QString m_Folder;
    std::unique_ptr<TSqliteDatabase> m_Config;
    std::unique_ptr<TSqliteDatabase> m_Connect;
    bool m_WriteBack = false;
};
