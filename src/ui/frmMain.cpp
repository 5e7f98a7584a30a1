#include "ui/frmMain.h"

#include "board/ccBoard.h"
#include "board/ccResource.h"
#include "board/ccTimeBoard.h"
#include "records/Mxq.h"
#include "records/Pgn.h"
#include "records/PgnWriter.h"
#include "rules/Gbk.h"
#include "rules/StringTable.h"
#include "ui/Dialogs.h"
#include "ui/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDockWidget>
#include <QFileInfo>
#include <QTextEdit>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>

namespace {

QString Str(int id) { return QString::fromUtf8(LoadStr(id)); }

} // namespace

TEngineSettings ReadEngineSettings(const QString& iniFile)
{
    TEngineSettings s;
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("engine"));
    auto flag = [&](const char* key, bool def) { return ini.value(key, def ? 1 : 0).toInt() != 0; };
    s.EngineFileName = ini.value("EngineFileName", s.EngineFileName).toString();
    s.EnginePriority = ini.value("EnginePriority", s.EnginePriority).toInt();
    s.DebugLog = flag("DebugLog", s.DebugLog);
    s.EngineProtocol = ini.value("EngineProtocol", s.EngineProtocol).toString();
    s.EngineOptions = ini.value("EngineOptions", s.EngineOptions).toString();
    s.AllowMoveGear = flag("AllowMoveGear", s.AllowMoveGear);
    return s;
}

TfrmMain::TfrmMain(const QString& programFolder, TccResource* resource, const TEngineSettings& settings,
                   IPrompt* prompt, QWidget* parent)
    : QMainWindow(parent), m_ProgramFolder(programFolder), m_Resource(resource), m_Settings(settings), m_Prompt(prompt),
      m_Journal((programFolder + QStringLiteral("log")).toStdString())
{
    setWindowTitle(Str(900));

    // The board panel: the tiled background with the board at its top-left corner.
    m_BackGround = new TccBackGround(this);
    m_BackGround->SetChessResource(resource);
    m_Board = new TccBoard(m_BackGround);
    m_Board->SetChessResource(resource);
    m_Board->move(0, 0);
    m_BackGround->setMinimumSize(m_Board->size());
    setCentralWidget(m_BackGround);
    m_Board->OnSelectSquare = [this](int, int, int square) {
        m_Controller.BoardClick(square, QApplication::keyboardModifiers() & Qt::ControlModifier);
    };
    if (!m_Settings.AllowMoveGear)
        m_Board->installEventFilter(this); // presses must come with the pointer

    m_ModePanel = new QLabel;
    m_ModePanel->setFixedWidth(24);
    m_StatusPanel = new QLabel;
    m_LevelPanel = new QLabel(QString::fromStdString(m_Level.GetDescription()));
    statusBar()->addWidget(m_ModePanel);
    statusBar()->addWidget(m_StatusPanel, 1);
    statusBar()->addPermanentWidget(m_LevelPanel);

    BuildActions();
    BuildPanels();

    connect(&m_Controller, &TGameController::BoardChanged, this, &TfrmMain::ShowBoard);
    connect(&m_Controller, &TGameController::BoardChanged, this, &TfrmMain::ShowRecord);
    m_Controller.JournalMove = [this](bool rewrite) { m_Journal.JournalMove(m_Controller.Game, rewrite); };
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        m_ClipHasText = !QApplication::clipboard()->text().isEmpty();
        ShowCommands();
    });
    m_ClipHasText = !QApplication::clipboard()->text().isEmpty();
    connect(&m_Controller, &TGameController::CommandsChanged, this, &TfrmMain::ShowCommands);
    connect(&m_Controller, &TGameController::ModeChanged, this, &TfrmMain::ShowMode);
    connect(&m_Controller, &TGameController::StatusChanged, m_StatusPanel, &QLabel::setText);
    connect(&m_Controller, &TGameController::ClocksChanged, this, &TfrmMain::ShowClocks);
    connect(&m_Controller, &TGameController::SearchLinesCleared, this, [this] { m_Lines->setRowCount(0); });
    connect(&m_Controller, &TGameController::SearchLineAdded, this, &TfrmMain::AddSearchLine);
    connect(&m_Controller, &TGameController::SoundRequested, this, [this](int id) {
        if (m_Resource)
            m_Resource->PlayWave(id);
    });
    connect(&m_Controller, &TGameController::EngineEnded, this,
            [this](const QString& message) { m_Prompt->Error(Str(901), message); });
    ShowMode(gmIdle);
    ShowBoard();
    ShowCommands();
    resize(m_Board->width() + 480, m_Board->height() + 120);
}

bool TfrmMain::StartEngine()
{
    const TEngineDialect::TKind dialect = TEngineDialect::KindFromName(m_Settings.EngineProtocol.toStdString());
    QString folder = m_ProgramFolder;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (!m_Controller.StartEngine(m_ProgramFolder + m_Settings.EngineFileName, folder, dialect, m_Settings.DebugLog,
                                  ParseEngineOptions(m_Settings.EngineOptions))) {
        m_Prompt->Error(Str(901), Str(917));
        return false;
    }
    m_Controller.Engine()->SetPriority(m_Settings.EnginePriority);
    m_Controller.SetPonder(actPonder->isChecked());
    m_Controller.StartNewGame(TccPosition::StartFen, true);
    return true;
}

void TfrmMain::BuildActions()
{
    auto make = [this](const char* caption, auto handler, bool checkable = false) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    TGameController& c = m_Controller;
    actFileNew = make("新建(&N)", [&c] { c.StartNewGame(TccPosition::StartFen, false); });
    actAiRed = make("电脑红方", [this] { RoleButton(actAiRed); }, true);
    actAiBlack = make("电脑黑方", [this] { RoleButton(actAiBlack); }, true);
    actAnalyzeMode = make("分析模式", [this] { RoleButton(actAnalyzeMode); }, true);
    actAiStop = make("立即出招", [&c] { c.MoveNow(); });
    actAiStop->setShortcut(Qt::Key_F9);
    actPonder = make("后台思考", [this](bool on) { m_Controller.SetPonder(on); }, true);
    actOwnBook = make("开局库", [this](bool on) { m_Controller.SetOwnBook(on); }, true);
    actDemo = make("自动演示", [this] {
        m_Controller.ToggleDemo([this](const QString& q) { return m_Prompt->Question(Str(901), q); });
    }, true);
    actEngineLevel = make("水平", [this] { EditLevel(); });
    actReverseBoard = make("翻转棋盘", [this](bool on) {
        m_Board->SetReverse(on);
        m_PvBoard->SetReverse(on);
    }, true);
    actRollback = make("悔棋", [&c] { c.Rollback(); });
    actFirstMove = make("开始局面", [&c] { c.GoFirst(); });
    actPreFiveMove = make("后退五步", [&c] { c.GoBackFive(); });
    actPreMove = make("后退一步", [&c] { c.GoBack(); });
    actGotoMove = make("到某一步", [this] { GotoMove(); });
    actGotoMove->setToolTip(QStringLiteral("到某一步"));
    actNextMove = make("前进一步", [&c] { c.GoForward(); });
    actNextFiveMove = make("前进五步", [&c] { c.GoForwardFive(); });
    actLastMove = make("结束局面", [&c] { c.GoLast(); });
    actExit = make("退出(&X)", [this] { close(); });
    actViewTimer = make("显示时钟", [](bool) {}, true);
    actFileOpen = make("打开(&O)...", [this] {
        const QString file = m_Prompt->OpenFileName(QStringLiteral("打开棋谱文件"), Str(919));
        if (!file.isEmpty())
            FileOpen(file);
    });
    actFileSave = make("保存(&S)", [this] { FileSave(); });
    actFileSaveAs = make("另存为(&A)...", [this] { FileSaveAs(); });
    actEditQipuInfo = make("编辑棋谱信息", [this] { EditQipuInfo(); });
    actCopyPosition = make("复制局面", [this] { CopyPosition(); });
    actPastePosition = make("粘贴局面", [this] { PastePosition(); });
    actCopyGameList = make("复制棋谱", [this] { CopyGameList(); });
    actPasteGameList = make("粘贴棋谱", [this] { PasteGameList(); });

    QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    file->addActions({actFileNew, actFileOpen, actFileSave, actFileSaveAs, actEditQipuInfo});

    QMenu* game = menuBar()->addMenu(QStringLiteral("游戏(&G)"));
    game->addActions({actRollback});
    game->addSeparator();
    game->addActions({actFirstMove, actPreFiveMove, actPreMove, actGotoMove, actNextMove, actNextFiveMove, actLastMove});
    game->addSeparator();
    game->addActions({actDemo, actReverseBoard, actViewTimer});
    game->addSeparator();
    game->addAction(actExit);
    QMenu* engine = menuBar()->addMenu(QStringLiteral("引擎(&E)"));
    engine->addActions({actAiRed, actAiBlack, actAnalyzeMode, actAiStop});
    engine->addSeparator();
    engine->addActions({actPonder, actOwnBook, actEngineLevel});

    QToolBar* common = addToolBar(QStringLiteral("常用"));
    common->setObjectName(QStringLiteral("常用"));
    common->addActions({actFileNew, actAiRed, actAiBlack, actAnalyzeMode, actAiStop, actPonder, actDemo,
                        actEngineLevel, actReverseBoard});
    QToolBar* record = addToolBar(QStringLiteral("棋谱"));
    record->setObjectName(QStringLiteral("棋谱"));
    record->addActions({actFirstMove, actPreFiveMove, actPreMove, actGotoMove, actNextMove, actNextFiveMove,
                        actLastMove, actRollback});
    record->addSeparator();
    record->addActions({actCopyPosition, actPastePosition, actCopyGameList, actPasteGameList, actEditQipuInfo});
    // The board's popup offers the clipboard too.
    auto* boardMenu = new QMenu(this);
    boardMenu->addActions({actCopyPosition, actPastePosition, actCopyGameList, actPasteGameList});
    m_Board->SetPopupMenu(boardMenu);
}

void TfrmMain::BuildPanels()
{
    // "棋谱信息": the players and the result, and the move list.
    auto* recordDock = new QDockWidget(QStringLiteral("棋谱信息"), this);
    recordDock->setObjectName(QStringLiteral("棋谱信息"));
    auto* recordWidget = new QWidget;
    auto* recordLayout = new QVBoxLayout(recordWidget);
    recordLayout->setContentsMargins(0, 0, 0, 0);
    m_QipuGrid = new QTableWidget(3, 2);
    m_QipuGrid->setHorizontalHeaderLabels({QStringLiteral("条目"), QStringLiteral("信息")});
    m_QipuGrid->verticalHeader()->hide();
    m_QipuGrid->horizontalHeader()->setStretchLastSection(true);
    m_QipuGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < 3; ++r) {
        m_QipuGrid->setItem(r, 0, new QTableWidgetItem(Str(6050 + r)));
        m_QipuGrid->setItem(r, 1, new QTableWidgetItem);
    }
    m_QipuGrid->setFixedHeight(m_QipuGrid->horizontalHeader()->height() + 3 * m_QipuGrid->rowHeight(0) + 4);
    connect(m_QipuGrid, &QTableWidget::cellDoubleClicked, this, [this] { EditQipuInfo(); });
    m_MoveList = new QTextEdit;
    m_MoveList->setReadOnly(true);
    m_MoveList->setLineWrapMode(QTextEdit::NoWrap);
    QFont mono(QStringLiteral("Noto Sans Mono CJK SC"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    m_MoveList->setFont(mono);
    recordLayout->addWidget(m_QipuGrid);
    recordLayout->addWidget(m_MoveList);
    recordDock->setWidget(recordWidget);
    addDockWidget(Qt::LeftDockWidgetArea, recordDock);

    // The search lines, newest on top.
    auto* linesDock = new QDockWidget(QStringLiteral("思考细节"), this);
    linesDock->setObjectName(QStringLiteral("思考细节"));
    m_Lines = new QTableWidget(0, 7, linesDock);
    m_Lines->setHorizontalHeaderLabels({QStringLiteral("类型"), QStringLiteral("层数"), QStringLiteral("分数"),
                                        QStringLiteral("时间"), QStringLiteral("主要变例"), QString(), QString()});
    m_Lines->setColumnHidden(5, true);
    m_Lines->setColumnHidden(6, true);
    m_Lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_Lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_Lines->setWordWrap(true);
    m_Lines->horizontalHeader()->setStretchLastSection(false);
    m_Lines->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    m_Lines->setColumnWidth(0, 40);
    m_Lines->setColumnWidth(1, 40);
    m_Lines->setColumnWidth(2, 60);
    m_Lines->setColumnWidth(3, 60);
    m_Lines->setContextMenuPolicy(Qt::CustomContextMenu);
    m_LinesMenu = new QMenu(this);
    QAction* copySelected = m_LinesMenu->addAction(QStringLiteral("复制选中行到剪贴板"), [this] { CopySearchLines(false); });
    QAction* copyAll = m_LinesMenu->addAction(QStringLiteral("复制所有行到剪贴板"), [this] { CopySearchLines(true); });
    connect(m_Lines, &QWidget::customContextMenuRequested, this, [=, this](const QPoint& p) {
        copyAll->setEnabled(m_Lines->rowCount() > 0);
        copySelected->setEnabled(m_Lines->rowCount() > 0 && m_Lines->currentRow() >= 0);
        m_LinesMenu->popup(m_Lines->viewport()->mapToGlobal(p));
    });
    connect(m_Lines, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { ReplaySearchLine(row); });
    linesDock->setWidget(m_Lines);
    addDockWidget(Qt::RightDockWidgetArea, linesDock);
    resizeDocks({linesDock}, {460}, Qt::Horizontal);

    // "主要变例": a small board that replays a search line, and its moves.
    auto* pvDock = new QDockWidget(Str(921), this);
    pvDock->setObjectName(QStringLiteral("主要变例"));
    auto* pvWidget = new QWidget;
    auto* pvLayout = new QHBoxLayout(pvWidget);
    pvLayout->setContentsMargins(0, 0, 0, 0);
    m_PvBoard = new TccBoard;
    m_PvBoard->SetBoardSize(bsSmall);
    m_PvBoard->SetChessResource(m_Resource);
    m_PvMoves = new QListWidget;
    m_PvMoves->setFixedWidth(133);
    pvLayout->addWidget(m_PvBoard);
    pvLayout->addWidget(m_PvMoves);
    pvDock->setWidget(pvWidget);
    pvDock->setFloating(true);
    pvDock->hide();
    addDockWidget(Qt::RightDockWidgetArea, pvDock);
    connect(m_PvMoves, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || row > m_PvGame.LastIndex())
            return;
        const THistoryMove& e = m_PvGame.m_MoveList[static_cast<size_t>(row)];
        m_PvBoard->BoardPieces = e.Pieces;
        m_PvBoard->MoveFrom = e.SrcSq;
        m_PvBoard->MoveTo = e.DstSq;
        m_PvBoard->CurrTurn = e.Side;
        m_PvBoard->update();
    });

    // "时间信息": the clocks, with "调整剩余时间" on their popup.
    auto* timeDock = new QDockWidget(Str(3000), this);
    timeDock->setObjectName(QStringLiteral("时间信息"));
    m_TimeBoard = new TccTimeBoard;
    m_TimeBoard->RedLabel = Str(3001);
    m_TimeBoard->BlackLabel = Str(3002);
    m_TimeBoard->UsedLabel = Str(3003);
    m_TimeBoard->LeftLabel = Str(3004);
    m_TimeBoard->MoveLabel = Str(3005);
    auto* timeMenu = new QMenu(this);
    timeMenu->addAction(QStringLiteral("调整剩余时间"), [this] { AdjustLeftTime(); });
    m_TimeBoard->SetPopupMenu(timeMenu);
    timeDock->setWidget(m_TimeBoard);
    addDockWidget(Qt::RightDockWidgetArea, timeDock);
    actViewTimer->setChecked(true);
    connect(actViewTimer, &QAction::toggled, timeDock, &QDockWidget::setVisible);
    connect(timeDock, &QDockWidget::visibilityChanged, actViewTimer, &QAction::setChecked);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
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
    actAiRed->setEnabled(c.AiRed);
    actAiBlack->setEnabled(c.AiBlack);
    actAnalyzeMode->setEnabled(c.Analyze);
    actAiRed->setChecked(c.AiRedPressed);
    actAiBlack->setChecked(c.AiBlackPressed);
    actAnalyzeMode->setChecked(c.AnalyzePressed);
    actAiStop->setEnabled(c.MoveNow);
    actDemo->setEnabled(c.Demo || c.DemoPressed);
    actDemo->setChecked(c.DemoPressed);
    actFirstMove->setEnabled(c.First);
    actPreFiveMove->setEnabled(c.PreFive);
    actPreMove->setEnabled(c.Pre);
    actGotoMove->setEnabled(c.Goto);
    actGotoMove->setText(c.GotoCaption);
    actNextMove->setEnabled(c.Next);
    actNextFiveMove->setEnabled(c.NextFive);
    actLastMove->setEnabled(c.Last);
    actRollback->setEnabled(c.Rollback);
    actFileOpen->setEnabled(c.FileOpen);
    actPastePosition->setEnabled(c.FileOpen && m_ClipHasText);
    actPasteGameList->setEnabled(c.FileOpen && m_ClipHasText);
}

void TfrmMain::ShowMode(int mode)
{
    const QPixmap picture(QStringLiteral(":/mode/mode%1.png").arg(mode));
    m_ModePanel->setPixmap(picture);
    m_ModePanel->setToolTip(QString::number(mode));
}

void TfrmMain::ShowClocks()
{
    const TGameClocks& k = m_Controller.Clocks;
    m_TimeBoard->SetDisplayType(k.DisplayType == TGameClocks::dtLeftTime ? TccTimeBoard::dtLeftTime
                                                                         : TccTimeBoard::dtUsedTime);
    m_TimeBoard->SetTimes(k.RedRemaining, k.RedUsed, k.RedMove, k.BlackRemaining, k.BlackUsed, k.BlackMove);
}

void TfrmMain::RoleButton(QAction* pressed)
{
    // At most one of the three is pressed; the role follows the pressed one.
    for (QAction* a : {actAiRed, actAiBlack, actAnalyzeMode})
        if (a != pressed)
            a->setChecked(false);
    int role = -1;
    if (actAiRed->isChecked())
        role = 0;
    else if (actAiBlack->isChecked())
        role = 1;
    else if (actAnalyzeMode->isChecked())
        role = 2;
    m_Controller.SetEngineRole(role);
}

void TfrmMain::AddSearchLine(int type, const TPvLine& line, const QString& fen)
{
    static const int typeTexts[5] = {6038, 6039, 6040, 6041, 6042};
    m_Lines->insertRow(0);
    const QStringList cells = {Str(typeTexts[qBound(0, type, 4)]),
                               QString::number(line.Depth == 64 ? 0 : line.Depth),
                               QString::fromStdString(line.Score),
                               QString::fromStdString(line.Time),
                               QString::fromStdString(GbkToUtf8(line.Variation)),
                               QString::fromStdString(line.Moves),
                               fen};
    for (int col = 0; col < cells.size(); ++col) {
        auto* item = new QTableWidgetItem(cells[col]);
        if (col == 2 || col == 3)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (col == 1)
            item->setData(Qt::UserRole, line.Depth);
        m_Lines->setItem(0, col, item);
    }
    m_Lines->resizeRowToContents(0);
}

void TfrmMain::ReplaySearchLine(int row)
{
    auto text = [&](int col) { return m_Lines->item(row, col) ? m_Lines->item(row, col)->text() : QString(); };
    auto* dock = findChild<QDockWidget*>(QStringLiteral("主要变例"));
    // "主要变例:层数=%s,分数=%s,时间=%s" with the stored depth, the score and the time.
    QString caption = QString::fromUtf8(LoadStr(924));
    for (const QString& field : {m_Lines->item(row, 1)->data(Qt::UserRole).toString(), text(2), text(3)})
        caption.replace(caption.indexOf(QStringLiteral("%s")), 2, field);
    dock->setWindowTitle(caption);
    m_PvGame.LoadFen(text(6).toStdString());
    for (const QString& m : text(5).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int move = TccPosition::IccsToMove(m.toStdString());
        if (move == 0 || !m_PvGame.IsLegalMove(SrcOf(move), DstOf(move)))
            break;
        m_PvGame.AppendMove(move);
    }
    m_PvMoves->clear();
    for (int i = 0; i <= m_PvGame.LastIndex(); ++i) {
        const int n = i + 1;
        const QString number = n % 2 == 0 ? QString::number(n / 2) : QString();
        m_PvMoves->addItem(QStringLiteral("%1\t%2").arg(number, QString::fromStdString(GbkToUtf8(m_PvGame.m_MoveList[static_cast<size_t>(i)].ChineseText))));
    }
    m_PvMoves->setCurrentRow(m_PvGame.LastIndex());
    dock->show();
}

void TfrmMain::CopySearchLines(bool all)
{
    QStringList rows;
    for (int r = 0; r < m_Lines->rowCount(); ++r) {
        if (!all && !m_Lines->selectionModel()->isRowSelected(r, QModelIndex()) && r != m_Lines->currentRow())
            continue;
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << (m_Lines->item(r, c) ? m_Lines->item(r, c)->text() : QString());
        rows << cells.join(QLatin1Char('\t'));
    }
    QApplication::clipboard()->setText(rows.join(QLatin1Char('\n')));
}

void TfrmMain::EditLevel()
{
    const TEngineLevel old = m_Level;
    TfrmEngineLevel dialog(m_Level, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_Level = dialog.Result();
    m_LevelPanel->setText(QString::fromStdString(m_Level.GetDescription()));
    const bool fixed = [](int t) { return t == 0 || t == 1; }(old.LevelType) && (m_Level.LevelType <= 1);
    if (old.TimeOut == m_Level.TimeOut && fixed)
        return;
    m_Controller.NewLevel();
}

void TfrmMain::GotoMove()
{
    TGameController& c = m_Controller;
    TfrmGotoMove dialog(0, c.Game.LastIndex(), c.Game.Index, this);
    if (dialog.exec() == QDialog::Accepted)
        c.GoTo(dialog.Value());
}

void TfrmMain::AdjustLeftTime()
{
    TGameClocks& k = m_Controller.Clocks;
    TfrmAdjustLeftTime dialog(k.RedRemaining, k.BlackRemaining, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    k.Adjust(dialog.RedValue(), dialog.BlackValue());
    ShowClocks();
}

// Records

void TfrmMain::ShowRecord()
{
    const TccPosition& g = m_Controller.Game;
    m_QipuGrid->item(0, 1)->setText(QString::fromStdString(GbkToUtf8(g.Red)));
    m_QipuGrid->item(1, 1)->setText(QString::fromStdString(GbkToUtf8(g.Black)));
    m_QipuGrid->item(2, 1)->setText(QString::fromStdString(GbkToUtf8(g.Result)));
    const QString text = QString::fromStdString(GbkToUtf8(MoveListText(g)));
    if (m_MoveList->toPlainText() != text) {
        m_MoveList->setPlainText(text);
        m_MoveList->moveCursor(QTextCursor::End);
    }
}

void TfrmMain::TakeOverGame(const TccPosition& game, bool archive)
{
    if (archive)
        m_Journal.Archive();
    m_Controller.LoadGame(game);
    m_Journal.WriteWhole(m_Controller.Game);
    ShowRecord();
    m_Controller.ThinkNext(false);
}

void TfrmMain::TurnForSideToMove()
{
    const bool black = m_Controller.Game.m_Side == 1;
    actReverseBoard->setChecked(black);
    m_Board->SetReverse(black);
    m_PvBoard->SetReverse(black);
}

void TfrmMain::ShowFirstGame(const QStringList& arguments)
{
    const QString journal = QString::fromStdString(m_Journal.FileName());
    const bool journalExists = QFileInfo::exists(journal);
    TccPosition loaded;
    bool fromCommandLine = false;
    if (arguments.size() == 2 && QFileInfo::exists(arguments[0])) {
        const QString file = arguments[0];
        const QString ext = QFileInfo(file).suffix().toLower();
        if (ext == QLatin1String("pgn") || ext == QLatin1String("mxq")) {
            const bool pgn = ext == QLatin1String("pgn");
            fromCommandLine = pgn ? LoadPgnFile(loaded, file.toStdString()) : LoadMxqFile(loaded, file.toStdString());
            if (fromCommandLine && pgn)
                m_SaveFileName = file;
            if (!fromCommandLine)
                m_Prompt->Error(Str(901), Str(pgn ? 914 : 915).replace(QStringLiteral("%s"), file));
        }
    }
    m_Journal.Open();
    if (fromCommandLine) {
        TakeOverGame(loaded, true);
    } else if (journalExists && LoadPgnFile(loaded, journal.toStdString())) {
        m_Controller.LoadGame(loaded); // later moves are appended to the journal
        ShowRecord();
        m_Controller.ThinkNext(false);
    } else {
        m_Journal.Clear();
    }
}

void TfrmMain::FileOpen(const QString& file)
{
    if (!QFileInfo::exists(file))
        return;
    const QString ext = QFileInfo(file).suffix().toLower();
    if (ext != QLatin1String("pgn") && ext != QLatin1String("mxq"))
        return;
    const bool pgn = ext == QLatin1String("pgn");
    TccPosition game;
    const bool loaded = pgn ? LoadPgnFile(game, file.toStdString()) : LoadMxqFile(game, file.toStdString());
    if (!loaded) {
        m_Prompt->Error(Str(901), Str(pgn ? 914 : 915).replace(QStringLiteral("%s"), file));
        return;
    }
    m_SaveFileName = pgn ? file : QString();
    TakeOverGame(game, true);
}

void TfrmMain::FileSave()
{
    if (m_SaveFileName.isEmpty()) {
        FileSaveAs();
        return;
    }
    WritePgnFile(m_SaveFileName.toStdString(), m_Controller.Game);
}

void TfrmMain::FileSaveAs()
{
    const QString file = m_Prompt->SaveFileName(QStringLiteral("另存棋谱为"), QStringLiteral("标准棋谱文件(*.pgn)|*.pgn"));
    if (file.isEmpty())
        return;
    WritePgnFile(file.toStdString(), m_Controller.Game);
    m_SaveFileName = file;
}

void TfrmMain::EditQipuInfo()
{
    TfrmEditQipuInfo dialog(m_Controller.Game, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ShowRecord();
    m_Journal.WriteWhole(m_Controller.Game);
}

void TfrmMain::CopyPosition()
{
    QApplication::clipboard()->setText(QString::fromStdString(GbkToUtf8(PositionClipText(m_Controller.Game))));
}

void TfrmMain::CopyGameList()
{
    QApplication::clipboard()->setText(QString::fromStdString(GbkToUtf8(GameListClipText(m_Controller.Game))));
}

void TfrmMain::PastePosition()
{
    const QString clip = QApplication::clipboard()->text();
    if (clip.isEmpty())
        return;
    std::string text = Utf8ToGbk(clip.left(254).trimmed().toStdString());
    if (!TccPosition::CheckFenText(text)) {
        m_Prompt->Information(Str(901), Str(913).replace(QStringLiteral("%s"), QString::fromStdString(GbkToUtf8(text))));
        return;
    }
    m_Journal.Archive();
    m_SaveFileName.clear();
    m_Controller.StartNewGame(text, false);
    TurnForSideToMove();
}

void TfrmMain::PasteGameList()
{
    const QString clip = QApplication::clipboard()->text();
    if (clip.isEmpty())
        return;
    TccPosition pasted;
    TccPgn tags; // the pasted game keeps reset tags
    ReadPgnLines(tags, pasted, SplitTextLines(Utf8ToGbk(clip.toStdString())));
    pasted.ReplayChinese();
    CutAtFirstIllegalMove(pasted);
    if (pasted.LastIndex() < 1) {
        m_Prompt->Error(Str(901), Str(916));
        return;
    }
    m_Journal.Archive();
    m_Controller.StartNewGame(pasted.m_Fen, false);
    TakeOverGame(pasted, false);
}
