#include "ui/Prompt.h"

#include "rules/StringTable.h"

#include <QMessageBox>

void TMessageBoxPrompt::ErrorBox(const QString& text)
{
    QMessageBox::critical(m_Parent, QString::fromUtf8(LoadStr(900)), text);
}

void TMessageBoxPrompt::Information(const QString& title, const QString& text)
{
    QMessageBox::information(m_Parent, title, text);
}

void TMessageBoxPrompt::Error(const QString& title, const QString& text)
{
    QMessageBox::critical(m_Parent, title, text);
}

bool TMessageBoxPrompt::Question(const QString& title, const QString& text)
{
    return QMessageBox::question(m_Parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}
