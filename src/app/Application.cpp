#include "app/Application.h"

#include "rules/StringTable.h"
#include "ui/Prompt.h"

#include <exception>

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QString::fromUtf8(LoadStr(900)));
    setApplicationDisplayName(QString::fromUtf8(LoadStr(900)));
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (m_Prompt)
            m_Prompt->ErrorBox(QString::fromUtf8(e.what()));
    } catch (...) {
        if (m_Prompt)
            m_Prompt->ErrorBox(QStringLiteral("Unknown error."));
    }
    return false;
}
