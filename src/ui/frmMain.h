#pragma once

#include <QMainWindow>

class TccBackGround;
class TccBoard;
class TccResource;

// The main window. It holds the game and everything the user works with;
// programFolder is the folder of the running program, ending in a separator;
// resource holds the pictures (owned by the caller, may have failed to load).
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    TfrmMain(const QString& programFolder, TccResource* resource, QWidget* parent = nullptr);

    TccBoard* ccBoard() const { return m_Board; }

private:
    QString m_ProgramFolder;
    TccBackGround* m_BackGround;
    TccBoard* m_Board;
};
