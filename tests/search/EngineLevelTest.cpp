#include "search/EngineLevel.h"
#include "control/GameClocks.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineLevel, DefaultsAndDescriptions)
{
    TEngineLevel level;
    EXPECT_EQ(level.LevelType, 0);
    EXPECT_EQ(level.Depth, 8u);
    EXPECT_EQ(level.ByoyomiThreshold, 0);
    EXPECT_EQ(level.GetDescription(), "每步8层 超时0秒");
    level.LevelType = 1;
    EXPECT_EQ(level.GetDescription(), "每步03秒 超时0秒");
    level.LevelType = 2;
    EXPECT_EQ(level.GetDescription(), "包时12分钟,每步加1秒,操作时间0秒 超时0秒 读秒60秒");
    level.LevelType = 7;
    EXPECT_EQ(level.GetDescription(), "没定义");
}

TEST(EngineLevel, GoCommands)
{
    TEngineLevel level;
    EXPECT_EQ(level.BuildGoCommand(false, 0, 0, 0), "go depth 8");
    EXPECT_EQ(level.BuildGoCommand(true, 0, 0, 0), "go ponder depth 8");
    level.LevelType = 1;
    EXPECT_EQ(level.BuildGoCommand(false, 0, 0, 0), "go movetime 3000");
    level.SecPerMove = 0;
    EXPECT_EQ(level.BuildGoCommand(false, 0, 0, 0), "go movetime 0");
    level.LevelType = 2;
    level.SetByoyomi(60);
    EXPECT_EQ(level.ByoyomiThreshold, 360000);
    EXPECT_EQ(level.BuildGoCommand(false, 720000, 720000, 720000), "go wtime 720000 winc 60 btime 720000 binc 60");
    // Exactly the threshold uses the byoyomi; one millisecond more the clocks.
    level.OperationTime = 5;
    EXPECT_EQ(level.BuildGoCommand(false, 360000, 360000, 500000), "go movetime 55000");
    EXPECT_EQ(
        level.BuildGoCommand(true, 360001, 360001, 500000), "go ponder wtime 355001 winc 60 btime 495000 binc 60");
    // An operation time larger than a clock gives a negative time.
    EXPECT_EQ(level.BuildGoCommand(false, 400000, 400000, 3000), "go wtime 395000 winc 60 btime -2000 binc 60");
    level.LevelType = 3;
    EXPECT_EQ(level.BuildGoCommand(false, 0, 0, 0), "go ");
}

TEST(Clocks, TimeText)
{
    EXPECT_EQ(TimeText(3600000 + 2 * 60000 + 3004), "01:02:03");
    EXPECT_EQ(TimeText(59999), "00:00:59");
    EXPECT_EQ(TimeText(-1500), "00:00:-1");
    EXPECT_EQ(TimeText(3004, "%S.%N %%"), "03.004 %");
}

TEST(Clocks, ChargeAndTimeControl)
{
    TEngineLevel level;
    level.LevelType = 2;
    level.Increment = 1;
    level.SetByoyomi(60);
    TGameClocks clocks;
    clocks.ResetForLevel(level);
    EXPECT_EQ(clocks.DisplayType, TGameClocks::dtLeftTime);
    EXPECT_EQ(clocks.RedRemaining, 720000);
    clocks.Charge(1, 1500);
    EXPECT_EQ(clocks.BlackMove, 1500);
    EXPECT_EQ(clocks.BlackUsed, 1500);
    EXPECT_EQ(clocks.BlackRemaining, 718500);
    EXPECT_EQ(clocks.RedRemaining, 720000);
    // 30 s left: it gains the increment, then is lifted to the byoyomi.
    clocks.RedRemaining = 30000;
    clocks.TimeControl(level, 0);
    EXPECT_EQ(clocks.RedRemaining, 60000);
    level.Byoyomi = 0;
    clocks.RedRemaining = 30000;
    clocks.TimeControl(level, 0);
    EXPECT_EQ(clocks.RedRemaining, 31000) << "no floor without byoyomi";
    // Fixed levels: used time shown, remaining times untouched by moves.
    level.LevelType = 0;
    clocks.ResetForLevel(level);
    EXPECT_EQ(clocks.DisplayType, TGameClocks::dtUsedTime);
    clocks.TimeControl(level, 0);
    EXPECT_EQ(clocks.RedRemaining, 0);
    // An undefined level keeps the display type.
    clocks.DisplayType = TGameClocks::dtLeftTime;
    level.LevelType = 3;
    clocks.ResetForLevel(level);
    EXPECT_EQ(clocks.DisplayType, TGameClocks::dtLeftTime);
}

TEST(Clocks, AdjustOneSide)
{
    TGameClocks clocks;
    clocks.RedRemaining = 1234;
    clocks.Adjust(-1, 300000);
    EXPECT_EQ(clocks.BlackRemaining, 300000);
    EXPECT_EQ(clocks.RedRemaining, 1234);
}

} // namespace
