#include "ui/BookDesk.h"

#include "control/GameController.h"
#include "rules/Gbk.h"
#include "ui/BookPanel.h"
#include "ui/Prompt.h"
#include "ui/UiText.h"

#include <QAction>

TBookDesk::TBookDesk(TGameController& controller, TBookPanel& panel, QAction& caption, IPrompt& prompt, QObject* parent)
    : QObject(parent)
    , m_Controller(controller)
    , m_Panel(panel)
    , m_Prompt(prompt)
{
    connect(&controller, &TGameController::BookMovesChanged, this,
        [this, &caption](const TBookMoveEntrys& rows, const QString& book) {
            m_Panel.ShowMoves(rows);
            caption.setText(book);
        });
    connect(&controller, &TGameController::BookMovesCleared, &panel, &TBookPanel::Clear);
    connect(&controller, &TGameController::BookMoveProposed, this, &TBookDesk::AddProposed);
    connect(&panel, &TBookPanel::PlayRequested, this, [this](int row) {
        if (row >= 0 && row < m_Panel.RowCount())
            m_Controller.PlayBookMove(m_Panel.Entry(row));
    });
    connect(&panel, &TBookPanel::EditRequested, this, &TBookDesk::EditRow);
    connect(&panel, &TBookPanel::DeleteRequested, this, &TBookDesk::DeleteRow);
}

void TBookDesk::EditRow(int row)
{
    if (row < 0 || row >= m_Panel.RowCount())
        return;
    TBookMoveEntry entry = m_Panel.Entry(row);
    if (m_Prompt.EditBookMove(entry, false))
        m_Controller.UpdateBookMove(entry);
}

void TBookDesk::DeleteRow(int row)
{
    if (row < 0 || row >= m_Panel.RowCount())
        return;
    const TBookMoveEntry entry = m_Panel.Entry(row);
    const QString question
        = UiText(txtDeleteBookMove).replace(QStringLiteral("%s"), QString::fromStdString(GbkToUtf8(entry.MoveText)));
    if (m_Prompt.Question(UiText(txtHint), question))
        m_Controller.DeleteBookMove(entry);
}

void TBookDesk::AddProposed(TBookMoveEntry entry)
{
    if (m_Prompt.EditBookMove(entry, true))
        m_Controller.AddBookMove(entry);
}
