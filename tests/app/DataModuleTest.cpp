// The settings store: the settings file, the configuration database and its
// rows, a damaged file set aside, the connection database, the log folder.
#include "app/DataModule.h"
#include "db/Sqlite.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

QString Folder(const TTempDir& dir)
{
    return QString::fromStdString(dir.Path().string()) + "/";
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(DataModule, AFirstStartHasTheDefaultsAndMakesTheFiles)
{
    const TTempDir dir;
    {
        TdmMain dm(Folder(dir));
        dm.DataModuleCreate();
        EXPECT_FALSE(dm.ConfigExisted);
        EXPECT_TRUE(dm.SetAside.isEmpty());
        EXPECT_EQ(dm.Settings.EngineFileName, "vantor");
        EXPECT_EQ(dm.Settings.EnginePriority, 64);
        EXPECT_TRUE(dm.YtAuto);
        EXPECT_FALSE(dm.BookAuto);
        EXPECT_EQ(dm.ConnectPassword, "quimbel");
        EXPECT_TRUE(dm.OwnBook);
        EXPECT_FALSE(dm.MoveSound);
        EXPECT_EQ(dm.ScanFrequency, 1);
        EXPECT_EQ(dm.MoveDelay, 1);
        EXPECT_EQ(dm.MoveType, 0);
        EXPECT_EQ(dm.WindowWidth, 780);
        EXPECT_EQ(dm.WindowHeight, 540);
        EXPECT_TRUE(std::filesystem::exists(dir.Path() / "config2.bin"));
        EXPECT_TRUE(std::filesystem::exists(dir.Path() / "connect.bin"));
        EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "log"));
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "vantorgui.ini")) << "never created at start";
        ASSERT_NE(dm.Connect(), nullptr);
        dm.Connect()->Exec("select proj_name, title, x, y, formx, formy, square_width, mask_radius, rk, bp from conn");
        dm.SaveConfig("bars", "docks");
    }
    // The exit write-back: the two keys and nothing else.
    QSettings ini(QString::fromStdString(dir.File("vantorgui.ini")), QSettings::IniFormat);
    EXPECT_EQ(ini.allKeys(), QStringList({"engine/BookAuto", "engine/YtAuto"}));
    EXPECT_EQ(ini.value("engine/YtAuto").toString(), "1");
    EXPECT_EQ(ini.value("engine/BookAuto").toString(), "0");
    // Every row, the unused columns empty.
    TSqliteDatabase db(dir.File("config2.bin"), TSqliteDatabase::omReadOnly);
    TSqliteStatement ids = db.Prepare("select group_concat(id) from (select id from location order by id)");
    ASSERT_TRUE(ids.Step());
    EXPECT_EQ(ids.Text(0), "1001,1002,2001,3001,5001");
    TSqliteStatement empty = db.Prepare("select int7, int8, int9, int10, string1 from location where id = 1001");
    ASSERT_TRUE(empty.Step());
    for (int c = 0; c < 5; ++c)
        EXPECT_TRUE(empty.IsNull(c)) << c;
    TSqliteStatement layouts = db.Prepare("select id, content from layout order by id");
    ASSERT_TRUE(layouts.Step());
    EXPECT_EQ(layouts.Blob(1), "bars");
    ASSERT_TRUE(layouts.Step());
    EXPECT_EQ(layouts.Blob(1), "docks");
}

TEST(DataModule, TheStateComesBackAsItWasStored)
{
    const TTempDir dir;
    {
        TdmMain dm(Folder(dir));
        dm.DataModuleCreate();
        dm.BoardSize = 2;
        dm.WindowLeft = 11, dm.WindowTop = 22, dm.WindowWidth = 1001, dm.WindowHeight = 702, dm.WindowState = 2;
        dm.ClockLeft = 5, dm.ClockTop = 6, dm.PvBoardLeft = 7, dm.PvBoardTop = 8, dm.ClockVisible = true;
        dm.Style = 1, dm.Background = 3, dm.MoveSound = true, dm.BoardReversed = true, dm.AlwaysOnTop = true;
        dm.Ponder = true, dm.OwnBook = false;
        dm.Level.LevelType = 2, dm.Level.Depth = 13, dm.Level.SecPerMove = 9, dm.Level.MinPerGame = 25;
        dm.Level.Increment = 4, dm.Level.OperationTime = 2, dm.Level.TimeOut = 30;
        dm.Level.SetByoyomi(45);
        dm.ScanFrequency = 3, dm.MoveDelay = 0, dm.MoveType = 2, dm.SchemeName = "  天天象棋  ";
        dm.YtAuto = false, dm.BookAuto = true;
        const QByteArray bars("\x00\x01\xFFbars", 7), docks("\x00docks", 6);
        dm.SaveConfig(bars, docks);
    }
    TdmMain dm(Folder(dir));
    dm.DataModuleCreate();
    EXPECT_TRUE(dm.ConfigExisted);
    EXPECT_EQ(dm.BarLayout, QByteArray("\x00\x01\xFFbars", 7)) << "bytes kept whole, zeros too";
    EXPECT_EQ(dm.DockLayout, QByteArray("\x00docks", 6));
    EXPECT_EQ(dm.BoardSize, 2);
    EXPECT_EQ(std::vector<int>({dm.WindowLeft, dm.WindowTop, dm.WindowWidth, dm.WindowHeight, dm.WindowState}),
        std::vector<int>({11, 22, 1001, 702, 2}));
    EXPECT_EQ(
        std::vector<int>({dm.ClockLeft, dm.ClockTop, dm.PvBoardLeft, dm.PvBoardTop}), std::vector<int>({5, 6, 7, 8}));
    EXPECT_TRUE(dm.ClockVisible);
    EXPECT_EQ(dm.Style, 1);
    EXPECT_EQ(dm.Background, 3);
    EXPECT_TRUE(dm.MoveSound && dm.BoardReversed && dm.AlwaysOnTop && dm.Ponder);
    EXPECT_FALSE(dm.OwnBook);
    EXPECT_EQ(dm.Level.LevelType, 2);
    EXPECT_EQ(dm.Level.Depth, 13u);
    EXPECT_EQ(dm.Level.SecPerMove, 9);
    EXPECT_EQ(dm.Level.MinPerGame, 25);
    EXPECT_EQ(dm.Level.Increment, 4);
    EXPECT_EQ(dm.Level.OperationTime, 2);
    EXPECT_EQ(dm.Level.TimeOut, 30);
    EXPECT_EQ(dm.Level.Byoyomi, 45);
    EXPECT_EQ(dm.Level.ByoyomiThreshold, 45 * 6000) << "derived on reading";
    EXPECT_EQ(dm.ScanFrequency, 3);
    EXPECT_EQ(dm.MoveDelay, 0);
    EXPECT_EQ(dm.MoveType, 2);
    EXPECT_EQ(dm.SchemeName, "天天象棋") << "blanks trimmed";
    EXPECT_FALSE(dm.YtAuto);
    EXPECT_TRUE(dm.BookAuto);
}

TEST(DataModule, SettingsFileKeysAndTheirReading)
{
    const TTempDir dir;
    std::ofstream(dir.File("vantorgui.ini")) << "[engine]\nEngineFileName=/usr/games/fairy-stockfish\n"
                                                "EnginePriority=3\nYtAuto=0\nBookAuto=7\nDebugLog=2\n"
                                                "AllowMoveGear=1\nConnectPassword=secret\n"
                                                "EngineProtocol=ucci\nEngineOptions=Hash=64\n";
    {
        TdmMain dm(Folder(dir));
        dm.DataModuleCreate();
        EXPECT_EQ(dm.Settings.EngineFileName, "/usr/games/fairy-stockfish");
        EXPECT_EQ(dm.Settings.EnginePriority, 3);
        EXPECT_FALSE(dm.YtAuto);
        EXPECT_TRUE(dm.BookAuto) << "any number but 0 is true";
        EXPECT_TRUE(dm.Settings.DebugLog);
        EXPECT_TRUE(dm.Settings.AllowMoveGear);
        EXPECT_EQ(dm.ConnectPassword, "secret");
        EXPECT_EQ(dm.Settings.EngineProtocol, "ucci");
        EXPECT_EQ(dm.Settings.EngineOptions, "Hash=64");
        dm.YtAuto = true;
    }
    // Only the two keys change; every other line stays as the user wrote it.
    EXPECT_EQ(ReadAll(dir.File("vantorgui.ini")),
        "[engine]\nEngineFileName=/usr/games/fairy-stockfish\nEnginePriority=3\nYtAuto=1\nBookAuto=1\nDebugLog=2\n"
        "AllowMoveGear=1\nConnectPassword=secret\nEngineProtocol=ucci\nEngineOptions=Hash=64\n");
}

TEST(DataModule, TheWriteBackKeepsOtherSectionsCommentsAndLineEnds)
{
    struct TCase {
        const char* Before;
        const char* After;
    };
    const TCase cases[] = {
        {"; mine\r\n[other]\r\nYtAuto=5\r\n\r\n[engine]\r\nDebugLog=1\r\n\r\n[last]\r\nx=1\r\n",
            "; "
            "mine\r\n[other]\r\nYtAuto=5\r\n\r\n[engine]\r\nDebugLog=1\r\nYtAuto=1\r\nBookAuto=0\r\n\r\n[last]\r\nx="
            "1\r\n"},
        {"[other]\nk=v\n", "[other]\nk=v\n\n[engine]\nYtAuto=1\nBookAuto=0\n"},
        {"", "[engine]\nYtAuto=1\nBookAuto=0\n"},
    };
    for (const TCase& c : cases) {
        const TTempDir dir;
        if (*c.Before)
            std::ofstream(dir.File("vantorgui.ini"), std::ios::binary) << c.Before;
        {
            TdmMain dm(Folder(dir));
            dm.DataModuleCreate();
        }
        EXPECT_EQ(ReadAll(dir.File("vantorgui.ini")), c.After) << c.Before;
    }
}

TEST(DataModule, ADamagedOrForeignConfigurationIsSetAsideAndTheDefaultsUsed)
{
    struct TCase {
        const char* Name;
        std::function<void(const std::string&)> Make;
    };
    const TCase cases[] = {
        {"not a database", [](const std::string& p) { std::ofstream(p) << "this is no database at all, just text"; }},
        {"someone else's database",
            [](const std::string& p) {
                TSqliteDatabase db(p, TSqliteDatabase::omCreate);
                db.Exec("create table other (a INTEGER)");
            }},
        {"a database cut short",
            [](const std::string& p) {
                {
                    TdmMain first(QString::fromStdString(std::filesystem::path(p).parent_path().string()) + "/");
                    first.DataModuleCreate();
                    first.SaveConfig(QByteArray(3000, 'x'), QByteArray(3000, 'y'));
                }
                std::filesystem::resize_file(p, 1000);
            }},
    };
    for (const TCase& c : cases) {
        const TTempDir dir;
        c.Make(dir.File("config2.bin"));
        const std::string before = ReadAll(dir.File("config2.bin"));
        TdmMain dm(Folder(dir));
        ASSERT_NO_THROW(dm.DataModuleCreate()) << c.Name;
        EXPECT_FALSE(dm.ConfigExisted) << c.Name;
        ASSERT_FALSE(dm.SetAside.isEmpty()) << c.Name;
        EXPECT_EQ(ReadAll(dm.SetAside.toStdString()), before) << c.Name << ": kept whole under its new name";
        EXPECT_EQ(dm.WindowWidth, 780) << c.Name;
        EXPECT_TRUE(dm.BarLayout.isEmpty()) << c.Name;
        dm.SaveConfig("b", "d");
        TdmMain again(Folder(dir));
        again.DataModuleCreate();
        EXPECT_TRUE(again.ConfigExisted) << c.Name << ": a new file was made and stored";
        EXPECT_EQ(again.BarLayout, "b") << c.Name;
    }
}

TEST(DataModule, StoredValuesNoWindowCanShowFallBackToTheDefaults)
{
    const TTempDir dir;
    {
        TdmMain dm(Folder(dir));
        dm.DataModuleCreate();
        dm.BoardSize = 7, dm.Style = -1, dm.Background = 4, dm.WindowState = 9, dm.ScanFrequency = 4;
        dm.SaveConfig({}, {});
    }
    TdmMain dm(Folder(dir));
    dm.DataModuleCreate();
    EXPECT_EQ(dm.BoardSize, 0);
    EXPECT_EQ(dm.Style, 0);
    EXPECT_EQ(dm.Background, 0);
    EXPECT_EQ(dm.WindowState, 0);
    EXPECT_EQ(dm.ScanFrequency, 1);
}

TEST(DataModule, ALogFolderThatCannotBeMadeIsToldAndNothingIsWrittenBack)
{
    const TTempDir dir;
    std::ofstream(dir.File("log")) << "a file where the folder should be";
    {
        TdmMain dm(Folder(dir));
        try {
            dm.DataModuleCreate();
            FAIL() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("创建日志目录(" + dir.File("log") + ")失败, "), std::string::npos)
                << e.what();
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("vantorgui.ini"))) << "the write-back was not installed";
}

} // namespace
