// The main window's state across runs: what it takes from the settings store
// when it is made, and what it hands back when it closes.
#include "app/DataModule.h"
#include "board/ccBoard.h"
#include "ui/ClockPanel.h"
#include "ui/LinkControl.h"
#include "ui/Prompt.h"
#include "ui/SearchLinePanel.h"
#include "ui/frmMain.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

namespace {

// The first thing of a window that must stay reachable: its title bar on some screen.
bool OnSomeScreen(const QRect& frame)
{
    const QRect title(frame.topLeft(), QSize(frame.width(), 30));
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(title))
            return true;
    return false;
}

} // namespace

void TfrmMain::RestoreState(TdmMain& dm)
{
    m_Dm = &dm;
    // The level, whatever the database held: its defaults are the level's own.
    m_Level = dm.Level;
    m_LevelPanel->setText(QString::fromStdString(m_Level.GetDescription()));
    if (dm.ConfigExisted) {
        // The view as it was: the board size first, as the layout depends on it.
        SetBoardSize(static_cast<TBoardSize>(dm.BoardSize));
        SetLook(dm.Style);
        SetBackground(dm.Background);
        // Bars and docks as the user left them (Qt keeps both in one state).
        if (!dm.BarLayout.isEmpty())
            restoreState(dm.BarLayout, kLayoutVersion);
        if (dm.WindowState == 2) {
            // Maximised: the size to come back to is in the saved geometry.
            if (!dm.DockLayout.isEmpty())
                restoreGeometry(dm.DockLayout);
            setWindowState(windowState() | Qt::WindowMaximized);
        } else {
            const QRect frame(dm.WindowLeft, dm.WindowTop, dm.WindowWidth, dm.WindowHeight);
            if (OnSomeScreen(frame))
                move(frame.topLeft());
            resize(frame.size());
        }
        m_ClockPanel->setVisible(dm.ClockVisible);
        // The floating windows' places, once the layout restored above has
        // been applied (Qt places floating docks when the window is shown);
        // the search-line board takes its place when it is first shown.
        const QPoint clock(dm.ClockLeft, dm.ClockTop), board(dm.PvBoardLeft, dm.PvBoardTop);
        QTimer::singleShot(0, this, [this, clock] {
            if (m_ClockPanel->isFloating() && OnSomeScreen(QRect(clock, QSize(100, 30))))
                m_ClockPanel->move(clock);
        });
        if (OnSomeScreen(QRect(board, QSize(100, 30))))
            m_ReplayPanel->SetPlace(board);
    } else if (const QScreen* shown = screen()) {
        // A first start: in the middle of the screen, not under its top-left corner.
        QRect frame(QPoint(), size());
        frame.moveCenter(shown->availableGeometry().center());
        move(frame.topLeft());
    }
    // The buttons take the stored state in every case: their defaults apply on a first start.
    Action(actReverseBoard)->setChecked(dm.BoardReversed);
    ReverseBoard(dm.BoardReversed);
    Action(actPonder)->setChecked(dm.Ponder);
    m_Controller.SetPonder(dm.Ponder);
    Action(actOwnBook)->setChecked(dm.OwnBook);
    m_Controller.SetOwnBook(dm.OwnBook);
    SetBookAuto(dm.BookAuto);
    SetPlaySound(dm.MoveSound);
    SetAlwaysOnTop(dm.AlwaysOnTop);
    if (m_Link)
        m_Link->Restore(dm.ScanFrequency, dm.MoveDelay, dm.MoveType, dm.SchemeName, dm.YtAuto);
    if (!dm.SetAside.isEmpty())
        statusBar()->showMessage(
            QStringLiteral("配置文件已损坏，已改名为 %1，本次使用默认设置。").arg(dm.SetAside), 15000);
}

void TfrmMain::StoreState()
{
    if (!m_Dm || m_EngineFailed)
        return; // nothing of a run whose engine did not start is kept
    TdmMain& dm = *m_Dm;
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    dm.WindowLeft = normal.left();
    dm.WindowTop = normal.top();
    dm.WindowHeight = normal.height();
    dm.WindowWidth = normal.width();
    dm.WindowState = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    dm.ClockLeft = m_ClockPanel->x();
    dm.ClockTop = m_ClockPanel->y();
    dm.ClockVisible = Action(actViewTimer)->isChecked(); // also behind a minimised window
    dm.PvBoardLeft = m_ReplayPanel->Place().x();
    dm.PvBoardTop = m_ReplayPanel->Place().y();
    dm.BoardSize = BoardSize();
    dm.Style = Look();
    dm.Background = Background();
    dm.MoveSound = PlaySound();
    dm.AlwaysOnTop = AlwaysOnTop();
    dm.BoardReversed = Action(actReverseBoard)->isChecked();
    dm.Ponder = Action(actPonder)->isChecked();
    dm.OwnBook = Action(actOwnBook)->isChecked();
    dm.BookAuto = Action(actAutoBook)->isChecked();
    dm.Level = m_Level;
    if (m_Link) {
        dm.ScanFrequency = m_Link->ScanIndex();
        dm.MoveDelay = m_Link->DelayIndex();
        dm.MoveType = m_Link->MoveTypeIndex();
        dm.SchemeName = m_Link->SchemeName();
        dm.YtAuto = m_Link->Arena();
    }
    try {
        dm.SaveConfig(saveState(kLayoutVersion), saveGeometry());
    } catch (const std::exception& e) {
        m_Prompt->ErrorBox(QString::fromUtf8(e.what()));
    }
}
