#include "ui/Actions.h"

#include <Qt>

namespace {

constexpr std::array<TActionInfo, actCount> kActions = {{
    {actFileNew, "新建(&N)", false, 0, nullptr},
    {actFileOpen, "打开(&O)...", false, 0, nullptr},
    {actFileSave, "保存(&S)", false, 0, nullptr},
    {actFileSaveAs, "另存为(&A)...", false, 0, nullptr},
    {actEditQipuInfo, "编辑棋谱信息", false, 0, nullptr},
    {actMakeBook, "制作开局库...", false, 0, nullptr},
    {actCopyPosition, "复制局面", false, 0, nullptr},
    {actPastePosition, "粘贴局面", false, 0, nullptr},
    {actCopyGameList, "复制棋谱", false, 0, nullptr},
    {actPasteGameList, "粘贴棋谱", false, 0, nullptr},
    {actExit, "退出(&X)", false, 0, nullptr},
    {actRollback, "悔棋", false, 0, nullptr},
    {actFirstMove, "开始局面", false, 0, nullptr},
    {actPreFiveMove, "后退五步", false, 0, nullptr},
    {actPreMove, "后退一步", false, 0, nullptr},
    // Its caption shows the move counter; the tooltip keeps the command's name.
    {actGotoMove, "到某一步", false, 0, "到某一步"},
    {actNextMove, "前进一步", false, 0, nullptr},
    {actNextFiveMove, "前进五步", false, 0, nullptr},
    {actLastMove, "结束局面", false, 0, nullptr},
    {actDemo, "自动演示", true, 0, nullptr},
    {actReverseBoard, "翻转棋盘", true, 0, nullptr},
    {actViewTimer, "显示时钟", true, 0, nullptr},
    {actAiRed, "电脑红方", true, 0, nullptr},
    {actAiBlack, "电脑黑方", true, 0, nullptr},
    {actAnalyzeMode, "分析模式", true, 0, nullptr},
    {actAiStop, "立即出招", false, Qt::Key_F9, nullptr},
    {actPonder, "后台思考", true, 0, nullptr},
    {actOwnBook, "开局库", true, 0, nullptr},
    {actEngineLevel, "水平", false, 0, nullptr},
    {actAbout, "关于(&A)...", false, 0, nullptr},
}};

constexpr bool InIdOrder()
{
    for (int i = 0; i < actCount; ++i)
        if (kActions[static_cast<size_t>(i)].Id != i)
            return false;
    return true;
}
// Rows are found by their id: a row out of place would give a command the wrong look.
static_assert(InIdOrder(), "the action table must list every action in the order of TActionId");

constexpr TActionId sep = actSeparator;

} // namespace

const std::array<TActionInfo, actCount>& ActionTable()
{
    return kActions;
}

const std::vector<TActionLayout>& MenuLayout()
{
    static const std::vector<TActionLayout> menus = {
        {"文件(&F)", {actFileNew, actFileOpen, actFileSave, actFileSaveAs, actEditQipuInfo, sep, actMakeBook}},
        {"游戏(&G)",
            {actRollback, sep, actFirstMove, actPreFiveMove, actPreMove, actGotoMove, actNextMove, actNextFiveMove,
                actLastMove, sep, actDemo, actReverseBoard, actViewTimer, sep, actExit}},
        {"引擎(&E)", {actAiRed, actAiBlack, actAnalyzeMode, actAiStop, sep, actPonder, actOwnBook, actEngineLevel}},
        {"帮助(&H)", {actAbout}},
    };
    return menus;
}

const std::vector<TActionLayout>& ToolBarLayout()
{
    static const std::vector<TActionLayout> bars = {
        {"常用",
            {actFileNew, actAiRed, actAiBlack, actAnalyzeMode, actAiStop, actPonder, actDemo, actEngineLevel,
                actReverseBoard}},
        {"棋谱",
            {actFirstMove, actPreFiveMove, actPreMove, actGotoMove, actNextMove, actNextFiveMove, actLastMove,
                actRollback, sep, actCopyPosition, actPastePosition, actCopyGameList, actPasteGameList,
                actEditQipuInfo}},
    };
    return bars;
}

const std::vector<TActionId>& BoardMenuLayout()
{
    static const std::vector<TActionId> ids = {actCopyPosition, actPastePosition, actCopyGameList, actPasteGameList};
    return ids;
}
