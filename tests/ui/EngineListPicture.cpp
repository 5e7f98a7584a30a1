// Pictures of "引擎管理" with three engines (the settings file's vantor,
// Fairy-Stockfish and a UCCI engine), and of its "编辑引擎" dialog, for review:
//   kelmira_engine_list_picture FOLDER
// writes FOLDER/engine-list.png and FOLDER/engine-entry.png.
#include "ui/EngineListDialog.h"
#include "ui/Prompt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// Message text goes to stderr and the call returns at once, so no modal box waits for a user
// during the run. Questions are answered no without being printed.
class TPrintingPrompt : public IPrompt {
public:
    void ErrorBox(const QString& text) override { std::fprintf(stderr, "error box: %s\n", qPrintable(text)); }
    void Information(const QString&, const QString& text) override { ErrorBox(text); }
    void Error(const QString&, const QString& text) override { ErrorBox(text); }
    bool Question(const QString&, const QString&) override { return false; }
};

bool Save(QWidget& widget, const QString& file)
{
    // The file type follows from the .png suffix. The folder is not created, so a missing one
    // makes save return false.
    const bool saved = widget.grab().save(file);
    std::printf(
        "%s %s (%dx%d)\n", saved ? "wrote" : "could not write", qPrintable(file), widget.width(), widget.height());
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    TEngineList list;
    list.Entries = {
        {"vantor", "vantor", "vantor", {{"Hash", "64"}}, true},
        {"Fairy-Stockfish", "/usr/games/fairy-stockfish", "uci", {{"UCI_Variant", "xiangqi"}}, false},
        {"ElephantEye 3.3", "/opt/xiangqi/eleeye/ELEEYE", "ucci", {}, false},
    };
    list.PlayEngine = "Fairy-Stockfish";
    list.AnalysisEngine = "vantor";
    TPrintingPrompt prompt;
    TEngineListDialog dialog(list, QCoreApplication::applicationDirPath() + "/", prompt);
    dialog.SetCurrent(1);
    dialog.show();

    bool ok = true;
    // Declared after dialog, so it is destroyed first. The entry dialog is a child of dialog, and
    // the other order would delete it twice.
    std::unique_ptr<TEngineEntryDialog> entry;
    // Nothing fires until app.exec runs; the 200 ms let the window be laid out before it is
    // grabbed. The captured references stay valid because main's locals outlive the event loop.
    QTimer::singleShot(200, &dialog, [&] {
        // Save stands left of && so that it runs whatever ok holds.
        ok = Save(dialog, folder.filePath("engine-list.png")) && ok;
        entry = std::make_unique<TEngineEntryDialog>("编辑引擎", list.Entries[2], list, prompt, nullptr, &dialog);
        entry->show();
        QTimer::singleShot(200, entry.get(), [&] {
            ok = Save(*entry, folder.filePath("engine-entry.png")) && ok;
            // This status becomes the return value of exec: 0 when both pictures were written, 1
            // otherwise.
            app.exit(ok ? 0 : 1);
        });
    });
    return app.exec();
}
