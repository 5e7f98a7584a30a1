#include "ui/ViewSettings.h"

#include "control/GameController.h"
#include "ui/BoardPanel.h"
#include "ui/Looks.h"
#include "ui/SearchLinePanel.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

TViewSettings::TViewSettings(const TParts& parts, const TActions& actions, TGameController& controller)
    : QObject(parts.Window)
    , m_Parts(parts)
    , m_Actions(actions)
    , m_Controller(controller)
    , m_ToolBarTextWidths(parts.ToolBars->size(), 0)
{
    m_State.BoardSize = m_Parts.Board->Board()->BoardSize();
}

void TViewSettings::Apply(const TViewState& state)
{
    SetBoardSize(state.BoardSize);
    SetLook(state.Look);
    SetBackground(state.Background);
    SetAlwaysOnTop(state.AlwaysOnTop);
    SetPlaySound(state.PlaySound);
    SetReversed(state.Reversed);
}

void TViewSettings::SetBoardSize(TBoardSize size)
{
    if (size < bsSmall || size > bsLarge)
        size = bsSmall; // a stored number from elsewhere
    const TActionId buttons[] = {actSmallBoard, actMediumBoard, actLargeBoard};
    Action(buttons[size])->setChecked(true);
    m_State.BoardSize = size;
    if (size == m_Parts.Board->Board()->BoardSize())
        return;
    m_Parts.Board->SetBoardSize(size);
    // The height a smaller board leaves goes to the search lines below it
    // (docks keep their sizes otherwise), once the layout has settled.
    QTimer::singleShot(0, this, [this] {
        QDockWidget* lines = m_Parts.Lines;
        const int spare = m_Parts.Board->height() - m_Parts.Board->Board()->height() - 8;
        if (spare > 0 && lines->isVisible() && !lines->isFloating())
            m_Parts.Window->resizeDocks({lines}, {lines->height() + spare}, Qt::Vertical);
    });
}

void TViewSettings::SetLook(int look)
{
    const TActionId buttons[] = {actViewOfficeStyle, actViewXpStyle, actViewStandardStyle};
    m_State.Look = look >= 0 && look < lkCount ? look : lkOffice;
    Action(buttons[m_State.Look])->setChecked(true);
    ApplyLook(m_Parts.Window, m_State.Look);
}

void TViewSettings::SetBackground(int index)
{
    const TActionId buttons[] = {actViewBgOne, actViewBgTwo, actViewBgThree, actViewBgFour};
    m_State.Background = std::clamp(index, 0, 3);
    Action(buttons[m_State.Background])->setChecked(true);
    m_Parts.Board->SetImageIndex(m_State.Background);
    m_Parts.Board->update();
}

void TViewSettings::SetAlwaysOnTop(bool on)
{
    Action(actAlwaysOnTop)->setChecked(on);
    m_State.AlwaysOnTop = on;
    QMainWindow* window = m_Parts.Window;
    if (on == window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    // A new flag hides the window: it comes back where it was.
    const bool shown = window->isVisible();
    const QRect place = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown) {
        window->setGeometry(place);
        window->show();
    }
}

void TViewSettings::SetPlaySound(bool on)
{
    Action(actPlaySound)->setChecked(on);
    m_State.PlaySound = on;
    m_Controller.SetSound(on);
}

void TViewSettings::SetReversed(bool reversed)
{
    Action(actReverseBoard)->setChecked(reversed);
    m_State.Reversed = reversed;
    m_Parts.Board->Board()->SetReverse(reversed);
    m_Parts.Replay->SetReverse(reversed);
}

void TViewSettings::BindViewButtons(const std::vector<std::pair<TActionId, QWidget*>>& views)
{
    // A view button is down while its panel or toolbar is not hidden of its
    // own: one the user closes releases it, but a minimised or closing window
    // (which hides them all along with it) leaves it as it was.
    for (const auto& [id, view] : views) {
        // Told after the hide or show, when isHidden() says whose it was.
        auto follow = [button = Action(id), view] { button->setChecked(!view->isHidden()); };
        if (auto* dock = qobject_cast<QDockWidget*>(view))
            connect(dock, &QDockWidget::visibilityChanged, this, follow);
        else if (auto* bar = qobject_cast<QToolBar*>(view))
            connect(bar, &QToolBar::visibilityChanged, this, follow);
    }
}

void TViewSettings::FitToolBars()
{
    const std::vector<QToolBar*>& bars = *m_Parts.ToolBars;
    const int room = m_Parts.Window->width() - 16; // the toolbar row's own margins
    for (size_t i = 0; i < bars.size(); ++i) {
        QToolBar* bar = bars[i];
        if (bar->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
            m_ToolBarTextWidths[i] = bar->sizeHint().width();
        const auto style = m_ToolBarTextWidths[i] <= room ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
        if (bar->toolButtonStyle() != style)
            bar->setToolButtonStyle(style); // handed down to every button of the bar
        // The move counter is the button's caption: without it the button tells nothing.
        if (auto* counter = qobject_cast<QToolButton*>(bar->widgetForAction(Action(actGotoMove))))
            counter->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
}
