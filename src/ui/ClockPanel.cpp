#include "ui/ClockPanel.h"

#include "board/ccTimeBoard.h"
#include "control/GameClocks.h"
#include "ui/Prompt.h"
#include "ui/UiText.h"

#include <QGridLayout>
#include <QMenu>

TClockPanel::TClockPanel(TGameClocks& clocks, IPrompt* prompt, QWidget* parent)
    : QDockWidget(UiText(3000), parent)
    , m_Clocks(clocks)
    , m_Prompt(prompt)
{
    setObjectName(QStringLiteral("dxdpTimer"));
    m_TimeBoard = new TccTimeBoard;
    m_TimeBoard->RedLabel = UiText(3001);
    m_TimeBoard->BlackLabel = UiText(3002);
    m_TimeBoard->UsedLabel = UiText(3003);
    m_TimeBoard->LeftLabel = UiText(3004);
    m_TimeBoard->MoveLabel = UiText(3005);
    m_Menu = new QMenu(this);
    m_Menu->addAction(QStringLiteral("调整剩余时间"), this, &TClockPanel::AdjustLeftTime);
    m_TimeBoard->SetPopupMenu(m_Menu);
    // The clock keeps its size at the top left; the panel may be as wide as its column.
    auto* content = new QWidget;
    auto* layout = new QGridLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_TimeBoard, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    setWidget(content);
    ShowClocks();
}

void TClockPanel::ShowClocks()
{
    const TGameClocks& k = m_Clocks;
    m_TimeBoard->SetDisplayType(
        k.DisplayType == TGameClocks::dtLeftTime ? TccTimeBoard::dtLeftTime : TccTimeBoard::dtUsedTime);
    m_TimeBoard->SetTimes(k.RedRemaining, k.RedUsed, k.RedMove, k.BlackRemaining, k.BlackUsed, k.BlackMove);
}

void TClockPanel::AdjustLeftTime()
{
    int32_t red = m_Clocks.RedRemaining, black = m_Clocks.BlackRemaining;
    if (!m_Prompt->AdjustLeftTime(red, black))
        return;
    m_Clocks.Adjust(red, black);
    ShowClocks();
}
