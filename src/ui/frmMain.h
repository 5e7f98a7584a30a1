#pragma once

#include <QMainWindow>

// The main window. It holds the game and everything the user works with;
// programFolder is the folder of the running program, ending in a separator.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(const QString& programFolder, QWidget* parent = nullptr);

private:
    QString m_ProgramFolder;
};
