#include "ui/RecordPanel.h"

#include "records/PgnWriter.h"
#include "rules/Gbk.h"
#include "rules/ccPosition.h"
#include "ui/UiText.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

TRecordPanel::TRecordPanel(QWidget* parent)
    : QDockWidget(QStringLiteral("棋谱信息"), parent)
{
    setObjectName(QStringLiteral("dxdpMoveList"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);

    // Rows 红方, 黑方, 结果 (texts 6050 to 6052).
    m_QipuGrid = new QTableWidget(3, 2);
    m_QipuGrid->setHorizontalHeaderLabels({QStringLiteral("条目"), QStringLiteral("信息")});
    m_QipuGrid->verticalHeader()->hide();
    m_QipuGrid->horizontalHeader()->setStretchLastSection(true);
    m_QipuGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_QipuGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_QipuGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int r = 0; r < 3; ++r) {
        m_QipuGrid->setItem(r, 0, new QTableWidgetItem(UiText(6050 + r)));
        m_QipuGrid->setItem(r, 1, new QTableWidgetItem);
    }
    // Exactly the header and the three rows, inside the frame.
    m_QipuGrid->setFixedHeight(m_QipuGrid->horizontalHeader()->sizeHint().height() + 3 * m_QipuGrid->rowHeight(0)
        + 2 * m_QipuGrid->frameWidth());
    connect(m_QipuGrid, &QTableWidget::cellDoubleClicked, this, &TRecordPanel::EditRequested);

    m_MoveList = new QTextEdit;
    m_MoveList->setReadOnly(true);
    m_MoveList->setLineWrapMode(QTextEdit::NoWrap);
    QFont mono(QStringLiteral("Noto Sans Mono CJK SC"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    m_MoveList->setFont(mono);

    layout->addWidget(m_QipuGrid);
    layout->addWidget(m_MoveList);
    setWidget(content);
}

void TRecordPanel::ShowGame(const TccPosition& game)
{
    const std::string* values[3] = {&game.Red, &game.Black, &game.Result};
    for (int r = 0; r < 3; ++r)
        m_QipuGrid->item(r, 1)->setText(QString::fromStdString(GbkToUtf8(*values[r])));
    // The list is set only when it changed, so a reader's scroll position survives other updates.
    const QString text = QString::fromStdString(GbkToUtf8(MoveListText(game)));
    if (m_MoveList->toPlainText() != text) {
        m_MoveList->setPlainText(text);
        m_MoveList->moveCursor(QTextCursor::End);
    }
}

int TRecordPanel::SuitedWidth() const
{
    // Every move is four characters of a fixed-pitch font: any two rounds are as wide.
    TccPosition rounds;
    for (const char* m : {"h2e2", "h9g7", "h0g2", "i9h9"})
        rounds.AppendMove(TccPosition::IccsToMove(m));
    const QString line = QString::fromStdString(GbkToUtf8(MoveListText(rounds))).section(QLatin1Char('\n'), 0, 0);
    const int text = m_MoveList->fontMetrics().horizontalAdvance(line);
    const int margins = 2 * static_cast<int>(m_MoveList->document()->documentMargin()) + 2 * m_MoveList->frameWidth();
    return text + margins + m_MoveList->verticalScrollBar()->sizeHint().width() + 8;
}
