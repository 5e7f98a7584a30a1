#include "ui/frmMain.h"

#include "rules/StringTable.h"

TfrmMain::TfrmMain(const QString& programFolder, QWidget* parent)
    : QMainWindow(parent), m_ProgramFolder(programFolder)
{
    setWindowTitle(QString::fromUtf8(LoadStr(900)));
    resize(800, 600);
}
