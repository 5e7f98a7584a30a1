// The clock panel: both clocks, and "调整剩余时间" through the prompt.
#include "ui/ClockPanel.h"

#include "board/ccTimeBoard.h"
#include "control/GameClocks.h"
#include "ui/Prompt.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>

namespace {

class TTimePrompt : public IPrompt {
public:
    void ErrorBox(const QString&) override { }
    void Information(const QString&, const QString&) override { }
    void Error(const QString&, const QString&) override { }
    bool Question(const QString&, const QString&) override { return false; }
    bool AdjustLeftTime(int32_t& red, int32_t& black) override
    {
        Asked = {red, black};
        if (Accept) {
            red = Red;
            black = Black;
        }
        return Accept;
    }
    bool Accept = true;
    int32_t Red = -1, Black = -1;
    std::vector<int32_t> Asked;
};

TEST(ClockPanel, AdjustsTheTimeLeftAsAnswered)
{
    struct Case {
        bool accept;
        int32_t red, black; // the answer
        int32_t redAfter, blackAfter; // the clocks afterwards
    };
    const Case cases[] = {
        {true, 60000, 120000, 60000, 120000}, {true, -1, 5000, 1000, 5000}, // red left as it is
        {true, 7000, -1, 7000, 2000}, {false, 60000, 60000, 1000, 2000}, // cancelled
    };
    for (const Case& c : cases) {
        TGameClocks clocks;
        clocks.RedRemaining = 1000;
        clocks.BlackRemaining = 2000;
        TTimePrompt prompt;
        prompt.Accept = c.accept;
        prompt.Red = c.red;
        prompt.Black = c.black;
        TClockPanel panel(clocks, &prompt);
        ASSERT_EQ(panel.PopupMenu()->actions().size(), 1);
        EXPECT_EQ(panel.PopupMenu()->actions()[0]->text(), "调整剩余时间");
        panel.PopupMenu()->actions()[0]->trigger();
        EXPECT_EQ(prompt.Asked, (std::vector<int32_t> {1000, 2000})) << "asked with the times as they stand";
        EXPECT_EQ(clocks.RedRemaining, c.redAfter);
        EXPECT_EQ(clocks.BlackRemaining, c.blackAfter);
    }
}

TEST(ClockPanel, ShowsTheKindOfTimeTheClocksKeep)
{
    TGameClocks clocks;
    TTimePrompt prompt;
    TClockPanel panel(clocks, &prompt);
    EXPECT_EQ(panel.windowTitle(), "时间信息");
    EXPECT_EQ(panel.TimeBoard()->DisplayType(), TccTimeBoard::dtUsedTime);
    EXPECT_EQ(panel.TimeBoard()->LeftLabel, "剩余时间");
    clocks.DisplayType = TGameClocks::dtLeftTime;
    panel.ShowClocks();
    EXPECT_EQ(panel.TimeBoard()->DisplayType(), TccTimeBoard::dtLeftTime);
}

TEST(ClockPanel, TheClockDoesNotFixTheWidthOfItsColumn)
{
    // Docks in one column share its width: a panel as narrow as the clock
    // would squeeze the search lines above it.
    TGameClocks clocks;
    TTimePrompt prompt;
    TClockPanel panel(clocks, &prompt);
    panel.resize(460, 160);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_EQ(panel.width(), 460);
    EXPECT_EQ(panel.TimeBoard()->size(), QSize(250, 100));
    EXPECT_EQ(panel.TimeBoard()->pos().y(), 0) << "the clock stands at the top";
}

} // namespace
