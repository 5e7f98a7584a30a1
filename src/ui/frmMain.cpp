#include "ui/frmMain.h"

#include "board/ccBoard.h"
#include "board/ccResource.h"
#include "db/Sqlite.h"
#include "rules/Gbk.h"
#include "rules/StringTable.h"
#include "ui/BookPanel.h"
#include "ui/ClockPanel.h"
#include "ui/DebugConsole.h"
#include "ui/LinkControl.h"
#include "ui/Looks.h"
#include "ui/MakeBookDialog.h"
#include "ui/Prompt.h"
#include "ui/RecordPanel.h"
#include "ui/SchemeDialogs.h"
#include "ui/SearchLinePanel.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>

namespace {

QString Str(int id)
{
    return QString::fromUtf8(LoadStr(id));
}

// The controller's captions, as texts of either kind.
[[maybe_unused]] QString ToQString(const QString& text)
{
    return text;
}
[[maybe_unused]] QString ToQString(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

TfrmMain::TfrmMain(const QString& programFolder, TccResource* resource, const TEngineSettings& settings,
    IPrompt* prompt, QWidget* parent)
    : QMainWindow(parent)
    , m_ProgramFolder(programFolder)
    , m_Resource(resource)
    , m_Settings(settings)
    , m_Prompt(prompt)
    , m_Document(programFolder.toStdString())
{
    setWindowTitle(Str(900));
    BuildBoard();
    BuildStatusBar();
    BuildActions();
    BuildPanels();
    ShowDefaultView();
    ConnectController();
    BuildDebugConsole();
    OpenBooks();
    ShowMode(gmIdle);
    // The game from the start position at once; the engine hears of the game
    // on the board when it has started.
    m_Controller.StartNewGame(TccPosition::StartFen, true);
    ShowBoard();
    ShowCommands();
    ShowRecord();
    // The board on the left, the book and the record as two tabs on the
    // right (as wide as a line of the move list needs), the search lines
    // below both, across the whole width; wider, as the screen allows, for
    // the toolbar buttons' captions.
    const int board = m_Board->width(), right = std::max(m_RecordPanel->SuitedWidth(), 440);
    int toolBars = 0;
    for (const QToolBar* bar : m_ToolBars)
        toolBars = std::max(toolBars, bar->sizeHint().width() + 16);
    const int least = board + 360, wanted = std::max(board + right + 24, toolBars);
    int width = least, height = std::max(m_Board->height() + 300, 640);
    if (const QScreen* shown = screen()) {
        width = std::max(least, std::min(wanted, shown->availableGeometry().width()));
        height = std::min(height, shown->availableGeometry().height());
    }
    resize(width, height);
    resizeDocks({m_BookPanel}, {std::max(width - board - 24, 340)}, Qt::Horizontal);
    resizeDocks({m_LinesPanel}, {std::max(height - m_Board->height() - 150, 150)}, Qt::Vertical);
}

// Building

void TfrmMain::BuildBoard()
{
    // The board panel: the tiled background with the board in its middle.
    m_BackGround = new TccBackGround(this);
    m_BackGround->installEventFilter(this); // its resizes place the board
    m_BackGround->SetChessResource(m_Resource);
    m_Board = new TccBoard(m_BackGround);
    m_Board->SetChessResource(m_Resource);
    m_Board->move(0, 0);
    m_BackGround->setMinimumSize(m_Board->size());
    setCentralWidget(m_BackGround);
    m_Board->OnSelectSquare = [this](int, int, int square) {
        m_Controller.BoardClick(square, QApplication::keyboardModifiers() & Qt::ControlModifier);
    };
    if (!m_Settings.AllowMoveGear)
        m_Board->installEventFilter(this); // presses must come with the pointer
}

void TfrmMain::BuildStatusBar()
{
    // The mode's picture; the search summary or the result (at least 230
    // pixels, wider as its text needs); the level in the rest (at least 200).
    m_ModePanel = new QLabel;
    m_ModePanel->setFixedWidth(24);
    m_StatusPanel = new QLabel;
    m_StatusPanel->setMinimumWidth(230);
    m_LevelPanel = new QLabel(QString::fromStdString(m_Level.GetDescription()));
    m_LevelPanel->setMinimumWidth(200);
    statusBar()->addWidget(m_ModePanel);
    statusBar()->addWidget(m_StatusPanel);
    statusBar()->addWidget(m_LevelPanel, 1);
}

void TfrmMain::BuildActions()
{
    TGameController& c = m_Controller;
    // What each command does; on is the new state of a command that stays pressed.
    const std::pair<TActionId, std::function<void(bool)>> handlers[] = {
        {actFileNew, [this](bool) { StartNewGame(TccPosition::StartFen); }},
        {actFileOpen, [this](bool) { AskFileOpen(); }},
        {actFileSave, [this](bool) { FileSave(); }},
        {actFileSaveAs, [this](bool) { FileSaveAs(); }},
        {actEditQipuInfo, [this](bool) { EditQipuInfo(); }},
        {actMakeBook, [this](bool) { MakeBook(); }},
        {actFileExit, [this](bool) { close(); }},
        {actViewOpenBook, [this](bool on) { m_BookPanel->setVisible(on); }},
        {actViewDetail, [this](bool on) { m_LinesPanel->setVisible(on); }},
        {actViewMoveList, [this](bool on) { m_RecordPanel->setVisible(on); }},
        {actLargeBoard, [this](bool) { SetBoardSize(bsLarge); }},
        {actMediumBoard, [this](bool) { SetBoardSize(bsMedium); }},
        {actSmallBoard, [this](bool) { SetBoardSize(bsSmall); }},
        {actViewOfficeStyle, [this](bool) { SetLook(lkOffice); }},
        {actViewXpStyle, [this](bool) { SetLook(lkXp); }},
        {actViewStandardStyle, [this](bool) { SetLook(lkStandard); }},
        {actViewBgOne, [this](bool) { SetBackground(0); }},
        {actViewBgTwo, [this](bool) { SetBackground(1); }},
        {actViewBgThree, [this](bool) { SetBackground(2); }},
        {actViewBgFour, [this](bool) { SetBackground(3); }},
        {actViewNormalToolbar, [this](bool on) { m_ToolBars[0]->setVisible(on); }},
        {actViewPgnToolbar, [this](bool on) { m_ToolBars[1]->setVisible(on); }},
        {actViewConnectToolbar, [this](bool on) { m_ToolBars[2]->setVisible(on); }},
        {actReverseBoard, [this](bool) { TurnBoard(!Reversed()); }},
        {actPlaySound, [this](bool on) { SetPlaySound(on); }},
        {actViewTimer, [this](bool on) { m_ClockPanel->setVisible(on); }},
        {actAlwaysOnTop, [this](bool on) { SetAlwaysOnTop(on); }},
        {actAiRed, [this](bool) { RoleButton(actAiRed); }},
        {actAiBlack, [this](bool) { RoleButton(actAiBlack); }},
        {actAnalyzeMode, [this](bool) { RoleButton(actAnalyzeMode); }},
        {actAiStop, [&c](bool) { c.MoveNow(); }},
        {actRollback, [&c](bool) { c.Rollback(); }},
        {actEditPosition, [this](bool) { EditPosition(); }},
        {actCopyPosition, [this](bool) { CopyPosition(); }},
        {actPastePosition, [this](bool) { PastePosition(); }},
        {actCopyGameList, [this](bool) { CopyGameList(); }},
        {actPasteGameList, [this](bool) { PasteGameList(); }},
        {actFirstMove, [&c](bool) { c.GoFirst(); }},
        {actPreFiveMove, [&c](bool) { c.GoBackFive(); }},
        {actPreMove, [&c](bool) { c.GoBack(); }},
        {actGotoMove, [this](bool) { GotoMove(); }},
        {actNextMove, [&c](bool) { c.GoForward(); }},
        {actNextFiveMove, [&c](bool) { c.GoForwardFive(); }},
        {actLastMove, [&c](bool) { c.GoLast(); }},
        {actDemo, [this](bool) { ToggleDemo(); }},
        {actEngineLevel, [this](bool) { EditLevel(); }},
        {actPonder, [&c](bool on) { c.SetPonder(on); }},
        {actOwnBook, [&c](bool on) { c.SetOwnBook(on); }},
        {actAutoBook, [this](bool on) { SetBookAuto(on); }},
        {actConnectRedFirst, [this](bool) { WithLink([](TLinkControl& l) { l.ConnectToWindow(0); }); }},
        {actConnectBlackFirst, [this](bool) { WithLink([](TLinkControl& l) { l.ConnectToWindow(1); }); }},
        {actDisconnect, [this](bool) { WithLink([](TLinkControl& l) { l.Disconnect(); }); }},
        {actAutoMode, [this](bool) { WithLink([](TLinkControl& l) { l.ModeChanged(); }); }},
        {actManualMode, [this](bool) { WithLink([](TLinkControl& l) { l.ModeChanged(); }); }},
        {actAutoRefresh, [this](bool) { WithLink([](TLinkControl& l) { l.AutoRefreshClicked(); }); }},
        {actSyncBoard, [this](bool) { WithLink([](TLinkControl& l) { l.SyncBoard(); }); }},
        {actAutoArena, [this](bool on) { WithLink([on](TLinkControl& l) { l.ArenaToggled(on); }); }},
        {actConnectManage, [this](bool) { WithLink([](TLinkControl& l) { l.ManageSchemes(); }); }},
        {actScan2, [this](bool) { WithLink([](TLinkControl& l) { l.ScanChosen(actScan2); }); }},
        {actScan5, [this](bool) { WithLink([](TLinkControl& l) { l.ScanChosen(actScan5); }); }},
        {actScan10, [this](bool) { WithLink([](TLinkControl& l) { l.ScanChosen(actScan10); }); }},
        {actScan20, [this](bool) { WithLink([](TLinkControl& l) { l.ScanChosen(actScan20); }); }},
        {actDelayNone, [this](bool) { WithLink([](TLinkControl& l) { l.DelayChosen(actDelayNone); }); }},
        {actDelayHalf, [this](bool) { WithLink([](TLinkControl& l) { l.DelayChosen(actDelayHalf); }); }},
        {actDelayOne, [this](bool) { WithLink([](TLinkControl& l) { l.DelayChosen(actDelayOne); }); }},
        {actDelayTwo, [this](bool) { WithLink([](TLinkControl& l) { l.DelayChosen(actDelayTwo); }); }},
        {actMoveTypeYT, [this](bool) { WithLink([](TLinkControl& l) { l.MoveTypeChosen(actMoveTypeYT); }); }},
        {actMoveTypeQQ, [this](bool) { WithLink([](TLinkControl& l) { l.MoveTypeChosen(actMoveTypeQQ); }); }},
        {actMoveTypeBF, [this](bool) { WithLink([](TLinkControl& l) { l.MoveTypeChosen(actMoveTypeBF); }); }},
        {actHelpHelp, [this](bool) { ShowHelp(); }},
        {actHelpAbout, [this](bool) { m_Prompt->About(AboutText()); }},
    };
    static_assert(std::size(handlers) == actCount, "every command does something");
    for (const auto& [id, handler] : handlers) {
        const TActionInfo& info = ActionTable()[static_cast<size_t>(id)];
        auto* a = new QAction(QString::fromUtf8(info.Caption), this);
        a->setCheckable(info.Checkable);
        if (info.Shortcut != 0)
            a->setShortcut(info.Shortcut);
        if (info.ToolTip)
            a->setToolTip(QString::fromUtf8(info.ToolTip));
        if (info.Icon)
            a->setIcon(QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(info.Icon))));
        connect(a, &QAction::triggered, this, handler);
        m_Actions[static_cast<size_t>(id)] = a;
    }
    for (const std::vector<TActionId>& ids : ExclusiveGroups()) {
        auto* group = new QActionGroup(this);
        for (TActionId id : ids)
            group->addAction(Action(id));
    }

    auto fill = [this](auto* target, const std::vector<TActionId>& ids) {
        for (TActionId id : ids) {
            if (id == actSeparator)
                target->addSeparator();
            else
                target->addAction(Action(id));
        }
    };
    for (const TActionLayout& layout : MenuLayout()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(layout.Title));
        menu->setObjectName(QString::fromUtf8(layout.Name));
        for (const TLayoutItem& item : layout.Items) {
            if (!item.IsSubmenu()) {
                fill(menu, {item.Id});
                continue;
            }
            if (std::strcmp(item.SubmenuTitle, MoveTypeMenuTitle) == 0) {
                // The scheme list, filled by the link when it opens.
                m_SchemeMenu = menu->addMenu(QString::fromUtf8(SchemeMenuTitle));
                connect(
                    menu, &QMenu::aboutToShow, this, [this] { WithLink([](TLinkControl& l) { l.MenuOpening(); }); });
            }
            QMenu* submenu = menu->addMenu(QString::fromUtf8(item.SubmenuTitle));
            fill(submenu, item.SubmenuIds);
            if (std::strcmp(item.SubmenuTitle, ConnectMenuTitle) == 0)
                m_ConnectMenu = submenu;
        }
    }
    BuildToolBars();
    auto* boardMenu = new QMenu(this);
    fill(boardMenu, BoardMenuLayout());
    m_Board->SetPopupMenu(boardMenu);
    Action(actOwnBook)->setChecked(true);
    m_Controller.SetOwnBook(true);
}

void TfrmMain::BuildToolBars()
{
    for (const TActionLayout& layout : ToolBarLayout()) {
        if (!m_ToolBars.empty())
            addToolBarBreak(); // each toolbar on a row of its own
        QToolBar* bar = addToolBar(QString::fromUtf8(layout.Title));
        bar->setObjectName(QString::fromUtf8(layout.Name));
        bar->setIconSize(QSize(24, 24));
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        for (const TLayoutItem& item : layout.Items) {
            if (item.Id == actSeparator)
                bar->addSeparator();
            else
                bar->addAction(Action(item.Id));
        }
        m_ToolBars.push_back(bar);
        m_ToolBarTextWidths.push_back(0);
    }
    // The link toolbar opens with "连接", whose menu holds the two ways of connecting.
    QToolBar* link = m_ToolBars[2];
    m_ConnectButton = new QAction(QIcon(QStringLiteral(":/icons/link.png")), QString::fromUtf8(ConnectMenuTitle), this);
    auto* connectMenu = new QMenu(this);
    connectMenu->addAction(Action(actConnectRedFirst));
    connectMenu->addAction(Action(actConnectBlackFirst));
    m_ConnectButton->setMenu(connectMenu);
    link->insertAction(link->actions().value(0), m_ConnectButton);
    if (auto* button = qobject_cast<QToolButton*>(link->widgetForAction(m_ConnectButton)))
        button->setPopupMode(QToolButton::InstantPopup);
    // Not a command: the link's scheme, scan rate and move delay, before "自动打擂".
    m_ConnDesc = new QAction(QString::fromUtf8(LoadStr(911)), this);
    link->insertAction(Action(actAutoArena), m_ConnDesc);
    // Not a command: the caption of the book the last lookup used.
    m_BookCaption = new QAction(QStringLiteral("开局库类型"), this);
    m_BookCaption->setEnabled(false);
    link->addAction(m_BookCaption);
}

void TfrmMain::BuildPanels()
{
    // The right column: the book and the record, two tabs of one container.
    m_BookPanel = new TBookPanel(this);
    addDockWidget(Qt::RightDockWidgetArea, m_BookPanel);
    connect(m_BookPanel, &TBookPanel::PlayRequested, this, &TfrmMain::PlayBookMove);
    connect(m_BookPanel, &TBookPanel::EditRequested, this, &TfrmMain::EditBookMove);
    connect(m_BookPanel, &TBookPanel::DeleteRequested, this, &TfrmMain::DeleteBookMove);
    m_RecordPanel = new TRecordPanel(this);
    tabifyDockWidget(m_BookPanel, m_RecordPanel);
    connect(m_RecordPanel, &TRecordPanel::EditRequested, this, &TfrmMain::EditQipuInfo);
    m_BookPanel->raise();

    // The search lines below, across the window, where the moves have room.
    m_LinesPanel = new TSearchLinePanel(this);
    addDockWidget(Qt::BottomDockWidgetArea, m_LinesPanel);
    setCorner(Qt::BottomRightCorner, Qt::BottomDockWidgetArea);

    m_ReplayPanel = new TPvReplayPanel(m_Resource, this);
    addDockWidget(Qt::RightDockWidgetArea, m_ReplayPanel);
    connect(m_LinesPanel, &TSearchLinePanel::LineChosen, m_ReplayPanel, &TPvReplayPanel::ShowLine);

    // The clock is a small window of its own over the desktop, shown on demand.
    m_ClockPanel = new TClockPanel(m_Controller.Clocks, m_Prompt, this);
    addDockWidget(Qt::RightDockWidgetArea, m_ClockPanel);
    m_ClockPanel->setFloating(true);
    m_ClockPanel->hide();
    m_ClockPanel->adjustSize();
    PlaceClock();

    BindViewButtons();
}

void TfrmMain::BindViewButtons()
{
    // A view button is down while its panel or toolbar is not hidden of its
    // own: one the user closes releases it, but a minimised or closing window
    // (which hides them all along with it) leaves it as it was.
    const std::pair<TActionId, QWidget*> views[] = {
        {actViewOpenBook, m_BookPanel},
        {actViewDetail, m_LinesPanel},
        {actViewMoveList, m_RecordPanel},
        {actViewTimer, m_ClockPanel},
        {actViewNormalToolbar, m_ToolBars[0]},
        {actViewPgnToolbar, m_ToolBars[1]},
        {actViewConnectToolbar, m_ToolBars[2]},
    };
    for (const auto& [id, view] : views) {
        // Told after the hide or show, when isHidden() says whose it was.
        auto follow = [button = Action(id), view] { button->setChecked(!view->isHidden()); };
        if (auto* dock = qobject_cast<QDockWidget*>(view))
            connect(dock, &QDockWidget::visibilityChanged, this, follow);
        else if (auto* bar = qobject_cast<QToolBar*>(view))
            connect(bar, &QToolBar::visibilityChanged, this, follow);
    }
}

void TfrmMain::ShowDefaultView()
{
    SetBoardSize(bsSmall);
    SetLook(lkOffice);
    SetBackground(0);
    SetPlaySound(false);
    SetAlwaysOnTop(false);
    for (TActionId id : {actViewOpenBook, actViewDetail, actViewMoveList, actViewNormalToolbar, actViewPgnToolbar,
             actViewConnectToolbar})
        Action(id)->setChecked(true);
    Action(actViewTimer)->setChecked(false);
}

void TfrmMain::ConnectController()
{
    TGameController* c = &m_Controller;
    connect(c, &TGameController::BoardChanged, this, &TfrmMain::ShowBoard);
    connect(c, &TGameController::BoardChanged, this, &TfrmMain::ShowRecord);
    connect(c, &TGameController::CommandsChanged, this, &TfrmMain::ShowCommands);
    connect(c, &TGameController::ModeChanged, this, &TfrmMain::ShowMode);
    connect(c, &TGameController::StatusChanged, m_StatusPanel, &QLabel::setText);
    connect(c, &TGameController::ClocksChanged, m_ClockPanel, &TClockPanel::ShowClocks);
    connect(c, &TGameController::SearchLinesCleared, m_LinesPanel, &TSearchLinePanel::Clear);
    connect(c, &TGameController::SearchLineAdded, m_LinesPanel, &TSearchLinePanel::AddLine);
    connect(c, &TGameController::SoundRequested, this, [this](int id) {
        if (m_Resource)
            m_Resource->PlayWave(id);
    });
    connect(c, &TGameController::EngineStartFinished, this, &TfrmMain::EngineStarted);
    // A linked game shows the engine's side at the bottom.
    connect(c, &TGameController::BoardTurnRequested, this, &TfrmMain::TurnBoard);
    // Every new game is another game than the one saved before.
    connect(c, &TGameController::GameStarted, this, [this] { m_Document.ForgetFileName(); });
    // An engine that ends while it starts is a failed start, told once as such.
    connect(c, &TGameController::EngineEnded, this, [this](const QString& message) {
        if (m_EngineUp)
            m_Prompt->Error(Str(901), message);
    });
    m_Controller.JournalMove = [this](bool rewrite) { m_Document.JournalMove(m_Controller.Game, rewrite); };
    m_Controller.QueryBook = [this](TccPosition& game) { QueryBook(game); };
    m_Controller.ChooseBookMove
        = [this](TccPosition& game) { return m_Books.BookServesSide(game.m_Side) ? m_Books.ChooseBookMove(game) : 0; };
    m_Controller.AddBookMove = [this](int move) { AddBookMove(move); };
    connect(c, &TGameController::BookMovesCleared, m_BookPanel, &TBookPanel::Clear);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        m_ClipHasText = !QApplication::clipboard()->text().isEmpty();
        ShowCommands();
    });
    m_ClipHasText = !QApplication::clipboard()->text().isEmpty();
}

// The engine

void TfrmMain::StartEngine()
{
    m_StatusPanel->setText(Str(7004));
    m_Controller.StartEngineAsync(m_Settings, m_ProgramFolder);
}

void TfrmMain::EngineStarted(bool ok)
{
    if (!ok) {
        m_EngineFailed = true;
        m_Prompt->Error(Str(901), Str(917));
        emit EngineStartFinished(false);
        return;
    }
    m_EngineUp = true;
    m_Controller.SetPonder(Action(actPonder)->isChecked());
    m_StatusPanel->setText(m_Controller.StatusText());
    emit EngineStartFinished(true);
}

// The debug console: hidden until F11, fed by the engine link's traffic.

void TfrmMain::BuildDebugConsole()
{
    m_Console = new TDebugConsole(this);
    if (const QScreen* shown = screen())
        m_Console->move(shown->availableGeometry().left(), shown->availableGeometry().bottom() - 380);
    TGameController& c = m_Controller;
    connect(&c, &TGameController::EngineOutput, m_Console,
        [this](const TEngineBatch& batch) { m_Console->AppendEngineOutput(batch.Raw); });
    connect(&c, &TGameController::EngineSent, m_Console,
        [this](const QString& line) { m_Console->AppendDebugLine(QStringLiteral("[GUI]") + line); });
    connect(&c, &TGameController::DebugLine, m_Console, &TDebugConsole::AppendDebugLine);
    connect(m_Console, &TDebugConsole::ScoreAsked, this, &TfrmMain::ScoreAsked);
    auto* showConsole = new QShortcut(QKeySequence(Qt::Key_F11), this);
    showConsole->setContext(Qt::ApplicationShortcut);
    connect(showConsole, &QShortcut::activated, m_Console, &TDebugConsole::ShowConsole);
}

void TfrmMain::ScoreAsked()
{
    TGameController& c = m_Controller;
    if (c.Mode() != gmIdle || !c.Engine() || !m_EngineUp) {
        m_Prompt->Error(Str(901), QStringLiteral("Error!"));
        return;
    }
    c.Engine()->Evaluate(QString::fromStdString(c.Game.GetFenAt(c.Game.Index)));
}

// The opening book

void TfrmMain::OpenBooks()
{
    for (const TOpeningBooks::TMessage& m : m_Books.OpenBooks((m_ProgramFolder + "vantor.obk").toStdString())) {
        const QString text = QString::fromStdString(m.Text);
        if (m.MissingCombined)
            m_Prompt->Message(QStringLiteral("错误信息"), text);
        else
            m_Prompt->ErrorBox(text);
    }
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    StoreState();
    m_Books.CloseBooks();
    QMainWindow::closeEvent(event);
}

void TfrmMain::SetBookAuto(bool on)
{
    Action(actAutoBook)->setChecked(on);
    m_Books.BookAuto = on;
    QueryBook(m_Controller.Game);
}

void TfrmMain::QueryBook(TccPosition& game)
{
    // A side no book serves: the panel keeps the rows it has.
    if (!m_Books.BookServesSide(game.m_Side))
        return;
    try {
        m_Books.QueryBook(game);
    } catch (const TSqliteError& e) {
        m_Prompt->ErrorBox(QString::fromUtf8(e.what()));
    }
    TBookMoveEntrys rows = m_Books.BookMoves();
    SortForPanel(rows);
    m_BookPanel->ShowMoves(rows);
    m_BookCaption->setText(QString::fromStdString(m_Books.CurrentCaption()));
}

void TfrmMain::PlayBookMove(int row)
{
    TGameController& c = m_Controller;
    TccPosition& game = c.Game;
    if (c.Mode() == gmDemo)
        return;
    if (c.Linked() && c.EngineRole() != game.m_Side)
        return; // the linked program's user plays this side there
    if (row < 0 || row >= m_BookPanel->RowCount())
        return;
    // The panel keeps its rows while no book serves the side to move, so they
    // may be another position's: only a move of the shown position is played.
    if (!m_Books.BookServesSide(game.m_Side))
        return;
    const int move = m_BookPanel->Entry(row).RealMove;
    if (!game.IsLegalMove(SrcOf(move), DstOf(move)))
        return;
    c.AbandonSearch();
    c.PlayMove(SrcOf(move), DstOf(move));
}

void TfrmMain::EditBookMove(int row)
{
    TBookMoveEntry entry = m_BookPanel->Entry(row);
    if (!m_Prompt->EditBookMove(entry, false))
        return;
    try {
        if (m_Books.UpdateMove(entry))
            m_BookPanel->SetRow(row, entry);
    } catch (const TSqliteError& e) {
        m_Prompt->ErrorBox(QString::fromUtf8(e.what()));
    }
}

void TfrmMain::DeleteBookMove(int row)
{
    const TBookMoveEntry entry = m_BookPanel->Entry(row);
    const QString question = Str(927).replace(QStringLiteral("%s"), QString::fromStdString(GbkToUtf8(entry.MoveText)));
    if (!m_Prompt->Question(Str(901), question))
        return;
    try {
        m_Books.DeleteMove(entry);
    } catch (const TSqliteError& e) {
        m_Prompt->ErrorBox(QString::fromUtf8(e.what()));
        return;
    }
    QueryBook(m_Controller.Game);
}

void TfrmMain::AddBookMove(int move)
{
    TccPosition& game = m_Controller.Game;
    if (!m_Books.BookServesSide(game.m_Side))
        return;
    try {
        if (m_Books.HasMove(game, move)) {
            m_Prompt->Error(Str(901), Str(929));
            return;
        }
        TBookMoveEntry entry;
        entry.MoveText = game.MoveToChinese(move);
        entry.Move = entry.RealMove = move;
        entry.Score = 2;
        entry.Win = 1;
        entry.Draw = 0;
        entry.Lost = 0;
        entry.Enable = 1;
        if (!m_Prompt->EditBookMove(entry, true))
            return;
        m_Books.AddMove(game, move, entry);
    } catch (const TSqliteError& e) {
        m_Prompt->ErrorBox(QString::fromUtf8(e.what()));
        return;
    }
    QueryBook(game);
}

// Views

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_BackGround && event->type() == QEvent::Resize)
        PlaceBoard();
    // A press that does not come with the pointer (posted by another program) is dropped.
    if (watched == m_Board && event->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton && e->spontaneous()) {
            const QPoint pointer = m_Board->mapFromGlobal(QCursor::pos());
            const QPoint at = e->position().toPoint();
            if (pointer.x() != at.x() && pointer.y() != at.y())
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QString TfrmMain::StatusText() const
{
    return m_StatusPanel->text();
}

QString TfrmMain::LevelText() const
{
    return m_LevelPanel->text();
}

void TfrmMain::ShowBoard()
{
    const TccPosition& g = m_Controller.Game;
    m_Board->BoardPieces = g.m_Pieces;
    m_Board->MoveFrom = m_Controller.BoardFrom;
    m_Board->MoveTo = m_Controller.BoardTo;
    m_Board->CurrTurn = g.m_Side;
    m_Board->setEnabled(m_Controller.BoardEnabled);
    m_Board->update();
}

void TfrmMain::ShowCommands()
{
    const TCommandStates& c = m_Controller.Commands();
    const std::pair<TActionId, bool> enabled[] = {
        {actAiRed, c.AiRed},
        {actAiBlack, c.AiBlack},
        {actAnalyzeMode, c.Analyze},
        {actAiStop, c.MoveNow},
        {actDemo, c.Demo || c.DemoPressed},
        {actFirstMove, c.First},
        {actPreFiveMove, c.PreFive},
        {actPreMove, c.Pre},
        {actGotoMove, c.Goto},
        {actNextMove, c.Next},
        {actNextFiveMove, c.NextFive},
        {actLastMove, c.Last},
        {actRollback, c.Rollback},
        {actFileOpen, c.FileOpen},
        {actMakeBook, c.MakeBook},
        {actPastePosition, c.FileOpen && m_ClipHasText},
        {actPasteGameList, c.FileOpen && m_ClipHasText},
        {actEditPosition, c.EditPosition},
        {actFileNew, c.FileNew},
        {actConnectRedFirst, c.Connect},
        {actConnectBlackFirst, c.Connect},
        {actDisconnect, c.Disconnect},
    };
    for (const auto& [id, on] : enabled)
        Action(id)->setEnabled(on);
    m_ConnectButton->setEnabled(c.Connect);
    m_ConnectMenu->setEnabled(c.Connect);
    const std::pair<TActionId, bool> pressed[] = {
        {actAiRed, c.AiRedPressed},
        {actAiBlack, c.AiBlackPressed},
        {actAnalyzeMode, c.AnalyzePressed},
        {actDemo, c.DemoPressed},
    };
    for (const auto& [id, on] : pressed)
        Action(id)->setChecked(on);
    // The toolbar button shows the move counter; the menu keeps the command's name.
    Action(actGotoMove)->setIconText(ToQString(c.GotoCaption));
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::SetUpLink(IScreen& screen, ITimerService& timers, TSqliteDatabase* schemes)
{
    TLinkControl::THooks hooks;
    hooks.Action = [this](TActionId id) { return Action(id); };
    hooks.SetStatus = [this](const QString& text) { m_StatusPanel->setText(text); };
    hooks.PutJournalAside = [this] { m_Document.PutJournalAside(); };
    hooks.ManageSchemes = [this, &screen, &timers, schemes] {
        if (!schemes)
            return;
        TfrmViewConfig manager(*schemes, screen, timers, m_Prompt, m_Link->SchemeName().toStdString(), this);
        manager.exec();
    };
    m_Link = std::make_unique<TLinkControl>(
        m_Controller, m_Prompt, screen, timers, schemes, std::move(hooks), m_SchemeMenu, m_ConnDesc);
    m_Link->Restore(1, 1, 0, QString(), false);
}

void TfrmMain::WithLink(const std::function<void(TLinkControl&)>& action)
{
    if (!m_Link)
        return;
    try {
        action(*m_Link);
    } catch (const std::exception& e) {
        m_Prompt->ErrorBox(QString::fromUtf8(e.what()));
    }
}

QString TfrmMain::AboutText() const
{
    const QString engine = m_Controller.Engine() ? m_Controller.Engine()->EngineName() : QString();
    return QStringLiteral(
        "Kelmira 中国象棋界面\n\n"
        "引擎版本:%1\n"
        "界面版本:%2\n\n"
        "附带的开局库 vantor.obk 由本程序根据 Chinese Chess Practical Dataset (CCPD) 的大师对局生成：\n"
        "github.com/Yvonne761/Chinese-Chess-Practical-Dataset\n"
        "许可协议：CC BY 4.0")
        .arg(engine, QStringLiteral(KELMIRA_VERSION));
}

void TfrmMain::ShowHelp()
{
    m_Prompt->Information(Str(901), QStringLiteral("没有安装帮助文件。"));
}

void TfrmMain::ShowMode(int mode)
{
    const QPixmap picture(QStringLiteral(":/mode/mode%1.png").arg(mode));
    m_ModePanel->setPixmap(picture);
    m_ModePanel->setToolTip(QString::number(mode));
}

void TfrmMain::ShowRecord()
{
    m_RecordPanel->ShowGame(m_Controller.Game);
}

void TfrmMain::TurnForSideToMove()
{
    TurnBoard(m_Controller.Game.m_Side == 1);
}

void TfrmMain::TurnBoard(bool blackAtBottom)
{
    Action(actReverseBoard)->setChecked(blackAtBottom);
    ReverseBoard(blackAtBottom);
}

void TfrmMain::PlaceBoard()
{
    const QSize room = m_BackGround->size() - m_Board->size();
    m_Board->move(std::max(0, room.width() / 2), std::max(0, room.height() / 2));
}

void TfrmMain::PlaceClock()
{
    const QScreen* shown = screen();
    if (!shown)
        return;
    QRect place(shown->geometry().topLeft() + QPoint(10, 380), m_ClockPanel->size());
    if (!shown->availableGeometry().contains(place))
        place.moveTopLeft(geometry().topLeft() + QPoint(10, 80));
    m_ClockPanel->move(place.topLeft());
}

void TfrmMain::FitToolBars()
{
    const int room = width() - 16; // the toolbar row's own margins
    for (size_t i = 0; i < m_ToolBars.size(); ++i) {
        QToolBar* bar = m_ToolBars[i];
        if (bar->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
            m_ToolBarTextWidths[i] = bar->sizeHint().width();
        const auto style = m_ToolBarTextWidths[i] <= room ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
        if (bar->toolButtonStyle() != style)
            bar->setToolButtonStyle(style);
    }
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FitToolBars();
}

// The view

TBoardSize TfrmMain::BoardSize() const
{
    return m_Board->BoardSize();
}

void TfrmMain::SetBoardSize(TBoardSize size)
{
    if (size < bsSmall || size > bsLarge)
        size = bsSmall; // a stored number from elsewhere
    const TActionId buttons[] = {actSmallBoard, actMediumBoard, actLargeBoard};
    Action(buttons[size])->setChecked(true);
    if (size == m_Board->BoardSize())
        return;
    m_Board->SetBoardSize(size);
    // The window grows with the panel's least size; a larger panel keeps the board in its middle.
    m_BackGround->setMinimumSize(m_Board->size());
    PlaceBoard();
    // The height a smaller board leaves goes to the search lines below it
    // (docks keep their sizes otherwise), once the layout has settled.
    QTimer::singleShot(0, this, [this] {
        const int spare = m_BackGround->height() - m_Board->height() - 8;
        if (spare > 0 && m_LinesPanel->isVisible() && !m_LinesPanel->isFloating())
            resizeDocks({m_LinesPanel}, {m_LinesPanel->height() + spare}, Qt::Vertical);
    });
}

void TfrmMain::SetLook(int look)
{
    const TActionId buttons[] = {actViewOfficeStyle, actViewXpStyle, actViewStandardStyle};
    m_Look = look >= 0 && look < lkCount ? look : lkOffice;
    Action(buttons[m_Look])->setChecked(true);
    ApplyLook(this, m_Look);
}

int TfrmMain::Background() const
{
    return m_BackGround->ImageIndex();
}

void TfrmMain::SetBackground(int index)
{
    const TActionId buttons[] = {actViewBgOne, actViewBgTwo, actViewBgThree, actViewBgFour};
    index = std::clamp(index, 0, 3);
    Action(buttons[index])->setChecked(true);
    m_BackGround->SetImageIndex(index);
    m_BackGround->update();
}

bool TfrmMain::Reversed() const
{
    return m_Board->Reverse();
}

bool TfrmMain::AlwaysOnTop() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TfrmMain::SetAlwaysOnTop(bool on)
{
    Action(actAlwaysOnTop)->setChecked(on);
    if (on == AlwaysOnTop())
        return;
    // A new flag hides the window: it comes back where it was.
    const bool shown = isVisible();
    const QRect place = geometry();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown) {
        setGeometry(place);
        show();
    }
}

bool TfrmMain::PlaySound() const
{
    return Action(actPlaySound)->isChecked();
}

void TfrmMain::SetPlaySound(bool on)
{
    Action(actPlaySound)->setChecked(on);
    m_Controller.SetSound(on);
}

// Engine commands

void TfrmMain::RoleButton(TActionId pressed)
{
    // At most one of the three is pressed; the role follows the pressed one.
    const TActionId roles[3] = {actAiRed, actAiBlack, actAnalyzeMode};
    for (TActionId id : roles)
        if (id != pressed)
            Action(id)->setChecked(false);
    int role = -1;
    for (int r = 0; r < 3; ++r)
        if (Action(roles[r])->isChecked())
            role = r;
    m_Controller.SetEngineRole(role);
}

void TfrmMain::ToggleDemo()
{
    m_Controller.ToggleDemo([this](const QString& question) { return m_Prompt->Question(Str(901), question); });
    ShowCommands(); // a declined question leaves the button as it was
}

void TfrmMain::ReverseBoard(bool reverse)
{
    m_Board->SetReverse(reverse);
    m_ReplayPanel->SetReverse(reverse);
}

void TfrmMain::EditLevel()
{
    TEngineLevel level = m_Level;
    if (!m_Prompt->EditLevel(level))
        return;
    const TEngineLevel old = m_Level;
    m_Level = level;
    m_LevelPanel->setText(QString::fromStdString(m_Level.GetDescription()));
    // Between fixed depth and fixed time with the same time-out, the clocks go on.
    const bool fixed = old.LevelType <= 1 && m_Level.LevelType <= 1;
    if (old.TimeOut == m_Level.TimeOut && fixed)
        return;
    m_Controller.NewLevel();
}

void TfrmMain::GotoMove()
{
    TGameController& c = m_Controller;
    int index = c.Game.Index;
    if (m_Prompt->AskMoveNumber(0, c.Game.LastIndex(), index))
        c.GoTo(index);
}

// Records

void TfrmMain::StartNewGame(const std::string& fen)
{
    m_Controller.StartNewGame(fen, false);
}

void TfrmMain::TakeOverGame(const TccPosition& game)
{
    m_Controller.LoadGame(game);
    m_Document.TakeOver(m_Controller.Game);
    ShowRecord();
    m_Controller.ThinkNext(false);
}

void TfrmMain::ShowFirstGame(const QStringList& arguments)
{
    std::vector<std::string> words;
    for (const QString& a : arguments)
        words.push_back(a.toStdString());
    const TGameDocument::TFirstGame first = m_Document.ChooseFirstGame(words);
    for (const std::string& error : first.Errors)
        m_Prompt->Error(Str(901), QString::fromStdString(error));
    if (first.Source == TGameDocument::fgNewGame)
        return;
    m_Controller.LoadGame(first.Game);
    ShowRecord();
    m_Controller.ThinkNext(false);
}

void TfrmMain::AskFileOpen()
{
    const QString file = m_Prompt->OpenFileName(QStringLiteral("打开棋谱文件"), Str(919));
    if (!file.isEmpty())
        FileOpen(file);
}

void TfrmMain::FileOpen(const QString& file)
{
    // A file of several games: the user chooses one from the list.
    const std::string path = file.toStdString();
    int number = 0;
    const std::vector<TPgnGameSummary> games = TGameDocument::ListGames(path);
    if (games.size() > 1 && !m_Prompt->ChooseGame(file, games, number))
        return;
    TccPosition game;
    std::string error, notice;
    if (m_Document.Open(path, game, error, number, &notice)) {
        TakeOverGame(game);
        if (!notice.empty())
            m_StatusPanel->setText(QString::fromStdString(notice));
    } else if (!error.empty()) {
        m_Prompt->Error(Str(901), QString::fromStdString(error));
    }
}

void TfrmMain::FileSave()
{
    if (!m_Document.Save(m_Controller.Game))
        FileSaveAs();
}

void TfrmMain::FileSaveAs()
{
    const QString file
        = m_Prompt->SaveFileName(QStringLiteral("另存棋谱为"), QStringLiteral("标准棋谱文件(*.pgn)|*.pgn"));
    if (!file.isEmpty())
        m_Document.SaveAs(file.toStdString(), m_Controller.Game);
}

void TfrmMain::EditQipuInfo()
{
    if (!m_Prompt->EditGameInfo(m_Controller.Game))
        return;
    ShowRecord();
    m_Document.JournalTags(m_Controller.Game);
}

void TfrmMain::EditPosition()
{
    std::string fen = m_Controller.Game.GetFen();
    if (!m_Prompt->EditPosition(m_Resource, fen, Reversed()))
        return;
    // The editor lets any board through; one the engine cannot search is refused here.
    std::string checked, error;
    if (!TGameDocument::PastePosition(fen, checked, error)) {
        m_Prompt->ErrorBox(QString::fromStdString(error));
        return;
    }
    StartFromPosition(checked);
}

void TfrmMain::StartFromPosition(const std::string& fen)
{
    m_Document.PutJournalAside();
    StartNewGame(fen);
    TurnForSideToMove();
}

void TfrmMain::MakeBook()
{
    // Made for each opening and gone when it closes; its close waits for a run to end.
    TfrmMakeBook dialog(m_Prompt, this);
    dialog.exec();
}

void TfrmMain::CopyPosition()
{
    QApplication::clipboard()->setText(QString::fromStdString(TGameDocument::PositionText(m_Controller.Game)));
}

void TfrmMain::CopyGameList()
{
    QApplication::clipboard()->setText(QString::fromStdString(TGameDocument::GameListText(m_Controller.Game)));
}

void TfrmMain::PastePosition()
{
    std::string fen, error;
    if (!TGameDocument::PastePosition(QApplication::clipboard()->text().toStdString(), fen, error)) {
        if (!error.empty())
            m_Prompt->Information(Str(901), QString::fromStdString(error));
        return;
    }
    StartFromPosition(fen);
}

void TfrmMain::PasteGameList()
{
    TccPosition pasted;
    std::string error, notice;
    if (!TGameDocument::PasteGameList(QApplication::clipboard()->text().toStdString(), pasted, error, &notice)) {
        if (!error.empty())
            m_Prompt->Error(Str(901), QString::fromStdString(error));
        return;
    }
    StartNewGame(pasted.m_Fen);
    TakeOverGame(pasted);
    if (!notice.empty())
        m_StatusPanel->setText(QString::fromStdString(notice));
}
