#include "rules/Gbk.h"
#include "rules/StringTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Gbk, RoundTripOfChineseText)
{
    const std::string text = "炮二平五 马８进７ 後車進一";
    const std::string gbk = Utf8ToGbk(text);
    EXPECT_EQ(gbk.substr(0, 8), "\xC5\xDA\xB6\xFE\xC6\xBD\xCE\xE5");
    EXPECT_EQ(GbkToUtf8(gbk), text);
    EXPECT_EQ(Big5ToUtf8(Utf8ToBig5("後車進一")), "後車進一");
}

TEST(Gbk, BrokenBytesBecomeQuestionMarks)
{
    EXPECT_EQ(GbkToUtf8("a\xFF\xFF"
                        "b"),
        "a??b");
    EXPECT_EQ(GbkToUtf8("ab\xC5"), "ab?"); // a lead byte cut off at the end
    EXPECT_EQ(Utf8ToGbk("x\xE4\xB8y"), "x?y");
    EXPECT_EQ(Utf8ToGbk("\xF0\x9F\x98\x80"), "?") << "an emoji has no GBK form";
    EXPECT_EQ(GbkToUtf8(""), "");
}

TEST(StringTable, KnownTexts)
{
    EXPECT_STREQ(LoadStr(900), "Kelmira");
    EXPECT_STREQ(LoadStr(901), "提示信息");
    EXPECT_STREQ(LoadStr(913), "无效的FEN串: %s");
    EXPECT_STREQ(LoadStr(917), "加载引擎失败!");
    EXPECT_STREQ(LoadStr(925), "开始局面");
    EXPECT_STREQ(LoadStr(6000), "帅");
    EXPECT_STREQ(LoadStr(6022), "九");
    EXPECT_STREQ(LoadStr(6031), "９");
    EXPECT_STREQ(LoadStr(6037), "平");
    EXPECT_EQ(LoadStrGbk(6000), "\xCB\xA7");
    EXPECT_STREQ(LoadStr(12345), "");
    EXPECT_EQ(LoadStrGbk(12345), "");
}

TEST(StringTable, EveryTextHasAGbkForm)
{
    int count = 0;
    for (int id = 900; id <= 6052; ++id) {
        const std::string text = LoadStr(id);
        if (text.empty())
            continue;
        ++count;
        EXPECT_EQ(GbkToUtf8(LoadStrGbk(id)), text) << id;
    }
    EXPECT_GT(count, 80);
}

TEST(StringTable, NotationWordsAreSingleCharacters)
{
    for (int id = 6000; id <= 6037; ++id)
        EXPECT_EQ(LoadStrGbk(id).size(), 2u) << id;
}

} // namespace
