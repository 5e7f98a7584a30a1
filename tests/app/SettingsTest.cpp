/*
 * Writes a small ini file to a temporary folder and checks what ReadEngineSettings makes of it,
 * then does the same for a path with no file.
 */
#include "app/Settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(Settings, EngineSectionReadWithDefaultsForMissingKeys)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString ini = folder.filePath("vantorgui.ini");
    {
        // The inner scope closes the file, which flushes it to disk before it is read.
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The name holds non-ASCII text and a space. The options are quoted because a bare
        // semicolon can start a comment in an ini file.
        file.write("[engine]\n"
                   "EngineFileName=引擎 二\n"
                   "EnginePriority=3\n"
                   "DebugLog=1\n"
                   "EngineProtocol=ucci\n"
                   "EngineOptions=\"Hash=64;Threads=2\"\n"
                   "[other]\n"
                   "AllowMoveGear=1\n");
    }
    const TEngineSettings s = ReadEngineSettings(ini);
    EXPECT_EQ(s.EngineFileName, "引擎 二");
    EXPECT_EQ(s.EnginePriority, 3);
    EXPECT_TRUE(s.DebugLog);
    EXPECT_EQ(s.EngineProtocol, "ucci");
    EXPECT_EQ(s.EngineOptions, "Hash=64;Threads=2");
    // This relies on false being the default, since the file sets the key to 1 under another
    // section.
    EXPECT_FALSE(s.AllowMoveGear) << "a key of another section is not read";

    const TEngineSettings defaults = ReadEngineSettings(folder.filePath("missing.ini"));
    // Comparing with a fresh struct keeps this test valid when a default changes.
    const TEngineSettings expected;
    EXPECT_EQ(defaults.EngineFileName, expected.EngineFileName);
    EXPECT_EQ(defaults.EnginePriority, expected.EnginePriority);
    EXPECT_EQ(defaults.DebugLog, expected.DebugLog);
    EXPECT_EQ(defaults.EngineProtocol, expected.EngineProtocol);
    EXPECT_EQ(defaults.EngineOptions, expected.EngineOptions);
    EXPECT_EQ(defaults.AllowMoveGear, expected.AllowMoveGear);
}

} // namespace
