#include "ui/frmMain.h"

#include "board/ccBoard.h"
#include "rules/StringTable.h"

TfrmMain::TfrmMain(const QString& programFolder, TccResource* resource, QWidget* parent)
    : QMainWindow(parent), m_ProgramFolder(programFolder)
{
    setWindowTitle(QString::fromUtf8(LoadStr(900)));
    // The board panel: the tiled background with the board view at its top-left corner.
    m_BackGround = new TccBackGround(this);
    m_BackGround->SetChessResource(resource);
    m_Board = new TccBoard(m_BackGround);
    m_Board->SetChessResource(resource);
    m_Board->move(0, 0);
    setCentralWidget(m_BackGround);
    resize(m_Board->width() + 200, m_Board->height() + 40);
}
