#include "ui/SearchLinePanel.h"

#include "board/ccBoard.h"
#include "rules/Gbk.h"
#include "search/PvReplay.h"
#include "ui/UiText.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>

namespace {

enum { colType, colDepth, colScore, colTime, colVariation, colCount };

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
    (new TVariationFit(m_Table))->Fit();
    m_Table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_Table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { ChooseRow(row); });
    setWidget(m_Table);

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

void TSearchLinePanel::Clear()
{
    m_Table->setRowCount(0);
    m_Rows.clear();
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
    QStringList rows;
    for (int r = 0; r < m_Table->rowCount(); ++r) {
        if (!all && !m_Table->selectionModel()->isRowSelected(r, QModelIndex()) && r != m_Table->currentRow())
            continue;
        QStringList cells;
        for (int c = 0; c < colCount; ++c)
            cells << (m_Table->item(r, c) ? m_Table->item(r, c)->text() : QString());
        rows << cells.join(QLatin1Char('\t'));
    }
    return rows.join(QLatin1Char('\n'));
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
