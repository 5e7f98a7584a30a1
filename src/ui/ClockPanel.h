#pragma once

#include <QDockWidget>

class IPrompt;
class QMenu;
class TccTimeBoard;
struct TGameClocks;

// "时间信息": both sides' clocks, with "调整剩余时间" on the clock's popup menu.
class TClockPanel : public QDockWidget {
    Q_OBJECT
public:
    // clocks: the game's clocks, read to show them and changed by the
    // adjustment; clocks and prompt are owned by the caller.
    TClockPanel(TGameClocks& clocks, IPrompt* prompt, QWidget* parent = nullptr);

    // Shows the clocks as they stand.
    void ShowClocks();
    // "调整剩余时间": asks for new remaining times and sets them.
    void AdjustLeftTime();

    TccTimeBoard* TimeBoard() const { return m_TimeBoard; }
    QMenu* PopupMenu() const { return m_Menu; }

private:
    TGameClocks& m_Clocks;
    IPrompt* m_Prompt;
    TccTimeBoard* m_TimeBoard;
    QMenu* m_Menu;
};
