#include "ui/SearchLinePanel.h"

#include "board/ccBoard.h"
#include "rules/Gbk.h"
#include "rules/StringTable.h"
#include "search/PvReplay.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QTableWidget>

namespace {

QString Str(int id)
{
    return QString::fromUtf8(LoadStr(id));
}

enum { colType, colDepth, colScore, colTime, colVariation, colCount };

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
    m_Table->horizontalHeader()->setSectionResizeMode(colVariation, QHeaderView::Stretch);
    m_Table->setColumnWidth(colType, 40);
    m_Table->setColumnWidth(colDepth, 40);
    m_Table->setColumnWidth(colScore, 60);
    m_Table->setColumnWidth(colTime, 60);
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

void TSearchLinePanel::AddLine(int type, const TPvLine& line, const QString& fen)
{
    m_Rows.insert(m_Rows.begin(), TRow {line, fen});
    m_Table->insertRow(0);
    const QString cells[colCount] = {Str(6038 + qBound(0, type, 4)), QString::number(line.Depth == 64 ? 0 : line.Depth),
        QString::fromStdString(line.Score), QString::fromStdString(line.Time),
        QString::fromStdString(GbkToUtf8(line.Variation))};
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
    : QDockWidget(Str(921), parent)
{
    setObjectName(QStringLiteral("dxdpPvReplay"));
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_Board = new TccBoard;
    m_Board->SetBoardSize(bsSmall);
    m_Board->SetChessResource(resource);
    m_Moves = new QListWidget;
    m_Moves->setFixedWidth(133);
    // Fixed pitch, so that the moves stand in one column after their numbers.
    QFont mono(QStringLiteral("Noto Sans Mono CJK SC"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    m_Moves->setFont(mono);
    layout->addWidget(m_Board);
    layout->addWidget(m_Moves);
    setWidget(content);
    setFloating(true);
    hide();
    connect(m_Moves, &QListWidget::currentRowChanged, this, &TPvReplayPanel::ShowEntry);
}

void TPvReplayPanel::ShowLine(const TPvLine& line, const QString& fen)
{
    if (!ReplaySearchLine(fen.toStdString(), line.Moves, m_Game))
        return;
    setWindowTitle(QString::fromStdString(ReplayCaption(line.Depth, line.Score, line.Time)));
    m_Moves->clear();
    for (const std::string& text : ReplayListTexts(m_Game))
        m_Moves->addItem(QString::fromStdString(GbkToUtf8(text)));
    m_Moves->setCurrentRow(m_Game.LastIndex());
    ShowEntry(m_Game.LastIndex()); // also when the row was current before
    show();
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
