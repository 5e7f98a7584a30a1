// A picture of "制作开局库" after a real run, for review:
//   kelmira_makebook_picture GAME_FOLDER BOOK_FILE PICTURE.png
// The dialog is shown at its natural size, runs on the folder with its
// default settings, and is pictured when its final message comes (the
// message itself is answered at once); the log is also printed.
#include "ui/MakeBookDialog.h"
#include "ui/Prompt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

class TPicturingPrompt : public IPrompt {
public:
    void ErrorBox(const QString& text) override { std::fprintf(stderr, "error box: %s\n", qPrintable(text)); }
    void Information(const QString&, const QString& text) override { ErrorBox(text); }
    void Error(const QString&, const QString& text) override { ErrorBox(text); }
    void Message(const QString& title, const QString& text) override
    {
        std::printf("%s: %s\n", qPrintable(title), qPrintable(text));
        Saved = Dialog->grab().save(Picture);
    }
    bool Question(const QString&, const QString&) override { return false; }

    TfrmMakeBook* Dialog = nullptr;
    QString Picture;
    bool Saved = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s GAME_FOLDER BOOK_FILE PICTURE.png\n", argv[0]);
        return 2;
    }
    TPicturingPrompt prompt;
    TfrmMakeBook dialog(&prompt);
    prompt.Dialog = &dialog;
    prompt.Picture = QString::fromLocal8Bit(argv[3]);
    dialog.ChooseFolder = [&](const QString&, const QString&) { return QString::fromLocal8Bit(argv[1]); };
    dialog.btnSelectDirClick();
    dialog.edtBookFileName->setText(QString::fromLocal8Bit(argv[2]));
    // How often a timer of the window's thread fired during the run: a
    // window that stays responsive hears it about every 100 ms.
    QTimer ticker;
    int ticks = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    QElapsedTimer clock;
    QObject::connect(&dialog, &TfrmMakeBook::RunFinished, &app, [&] {
        std::printf("%s\n", qPrintable(dialog.memLog->toPlainText()));
        std::printf("timer ticks during the run: %d in %lld ms\n", ticks, static_cast<long long>(clock.elapsed()));
        app.exit(prompt.Saved ? 0 : 1);
    });
    dialog.show();
    QTimer::singleShot(0, &dialog, [&] {
        clock.start();
        ticker.start(100);
        dialog.btnMakeBook->click();
    });
    return app.exec();
}
