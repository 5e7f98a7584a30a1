#pragma once

#include "book/BookMaker.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <thread>

class IPrompt;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "制作开局库": the settings of a making run, and the run itself on a worker
// thread, so that the window stays responsive while thousands of game files
// are read. Its log lines and progress come back to the window as queued
// calls. The folder of games starts where the user keeps games (see
// StartFolder), never in the program folder with its game journal. One
// successful run per opening of the dialog: after a run that made a book, or
// broke off, "开始制作" stays disabled; a run that found no game says so and
// leaves it enabled. A close asked for during a run takes effect when
// the run has ended and its final message has been shown; the worker never
// outlives the dialog.
class TfrmMakeBook : public QDialog {
    Q_OBJECT
public:
    // prompt (not owned, outlives the dialog) shows the final message and the errors.
    explicit TfrmMakeBook(IPrompt* prompt, QWidget* parent = nullptr);
    ~TfrmMakeBook() override;
    TfrmMakeBook(const TfrmMakeBook&) = delete;
    TfrmMakeBook& operator=(const TfrmMakeBook&) = delete;

    // The folder the dialog starts in: the one the prompt's file dialogs start
    // in (a TMessageBoxPrompt's start folder), unless that is the program
    // folder, which holds the game journal and no games of the user's; else
    // the user's documents folder, else the home folder.
    static QString StartFolder(const IPrompt* prompt, const QString& programFolder);

    // "选择": asks for the folder of game files, starting at the shown one.
    void btnSelectDirClick();
    // "开始制作": starts a run with the settings shown, and returns at once.
    void btnMakeBookClick();
    // The settings as the controls show them.
    TBookMakeSettings Settings() const;
    // From the start of a run until its final message has been answered.
    bool Running() const { return m_Running; }

    // Asks for a folder (title, start folder); empty when cancelled. The
    // folder chooser unless replaced.
    std::function<QString(const QString& title, const QString& start)> ChooseFolder;

    QLineEdit* edtQipuDir;
    QPushButton* btnSelectDir;
    QCheckBox* cbIncludeSubDir;
    QLineEdit* edtBookFileName;
    QRadioButton* rbExcludeNoResultGame;
    QRadioButton* rbNoResultGameIsDraw;
    QSpinBox* edtMaxPly;
    QSpinBox* edtMinMoveCount;
    QSpinBox *edtMinGame1, *edtMinWin1, *edtMinScore1; // plies 1 and 2
    QSpinBox *edtMinGame2, *edtMinWin2, *edtMinScore2; // plies 3 to 10
    QSpinBox *edtMinGame3, *edtMinWin3, *edtMinScore3; // plies 11 and later
    QProgressBar* cxpbInfo;
    QPlainTextEdit* memLog;
    QPushButton* btnMakeBook;
    QPushButton* btnQuit;

signals:
    // A run has ended and its final message (if any) has been answered.
    void RunFinished(int outcome);

public slots:
    // "退出", Esc and the window's close button: deferred while a run goes on.
    void reject() override;

private:
    // Run on the window's thread, in the order the worker asked for them.
    void ShowLogLine(const QString& line);
    void ShowProgress(int done, int total);
    void RunEnded(TBookMaker::TOutcome outcome, const QString& error);

    IPrompt* m_Prompt;
    std::thread m_Worker;
    bool m_Running = false;
    bool m_CloseAsked = false;
};
