#include "ui/SearchLinePanel.h"

#include "board/ccBoard.h"
#include "rules/Gbk.h"
#include "search/PvReplay.h"
#include "ui/UiText.h"

#include "rules/ccMoveTables.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

enum { colType, colDepth, colScore, colTime, colVariation, colCount };
// The best lines' columns.
enum { bestRank, bestDepth, bestRed, bestMover, bestTime, bestNodes, bestLine, bestCount };

// The rows of a table that keep says to take, as copied: the cells separated
// by tabs, the rows by line ends.
template <class F> QString RowsOf(const QTableWidget* table, F keep)
{
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        if (!keep(r))
            continue;
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
        rows << cells.join(QLatin1Char('\t'));
    }
    return rows.join(QLatin1Char('\n'));
}

// A node count in few characters: "8500", "125K", "12.3M".
QString NodesText(const std::optional<uint64_t>& nodes)
{
    if (!nodes)
        return {};
    const uint64_t n = *nodes;
    if (n < 10000)
        return QString::number(n);
    if (n < 10000000)
        return QString::number(n / 1000) + QLatin1Char('K');
    return QString::number(static_cast<double>(n) / 1e6, 'f', 1) + QLatin1Char('M');
}

// The variation column never gets narrower than this: below it the table scrolls sideways.
constexpr int kLeastVariationWidth = 150;

// Shows a variation broken into lines between its moves only: the characters
// of each move are held together (by word joiners, which draw nothing), so
// a line never ends inside a move such as "炮二平五".
class TMoveWrapDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString& text = option->text;
        QString joined;
        joined.reserve(text.size() * 2);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (i > 0 && !text[i].isSpace() && !text[i - 1].isSpace())
                joined += QChar(0x2060);
            joined += text[i];
        }
        option->text = joined;
    }
};

// Keeps the variation column at the free width of the table (at least the
// least width) and the rows as high as their wrapped text, as the panel is resized.
class TVariationFit : public QObject {
public:
    explicit TVariationFit(QTableWidget* table)
        : QObject(table)
        , m_Table(table)
    {
        table->viewport()->installEventFilter(this);
        // The row numbers' column widens as rows come: the viewport narrows with it.
        connect(table->verticalHeader(), &QHeaderView::geometriesChanged, this, &TVariationFit::Fit);
    }
    void Fit()
    {
        int fixed = 0;
        for (int c = 0; c < colVariation; ++c)
            fixed += m_Table->columnWidth(c);
        const int width = std::max(kLeastVariationWidth, m_Table->viewport()->width() - fixed);
        if (width != m_Table->columnWidth(colVariation)) {
            m_Table->setColumnWidth(colVariation, width);
            m_Table->resizeRowsToContents();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            Fit();
        return QObject::eventFilter(watched, event);
    }

private:
    QTableWidget* m_Table;
};

} // namespace

TSearchLinePanel::TSearchLinePanel(QWidget* parent)
    : QDockWidget(QStringLiteral("思考细节"), parent)
{
    setObjectName(QStringLiteral("dxdpDetail"));
    m_Table = new QTableWidget(0, colCount, this);
    m_Table->setHorizontalHeaderLabels({QStringLiteral("类型"), QStringLiteral("层数"), QStringLiteral("分数"),
        QStringLiteral("时间"), QStringLiteral("主要变例")});
    m_Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_Table->setWordWrap(true);
    m_Table->horizontalHeader()->setStretchLastSection(false);
    m_Table->setColumnWidth(colType, 40);
    m_Table->setColumnWidth(colDepth, 40);
    m_Table->setColumnWidth(colScore, 60);
    m_Table->setColumnWidth(colTime, 60);
    m_Table->setItemDelegateForColumn(colVariation, new TMoveWrapDelegate(m_Table));
    m_Table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Row numbers of up to five digits from the start: a header that widened
    // as rows come would make every row's height be measured again.
    m_Table->verticalHeader()->setMinimumWidth(m_Table->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 10);
    (new TVariationFit(m_Table))->Fit();
    m_Table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_Table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { ChooseRow(row); });
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    split->addWidget(BuildBestLines());
    split->addWidget(m_Table);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    setWidget(split);

    m_Menu = new QMenu(this);
    auto copy = [](const QString& text) { QApplication::clipboard()->setText(text); };
    m_CopySelected
        = m_Menu->addAction(QStringLiteral("复制选中行到剪贴板"), this, [=, this] { copy(RowsText(false)); });
    m_CopyAll = m_Menu->addAction(QStringLiteral("复制所有行到剪贴板"), this, [=, this] { copy(RowsText(true)); });
    connect(m_Table, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        PrepareMenu();
        m_Menu->popup(m_Table->viewport()->mapToGlobal(p));
    });
}

QWidget* TSearchLinePanel::BuildBestLines()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(2, 2, 2, 0);
    column->setSpacing(2);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(6);
    auto* countLabel = new QLabel(QStringLiteral("线路数:"));
    m_LineCount = new QSpinBox;
    m_LineCount->setRange(1, TBestLines::kMaxCount);
    m_LineCount->setToolTip(QStringLiteral("分析时引擎给出的最佳线路条数（MultiPV）"));
    countLabel->setBuddy(m_LineCount);
    connect(m_LineCount, &QSpinBox::valueChanged, this, [this](int count) {
        FitBestTable(count);
        emit LineCountChanged(count);
    });
    m_Excluded = new QLabel;
    m_Excluded->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_ClearExcluded = new QToolButton;
    m_ClearExcluded->setText(QStringLiteral("清除排除"));
    m_ClearExcluded->setToolTip(QStringLiteral("重新分析所有着法"));
    connect(m_ClearExcluded, &QToolButton::clicked, this, &TSearchLinePanel::ClearExcludedRequested);
    bar->addWidget(countLabel);
    bar->addWidget(m_LineCount);
    bar->addSpacing(12);
    bar->addWidget(m_Excluded);
    bar->addWidget(m_ClearExcluded);
    bar->addStretch(1);
    column->addLayout(bar);

    m_BestTable = new QTableWidget(0, bestCount);
    m_BestTable->setObjectName(QStringLiteral("BestLines"));
    m_BestTable->setHorizontalHeaderLabels({QStringLiteral("线路"), QStringLiteral("层数"), QStringLiteral("红方分"),
        QStringLiteral("走子方分"), QStringLiteral("时间"), QStringLiteral("节点"), QStringLiteral("主要变例")});
    m_BestTable->horizontalHeaderItem(bestRed)->setToolTip(QStringLiteral("分数，从红方看"));
    m_BestTable->horizontalHeaderItem(bestMover)->setToolTip(QStringLiteral("分数，从轮到走棋的一方看"));
    m_BestTable->verticalHeader()->hide();
    m_BestTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_BestTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_BestTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_BestTable->setWordWrap(false);
    m_BestTable->setTextElideMode(Qt::ElideRight);
    m_BestTable->horizontalHeader()->setStretchLastSection(true);
    const int widths[] = {40, 40, 62, 62, 56, 60};
    for (int c = 0; c < bestLine; ++c)
        m_BestTable->setColumnWidth(c, widths[c]);
    m_BestTable->verticalHeader()->setDefaultSectionSize(m_BestTable->fontMetrics().height() + 6);
    m_BestTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FitBestTable(1);
    m_BestTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_BestTable, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row >= 0 && row < static_cast<int>(m_Best.size()))
            emit LineChosen(
                m_Best[static_cast<size_t>(row)].Line, QString::fromStdString(m_Best[static_cast<size_t>(row)].Fen));
    });
    column->addWidget(m_BestTable);

    m_BestMenu = new QMenu(this);
    m_Exclude = m_BestMenu->addAction(QStringLiteral("排除此着"), this, [this] {
        if (m_MenuRow < 0 || m_MenuRow >= static_cast<int>(m_Best.size()))
            return;
        const TPvLine& line = m_Best[static_cast<size_t>(m_MenuRow)].Line;
        if (!line.Moves.empty())
            emit ExcludeRequested(TccPosition::IccsToMove(line.Moves.front()));
    });
    m_ClearExcludedAction
        = m_BestMenu->addAction(QStringLiteral("清除排除"), this, &TSearchLinePanel::ClearExcludedRequested);
    m_BestMenu->addSeparator();
    m_CopyBest = m_BestMenu->addAction(
        QStringLiteral("复制最佳线路到剪贴板"), this, [this] { QApplication::clipboard()->setText(BestLinesText()); });
    connect(m_BestTable, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        PrepareBestMenu(m_BestTable->rowAt(p.y()));
        m_BestMenu->popup(m_BestTable->viewport()->mapToGlobal(p));
    });
    ShowExcluded({});
    return box;
}

void TSearchLinePanel::ShowBestLines(const std::vector<TBestLine>& rows)
{
    m_Best = rows;
    const int count = static_cast<int>(rows.size());
    if (m_BestTable->rowCount() != count)
        m_BestTable->setRowCount(count);
    for (int r = 0; r < count; ++r) {
        const TBestLine& row = rows[static_cast<size_t>(r)];
        const TPvLine& line = row.Line;
        const QString cells[bestCount] = {QString::number(line.MultiPv),
            QString::number(line.Depth == 64 ? 0 : line.Depth), QString::fromStdString(ScoreText(line)),
            QString::fromStdString(MoverScoreText(row)), QString::fromStdString(TimeText(line)), NodesText(line.Nodes),
            QString::fromStdString(GbkToUtf8(line.Variation)).trimmed()};
        for (int c = 0; c < bestCount; ++c) {
            QTableWidgetItem* item = m_BestTable->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(
                    c == bestLine ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
                m_BestTable->setItem(r, c, item);
            }
            item->setText(cells[c]); // an unchanged text changes nothing
        }
        m_BestTable->item(r, bestLine)->setToolTip(m_BestTable->item(r, bestLine)->text());
    }
}

void TSearchLinePanel::ShowExcluded(const QStringList& moves)
{
    m_Excluded->setText(moves.isEmpty() ? QString() : QStringLiteral("已排除: ") + moves.join(QStringLiteral("  ")));
    m_Excluded->setVisible(!moves.isEmpty());
    m_ClearExcluded->setVisible(!moves.isEmpty());
    m_ClearExcludedAction->setEnabled(!moves.isEmpty());
}

void TSearchLinePanel::FitBestTable(int count)
{
    // Room for the lines asked for, and no more: the detail table keeps the rest.
    m_BestTable->setFixedHeight(m_BestTable->horizontalHeader()->sizeHint().height()
        + m_BestTable->verticalHeader()->defaultSectionSize() * std::max(1, count) + 2 * m_BestTable->frameWidth());
}

void TSearchLinePanel::SetLineCount(int count)
{
    const QSignalBlocker quiet(m_LineCount);
    m_LineCount->setValue(count);
    FitBestTable(m_LineCount->value());
}

void TSearchLinePanel::SetSeveralLinesAvailable(bool available)
{
    m_LineCount->setEnabled(available);
    m_LineCount->setToolTip(available ? QStringLiteral("分析时引擎给出的最佳线路条数（MultiPV）")
                                      : QStringLiteral("当前引擎只给出一条线路（没有 MultiPV 参数）"));
}

QString TSearchLinePanel::BestLinesText() const
{
    return RowsOf(m_BestTable, [](int) { return true; });
}

void TSearchLinePanel::PrepareBestMenu(int row)
{
    m_MenuRow = row;
    const bool line = row >= 0 && row < static_cast<int>(m_Best.size());
    const bool moves = line && !m_Best[static_cast<size_t>(row)].Line.Moves.empty();
    QString text = QStringLiteral("排除此着");
    if (moves) {
        const std::string chinese = GbkToUtf8(m_Best[static_cast<size_t>(row)].Line.Variation);
        text += QStringLiteral("（%1）").arg(QString::fromStdString(chinese.substr(0, chinese.find(' '))));
    }
    m_Exclude->setText(text);
    m_Exclude->setEnabled(moves && m_ExcludeAllowed);
    m_CopyBest->setEnabled(!m_Best.empty());
}

void TSearchLinePanel::Clear()
{
    m_Table->setRowCount(0);
    m_Rows.clear();
    ShowBestLines({});
}

void TSearchLinePanel::AddLine(TGameMode mode, const TPvLine& line, const QString& fen)
{
    m_Rows.insert(m_Rows.begin(), TRow {line, fen});
    m_Table->insertRow(0);
    const QString cells[colCount] = {UiText(6038 + static_cast<int>(mode)),
        QString::number(line.Depth == 64 ? 0 : line.Depth), QString::fromStdString(ScoreText(line)),
        QString::fromStdString(TimeText(line)), QString::fromStdString(GbkToUtf8(line.Variation))};
    for (int col = 0; col < colCount; ++col) {
        auto* item = new QTableWidgetItem(cells[col]);
        if (col == colScore || col == colTime)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_Table->setItem(0, col, item);
    }
    m_Table->resizeRowToContents(0);
}

QString TSearchLinePanel::RowsText(bool all) const
{
    return RowsOf(m_Table, [this, all](int r) {
        return all || m_Table->selectionModel()->isRowSelected(r, QModelIndex()) || r == m_Table->currentRow();
    });
}

void TSearchLinePanel::ChooseRow(int row)
{
    if (row >= 0 && row < static_cast<int>(m_Rows.size()))
        emit LineChosen(m_Rows[static_cast<size_t>(row)].Line, m_Rows[static_cast<size_t>(row)].Fen);
}

void TSearchLinePanel::PrepareMenu()
{
    const bool any = m_Table->rowCount() > 0;
    m_CopyAll->setEnabled(any);
    m_CopySelected->setEnabled(any && m_Table->currentRow() >= 0);
}

// The replay

TPvReplayPanel::TPvReplayPanel(TccResource* resource, QWidget* parent)
    : QDockWidget(UiText(921), parent)
{
    setObjectName(QStringLiteral("dxdpPvReplay"));
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_Board = new TccBoard;
    m_Board->SetBoardSize(bsSmall);
    m_Board->SetChessResource(resource);
    // The move list: the move number beside every second entry, then the move.
    m_Moves = new QTableWidget(0, 2);
    m_Moves->setHorizontalHeaderLabels({UiText(922), UiText(923)});
    m_Moves->verticalHeader()->hide();
    m_Moves->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_Moves->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_Moves->setSelectionMode(QAbstractItemView::SingleSelection);
    m_Moves->horizontalHeader()->setMinimumSectionSize(50);
    m_Moves->setColumnWidth(0, 56);
    m_Moves->setColumnWidth(1, 75);
    m_Moves->verticalHeader()->setDefaultSectionSize(m_Moves->fontMetrics().height() + 4);
    m_Moves->setFixedWidth(56 + 75 + 2 + m_Moves->verticalScrollBar()->sizeHint().width());
    layout->addWidget(m_Board);
    layout->addWidget(m_Moves);
    setWidget(content);
    // The board's popup: the focused entry's position to the clipboard.
    auto* menu = new QMenu(this);
    m_CopyPosition = menu->addAction(QStringLiteral("复制局面"), this, [this] {
        const int row = m_Moves->currentRow();
        if (row >= 0 && row <= m_Game.LastIndex())
            QApplication::clipboard()->setText(QString::fromStdString(m_Game.GetFenAt(row)));
    });
    m_Board->SetPopupMenu(menu);
    setFloating(true);
    hide();
    connect(m_Moves, &QTableWidget::currentCellChanged, this, [this](int row) { ShowEntry(row); });
}

void TPvReplayPanel::ShowLine(const TPvLine& line, const QString& fen)
{
    if (!ReplaySearchLine(fen.toStdString(), line.Moves, m_Game))
        return;
    setWindowTitle(QString::fromStdString(ReplayCaption(line.Depth, ScoreText(line), TimeText(line))));
    m_Moves->setRowCount(0);
    m_Moves->setRowCount(m_Game.LastIndex() + 1);
    for (int i = 0; i <= m_Game.LastIndex(); ++i) {
        const int n = i + 1; // the row number, from 1
        auto* number = new QTableWidgetItem(n % 2 == 0 ? QString::number(n / 2) : QString());
        number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_Moves->setItem(i, 0, number);
        m_Moves->setItem(i, 1,
            new QTableWidgetItem(
                QString::fromStdString(GbkToUtf8(m_Game.m_MoveList[static_cast<size_t>(i)].ChineseText))));
    }
    m_Moves->setCurrentCell(m_Game.LastIndex(), 1);
    ShowEntry(m_Game.LastIndex()); // also when the row was current before
    if (!m_Shown && isFloating())
        move(m_Place);
    m_Shown = true;
    show();
}

void TPvReplayPanel::SetPlace(const QPoint& place)
{
    m_Place = place;
    if (m_Shown)
        move(place);
}

void TPvReplayPanel::SetReverse(bool reverse)
{
    m_Board->SetReverse(reverse);
}

void TPvReplayPanel::ShowEntry(int row)
{
    if (row < 0 || row > m_Game.LastIndex())
        return;
    const THistoryMove& e = m_Game.m_MoveList[static_cast<size_t>(row)];
    m_Board->BoardPieces = e.Pieces;
    m_Board->MoveFrom = e.SrcSq;
    m_Board->MoveTo = e.DstSq;
    m_Board->CurrTurn = e.Side;
    m_Board->update();
}
