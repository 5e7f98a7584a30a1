#include "ui/BookPanel.h"

#include "rules/Gbk.h"

#include <QAction>
#include <QBrush>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTableWidget>

namespace {

struct TColumnInfo {
    const char* Caption;
    int Width;
    int Least; // 0: hidden
    bool Right;
};
const TColumnInfo kColumns[] = {
    {"开局库着法", 81, 81, true},
    {"分数", 65, 60, true},
    {"胜局数", 63, 60, false},
    {"和局数", 65, 60, false},
    {"负局数", 63, 60, false},
    {"标志", 40, 0, false},
    {"Fen", 64, 0, false},
    {"Move", 64, 0, false},
    {"", 64, 0, false},
    {"允许", 50, 50, false},
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

const QString kMarker = QStringLiteral("▶");
const QString kNotLegal = QStringLiteral("此着法在当前局面下不合法，不会被走出；可以删除。");

} // namespace

TBookPanel::TBookPanel(QWidget* parent)
    : QDockWidget(QStringLiteral("开局库信息"), parent)
{
    setObjectName(QStringLiteral("dxdpOpenBook"));
    m_Table = new QTableWidget(0, kColumnCount);
    QStringList captions;
    for (const TColumnInfo& c : kColumns)
        captions << QString::fromUtf8(c.Caption);
    m_Table->setHorizontalHeaderLabels(captions);
    for (int column = 0; column < kColumnCount; ++column) {
        m_Table->setColumnWidth(column, kColumns[column].Width);
        m_Table->setColumnHidden(column, kColumns[column].Least == 0);
    }
    m_Table->horizontalHeader()->setMinimumSectionSize(20);
    m_Table->horizontalHeader()->setStretchLastSection(false);
    // Each shown column keeps its own least width.
    connect(m_Table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        const int least = kColumns[column].Least;
        if (least > 0 && size < least)
            m_Table->setColumnWidth(column, least);
    });
    m_Table->verticalHeader()->setDefaultSectionSize(22);
    m_Table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_Table->verticalHeader()->setMinimumWidth(18);
    m_Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_Table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_Table->setWordWrap(false);
    connect(m_Table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { emit PlayRequested(row); });
    connect(m_Table, &QTableWidget::currentCellChanged, this, &TBookPanel::ShowFocus);

    m_Menu = new QMenu(this);
    m_Edit = m_Menu->addAction(QStringLiteral("编辑(&E)"));
    m_Delete = m_Menu->addAction(QStringLiteral("删除(&D)"));
    connect(m_Edit, &QAction::triggered, this, [this] {
        if (CurrentRow() >= 0)
            emit EditRequested(CurrentRow());
    });
    connect(m_Delete, &QAction::triggered, this, [this] {
        if (CurrentRow() >= 0)
            emit DeleteRequested(CurrentRow());
    });
    m_Table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_Table, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { m_Menu->popup(m_Table->viewport()->mapToGlobal(at)); });
    ShowFocus();
    setWidget(m_Table);
}

int TBookPanel::CurrentRow() const
{
    const int row = m_Table->currentRow();
    return row >= 0 && row < RowCount() ? row : -1;
}

int TBookPanel::SuitedHeight() const
{
    const int rows = 5;
    return m_Table->horizontalHeader()->sizeHint().height() + rows * m_Table->verticalHeader()->defaultSectionSize()
        + 2 * m_Table->frameWidth() + m_Table->horizontalScrollBar()->sizeHint().height() + 24;
}

void TBookPanel::ShowMoves(const TBookMoveEntrys& entries)
{
    m_Table->setUpdatesEnabled(false);
    m_Table->clearContents();
    m_Entries = entries;
    m_Table->setRowCount(RowCount());
    for (int row = 0; row < RowCount(); ++row)
        FillRow(row, m_Entries[static_cast<size_t>(row)]);
    if (RowCount() > 0)
        m_Table->setCurrentCell(0, colMove);
    ShowFocus();
    m_Table->setUpdatesEnabled(true);
}

void TBookPanel::Clear()
{
    ShowMoves({});
}

void TBookPanel::SetRow(int row, const TBookMoveEntry& entry)
{
    if (row < 0 || row >= RowCount())
        return;
    m_Entries[static_cast<size_t>(row)] = entry;
    FillRow(row, entry);
}

void TBookPanel::FillRow(int row, const TBookMoveEntry& e)
{
    const QString cells[kColumnCount] = {
        QString::fromStdString(GbkToUtf8(e.MoveText)),
        QString::number(e.Score),
        QString::number(e.Win),
        QString::number(e.Draw),
        QString::number(e.Lost),
        QString::number(e.Flag),
        QString::fromStdString(e.Key),
        QString::number(e.Move),
        QString::number(e.RealMove),
        e.Enable == 1 ? QStringLiteral("Y") : QStringLiteral("N"),
    };
    for (int column = 0; column < kColumnCount; ++column) {
        QTableWidgetItem* item = m_Table->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            if (kColumns[column].Right)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_Table->setItem(row, column, item);
        }
        item->setText(cells[column]);
        // A row of another position that shares the key: shown greyed, to be deleted, never played.
        item->setForeground(e.Legal ? QBrush() : QBrush(Qt::gray));
        item->setToolTip(e.Legal ? QString() : kNotLegal);
    }
}

void TBookPanel::ShowFocus()
{
    const int focused = CurrentRow();
    QStringList marks;
    for (int row = 0; row < RowCount(); ++row)
        marks << (row == focused ? kMarker : QString());
    m_Table->setVerticalHeaderLabels(marks);
    m_Edit->setEnabled(focused >= 0);
    m_Delete->setEnabled(focused >= 0);
}
