#include "ui/Prompt.h"

#include "rules/StringTable.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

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

namespace {

// "text|pattern|text|pattern" as a Qt filter: "text;;text" (the patterns are in the texts).
QString QtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList names;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        names << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                     QLatin1Char(')');
    return names.join(QStringLiteral(";;"));
}

} // namespace

QString TMessageBoxPrompt::OpenFileName(const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileName(m_Parent, title, QString(), QtFilter(filter));
}

QString TMessageBoxPrompt::SaveFileName(const QString& title, const QString& filter)
{
    QString name = QFileDialog::getSaveFileName(m_Parent, title, QString(), QtFilter(filter));
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".pgn");
    return name;
}
