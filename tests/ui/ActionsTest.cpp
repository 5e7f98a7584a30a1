// The layout of the menus and toolbars from the action table.
#include "ui/Actions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(Actions, EveryCommandIsInTheMenusOrToolbars)
{
    std::set<int> placed;
    for (const auto* layouts : {&MenuLayout(), &ToolBarLayout()})
        for (const TActionLayout& layout : *layouts)
            for (TActionId id : layout.Ids)
                if (id != actSeparator)
                    placed.insert(id);
    for (const TActionInfo& info : ActionTable())
        EXPECT_EQ(placed.count(info.Id), 1u) << info.Caption << " cannot be reached";
}

TEST(Actions, EachLayoutListsACommandOnceAndSeparatesOnlyBetweenGroups)
{
    std::vector<std::pair<std::string, std::vector<TActionId>>> layouts;
    for (const auto* list : {&MenuLayout(), &ToolBarLayout()})
        for (const TActionLayout& layout : *list)
            layouts.emplace_back(layout.Title, layout.Ids);
    layouts.emplace_back("board", BoardMenuLayout());
    for (const auto& [title, ids] : layouts) {
        ASSERT_FALSE(ids.empty()) << title;
        EXPECT_NE(ids.front(), actSeparator) << title;
        EXPECT_NE(ids.back(), actSeparator) << title;
        std::set<int> seen;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] == actSeparator) {
                EXPECT_NE(ids[i - 1], actSeparator) << title << ": two separators in a row";
                continue;
            }
            EXPECT_TRUE(seen.insert(ids[i]).second) << title << ": " << ActionTable()[ids[i]].Caption << " twice";
        }
    }
}

} // namespace
