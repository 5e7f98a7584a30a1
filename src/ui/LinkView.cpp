#include "ui/LinkView.h"

#include "control/GameController.h"
#include "control/LinkSession.h"
#include "ui/Prompt.h"
#include "ui/SchemeDialogs.h"
#include "ui/UiText.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <exception>

namespace {

constexpr TActionId kScanButtons[] = {actScan2, actScan5, actScan10, actScan20};
constexpr TActionId kDelayButtons[] = {actDelayNone, actDelayHalf, actDelayOne, actDelayTwo};
constexpr TActionId kTypeButtons[] = {actMoveTypeYT, actMoveTypeQQ, actMoveTypeBF};

} // namespace

TLinkView::TLinkView(const TActions& actions, IPrompt& prompt, QMenu& linkMenu, QToolBar& linkBar, QWidget* owner)
    : QObject(owner)
    , m_Actions(actions)
    , m_Prompt(prompt)
    , m_Owner(owner)
    , m_ConnectMenu(FindSubmenu(linkMenu, ConnectMenuTitle))
{
    // "方案选择" before "走子方式", filled as the menu opens.
    m_SchemeMenu = new QMenu(QString::fromUtf8(SchemeMenuTitle), &linkMenu);
    QMenu* moveTypes = FindSubmenu(linkMenu, MoveTypeMenuTitle);
    linkMenu.insertMenu(moveTypes ? moveTypes->menuAction() : nullptr, m_SchemeMenu);
    connect(&linkMenu, &QMenu::aboutToShow, this, &TLinkView::MenuOpening);
    connect(m_SchemeMenu, &QMenu::aboutToShow, this, &TLinkView::FillSchemeMenu);

    // The link toolbar opens with "连接", whose menu holds the two ways of connecting.
    m_ConnectButton = new QAction(QIcon(QStringLiteral(":/icons/link.png")), QString::fromUtf8(ConnectMenuTitle), this);
    auto* connectMenu = new QMenu(owner);
    connectMenu->addAction(Action(actConnectRedFirst));
    connectMenu->addAction(Action(actConnectBlackFirst));
    m_ConnectButton->setMenu(connectMenu);
    linkBar.insertAction(linkBar.actions().value(0), m_ConnectButton);
    if (auto* button = qobject_cast<QToolButton*>(linkBar.widgetForAction(m_ConnectButton)))
        button->setPopupMode(QToolButton::InstantPopup);
    // Not a command: the link's scheme, scan rate and move delay, before "自动打擂".
    m_Description = new QAction(UiText(txtNone), this);
    linkBar.insertAction(Action(actAutoArena), m_Description);
}

void TLinkView::Bind(TGameController& controller, IScreen& screen, ITimerService& timers, TSqliteDatabase* schemes)
{
    m_Controller = &controller;
    m_Screen = &screen;
    m_Timers = &timers;
    m_Schemes = schemes;
    controller.SetUpLink(screen, timers, schemes);
    connect(&controller, &TGameController::LinkChanged, this, &TLinkView::ShowSession);
    ShowSession();
}

TLinkSession* TLinkView::Session() const
{
    return m_Controller ? m_Controller->Link() : nullptr;
}

void TLinkView::WithSession(const std::function<void(TLinkSession&)>& command)
{
    TLinkSession* session = Session();
    if (!session)
        return;
    try {
        command(*session);
    } catch (const std::exception& e) {
        m_Prompt.ErrorBox(QString::fromUtf8(e.what()));
    }
    ShowSession(); // a refused change leaves the buttons as the session has them
}

// Commands

void TLinkView::Connect(int side)
{
    WithSession([this, side](TLinkSession& s) {
        const std::string refusal = s.Connect(side);
        if (!refusal.empty())
            m_Prompt.Error(UiText(txtHint), QString::fromStdString(refusal));
    });
}

void TLinkView::Disconnect()
{
    WithSession([](TLinkSession& s) { s.Disconnect(); });
}

void TLinkView::SetMode(TLinkMode mode)
{
    WithSession([mode](TLinkSession& s) { s.SetMode(mode); });
}

void TLinkView::SetAutoRefresh(bool on)
{
    WithSession([on](TLinkSession& s) { s.SetAutoRefresh(on); });
}

void TLinkView::SyncBoard()
{
    WithSession([](TLinkSession& s) { s.SyncBoard(); });
}

void TLinkView::SetArena(bool on)
{
    WithSession([on](TLinkSession& s) { s.SetArena(on); });
}

void TLinkView::SetScanIndex(int index)
{
    WithSession([index](TLinkSession& s) { s.SetScanIndex(index); });
}

void TLinkView::SetDelayIndex(int index)
{
    WithSession([index](TLinkSession& s) { s.SetDelayIndex(index); });
}

void TLinkView::SetMoveType(int type)
{
    WithSession([type](TLinkSession& s) { s.SetMoveType(type); });
}

void TLinkView::ManageSchemes()
{
    WithSession([this](TLinkSession& s) {
        std::string saved;
        if (m_Schemes) {
            TfrmViewConfig manager(*m_Schemes, *m_Screen, *m_Timers, &m_Prompt, s.SchemeName(), m_Owner);
            manager.exec();
            saved = manager.SavedName();
        }
        if (saved.empty()) {
            s.ReloadSchemes(); // the chosen scheme kept, unless it is gone
            return;
        }
        // A scheme just stored is the one the user means to connect with.
        TLinkSettings settings = s.Settings();
        settings.SchemeName = saved;
        s.SetSettings(settings);
    });
}

// What the view shows

void TLinkView::ShowCommands(const TCommandStates& c)
{
    m_ConnectButton->setEnabled(c.Connect);
    if (m_ConnectMenu)
        m_ConnectMenu->setEnabled(c.Connect);
}

void TLinkView::ShowSession()
{
    const TLinkSession* session = Session();
    if (!session)
        return;
    const TLinkSettings& s = session->Settings();
    Action(kScanButtons[s.ScanIndex])->setChecked(true);
    Action(kDelayButtons[s.DelayIndex])->setChecked(true);
    Action(kTypeButtons[s.MoveType])->setChecked(true);
    Action(s.Mode == TLinkMode::Manual ? actManualMode : actAutoMode)->setChecked(true);
    Action(actAutoRefresh)->setChecked(s.AutoRefresh);
    Action(actAutoArena)->setChecked(s.Arena);
    m_Description->setText(QString::fromStdString(session->Description()));
}

void TLinkView::MenuOpening()
{
    const bool linked = Session() && Session()->Linked();
    Action(actConnectManage)->setEnabled(!linked);
    m_SchemeMenu->setEnabled(!linked);
}

void TLinkView::FillSchemeMenu()
{
    // The list as the table holds it, the chosen scheme checked.
    m_SchemeMenu->clear();
    delete m_SchemeGroup;
    m_SchemeGroup = nullptr;
    const TLinkSession* session = Session();
    if (!session)
        return;
    auto* group = m_SchemeGroup = new QActionGroup(m_SchemeMenu);
    const std::vector<std::string> entries = session->SchemeEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        QAction* a = m_SchemeMenu->addAction(QString::fromStdString(entries[i]));
        a->setCheckable(true);
        group->addAction(a);
        a->setChecked(static_cast<int>(i) == session->ChosenEntry());
        connect(a, &QAction::triggered, this,
            [this, i] { WithSession([i](TLinkSession& s) { s.ChooseScheme(static_cast<int>(i)); }); });
    }
}
