// The settings file: its keys and their reading, and the write-back of the two
// keys that keeps every other line as the user wrote it.
#include "settings/SettingsFile.h"
#include "settings/IniFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

TEST(SettingsFile, EngineSectionReadWithDefaultsForMissingKeys)
{
    const TTempDir folder;
    const std::string ini = folder.File("vantorgui.ini");
    WriteAll(ini,
        "[engine]\n"
        "EngineFileName=引擎 二\n"
        "EnginePriority=3\n"
        "DebugLog=1\n"
        "EngineProtocol=ucci\n"
        "EngineOptions=\"Hash=64;Threads=2\"\n"
        "[other]\n"
        "AllowMoveGear=1\n");
    const TEngineSettings s = ReadEngineSettings(ini);
    EXPECT_EQ(s.EngineFileName, "引擎 二");
    EXPECT_EQ(s.EnginePriority, 3);
    EXPECT_TRUE(s.DebugLog);
    EXPECT_EQ(s.EngineProtocol, "ucci");
    EXPECT_EQ(s.EngineOptions, "Hash=64;Threads=2");
    EXPECT_FALSE(s.AllowMoveGear) << "a key of another section is not read";

    const TEngineSettings defaults = ReadEngineSettings(folder.File("missing.ini"));
    const TEngineSettings expected;
    EXPECT_EQ(defaults.EngineFileName, expected.EngineFileName);
    EXPECT_EQ(defaults.EnginePriority, expected.EnginePriority);
    EXPECT_EQ(defaults.DebugLog, expected.DebugLog);
    EXPECT_EQ(defaults.EngineProtocol, expected.EngineProtocol);
    EXPECT_EQ(defaults.EngineOptions, expected.EngineOptions);
    EXPECT_EQ(defaults.AllowMoveGear, expected.AllowMoveGear);
}

TEST(SettingsFile, AFirstStartHasTheDefaultsAndTheWriteBackMakesTheFile)
{
    const TTempDir dir;
    {
        TSettingsFile settings(dir.File("vantorgui.ini"));
        settings.Read();
        EXPECT_EQ(settings.Engine.EngineFileName, "vantor");
        EXPECT_EQ(settings.Engine.EnginePriority, 64);
        EXPECT_TRUE(settings.YtAuto);
        EXPECT_FALSE(settings.BookAuto);
        EXPECT_EQ(settings.ConnectPassword, "quimbel");
        settings.EnableWriteBack();
        EXPECT_FALSE(std::filesystem::exists(dir.File("vantorgui.ini"))) << "never created at start";
    }
    EXPECT_EQ(ReadAll(dir.File("vantorgui.ini")), "[engine]\nYtAuto=1\nBookAuto=0\n")
        << "the two keys and nothing else";
}

TEST(SettingsFile, NothingIsWrittenBackUnlessTheStartWentThrough)
{
    const TTempDir dir;
    {
        TSettingsFile settings(dir.File("vantorgui.ini"));
        settings.Read();
        settings.YtAuto = false;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("vantorgui.ini")));
}

TEST(SettingsFile, SettingsFileKeysAndTheirReading)
{
    const TTempDir dir;
    WriteAll(dir.File("vantorgui.ini"),
        "[engine]\nEngineFileName=/usr/games/fairy-stockfish\n"
        "EnginePriority=3\nYtAuto=0\nBookAuto=7\nDebugLog=2\n"
        "AllowMoveGear=1\nConnectPassword=secret\n"
        "EngineProtocol=ucci\nEngineOptions=Hash=64\n");
    {
        TSettingsFile settings(dir.File("vantorgui.ini"));
        settings.Read();
        settings.EnableWriteBack();
        EXPECT_EQ(settings.Engine.EngineFileName, "/usr/games/fairy-stockfish");
        EXPECT_EQ(settings.Engine.EnginePriority, 3);
        EXPECT_FALSE(settings.YtAuto);
        EXPECT_TRUE(settings.BookAuto) << "any number but 0 is true";
        EXPECT_TRUE(settings.Engine.DebugLog);
        EXPECT_TRUE(settings.Engine.AllowMoveGear);
        EXPECT_EQ(settings.ConnectPassword, "secret");
        EXPECT_EQ(settings.Engine.EngineProtocol, "ucci");
        EXPECT_EQ(settings.Engine.EngineOptions, "Hash=64");
        settings.YtAuto = true;
    }
    // Only the two keys change; every other line stays as the user wrote it.
    EXPECT_EQ(ReadAll(dir.File("vantorgui.ini")),
        "[engine]\nEngineFileName=/usr/games/fairy-stockfish\nEnginePriority=3\nYtAuto=1\nBookAuto=1\nDebugLog=2\n"
        "AllowMoveGear=1\nConnectPassword=secret\nEngineProtocol=ucci\nEngineOptions=Hash=64\n");
}

TEST(SettingsFile, ValuesAreReadAsTheUserWroteThem)
{
    struct TCase {
        const char* Line;
        const char* Key;
        const char* Value; // nullptr: not read
    };
    const TCase cases[] = {
        {"EngineOptions = Hash=64;Threads=2  ", "EngineOptions", "Hash=64;Threads=2"},
        {"EngineOptions=\"  a \\\"b\\\" \\\\c  \" ; note", "EngineOptions", "  a \"b\" \\c  "},
        {"EngineFileName=engines,one", "EngineFileName", "engines,one"},
        {"EngineFileName=", "EngineFileName", ""},
        {"; EngineFileName=commented", "EngineFileName", nullptr},
        {"# EngineFileName=commented", "EngineFileName", nullptr},
        {"enginefilename=other case", "EngineFileName", nullptr},
        {"EngineFileName", "EngineFileName", nullptr},
    };
    for (const TCase& c : cases) {
        const TTempDir dir;
        WriteAll(dir.File("s.ini"), std::string("[engine]\r\n") + c.Line + "\r\n");
        const auto keys = ReadIniSection(dir.File("s.ini"), "engine");
        const auto it = keys.find(c.Key);
        if (c.Value) {
            ASSERT_NE(it, keys.end()) << c.Line;
            EXPECT_EQ(it->second, c.Value) << c.Line;
        } else {
            EXPECT_EQ(it, keys.end()) << c.Line;
        }
    }
}

TEST(SettingsFile, NumbersAndFlagsThatCannotBeReadKeepTheirDefaults)
{
    struct TCase {
        const char* Value;
        int Priority; // 64 is the default
        bool YtAuto; // true is the default
    };
    const TCase cases[] = {
        {"0", 0, false},
        {"+3", 3, true},
        {"-1", -1, true},
        {" 2 ", 2, true},
        {"", 64, true},
        {"yes", 64, true},
        {"3abc", 64, true},
        {"+-3", 64, true},
        {"99999999999", 64, true},
    };
    for (const TCase& c : cases) {
        const TTempDir dir;
        WriteAll(dir.File("vantorgui.ini"),
            std::string("[engine]\nEnginePriority=") + c.Value + "\nYtAuto=" + c.Value + "\n");
        TSettingsFile settings(dir.File("vantorgui.ini"));
        settings.Read();
        EXPECT_EQ(settings.Engine.EnginePriority, c.Priority) << '"' << c.Value << '"';
        EXPECT_EQ(settings.YtAuto, c.YtAuto) << '"' << c.Value << '"';
    }
}

TEST(SettingsFile, TheWriteBackKeepsOtherSectionsCommentsAndLineEnds)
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
        // A byte-order mark before the section: the section is still found.
        {"\xEF\xBB\xBF[engine]\nBookAuto=1\nYtAuto=0\n", "\xEF\xBB\xBF[engine]\nBookAuto=0\nYtAuto=1\n"},
        // Every line of a key written twice; a commented key stays a comment.
        {"[engine]\n;YtAuto=0\nYtAuto=0\nYtAuto = 0\n", "[engine]\n;YtAuto=0\nYtAuto=1\nYtAuto=1\nBookAuto=0\n"},
        // The section twice: the reading takes its later lines, so the key is written in both
        // parts, and a missing key goes into the last part.
        {"[engine]\nYtAuto=0\n[x]\n[engine]\nYtAuto=0\nDebugLog=1\n",
            "[engine]\nYtAuto=1\n[x]\n[engine]\nYtAuto=1\nDebugLog=1\nBookAuto=0\n"},
    };
    for (const TCase& c : cases) {
        const TTempDir dir;
        if (*c.Before)
            WriteAll(dir.File("vantorgui.ini"), c.Before);
        {
            TSettingsFile settings(dir.File("vantorgui.ini"));
            settings.Read();
            settings.YtAuto = true;
            settings.BookAuto = false;
            settings.EnableWriteBack();
        }
        EXPECT_EQ(ReadAll(dir.File("vantorgui.ini")), c.After) << c.Before;
        // What was written is what is read next time.
        const auto keys = ReadIniSection(dir.File("vantorgui.ini"), "engine");
        EXPECT_EQ(keys.at("YtAuto"), "1") << c.Before;
        EXPECT_EQ(keys.at("BookAuto"), "0") << c.Before;
    }
}

} // namespace
