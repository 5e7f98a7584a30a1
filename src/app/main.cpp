// The program entry: one copy per program folder, then the main window.
#include "app/Application.h"
#include "app/OneInstance.h"
#include "board/ccResource.h"
#include "connector/ConnConfig.h"
#include "connector/QtTimers.h"
#include "connector/x11/X11Screen.h"
#include "db/Sqlite.h"
#include "settings/ProgramFiles.h"
#include "settings/SettingsFile.h"
#include "settings/WindowStateStore.h"
#include "ui/Prompt.h"
#include "ui/frmMain.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>

namespace {

// The running program file, without asking the toolkit (which is not up yet).
QString ProgramFile(const char* argv0)
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        exe = std::filesystem::absolute(argv0, ec);
    return QString::fromStdString(exe.string());
}

} // namespace

int main(int argc, char** argv)
{
    const QString programFile = ProgramFile(argv[0]);
    TOneInstance oneInstance(InstanceLockName(programFile));
    if (!oneInstance.Acquire())
        return 0; // another copy runs from this folder: leave without a trace

    std::srand(static_cast<unsigned>(std::time(nullptr)));
    try {
        TApplication app(argc, argv);
        TMessageBoxPrompt prompt;
        app.SetPrompt(&prompt);
        const QString programFolder = QFileInfo(programFile).absolutePath() + QDir::separator();
        // Pictures and sounds: a file that cannot be read is named in the error
        // box and the program goes on with what it has.
        TccResource resource;
        try {
            resource.LoadWaves(programFolder + "wav");
            resource.LoadImages(programFolder + "png");
        } catch (const std::exception& e) {
            prompt.ErrorBox(QString::fromStdString(e.what()));
        }
        // What outlives a run, first; it lives until the very end (the
        // settings file writes back the two settings the run may have changed).
        const TProgramFiles files {programFolder.toStdString()};
        TSettingsFile settings(files.SettingsFile());
        TWindowStateStore store(files.WindowStateFile());
        TWindowState state;
        std::unique_ptr<TSqliteDatabase> schemes;
        try {
            settings.Read();
            state = store.Open();
            schemes = OpenSchemeDatabase(files.SchemeFile().string());
            MakeLogFolder(files.LogFolder());
            // The last step: a start cut short above writes nothing back.
            settings.EnableWriteBack();
        } catch (const std::exception& e) {
            prompt.ErrorBox(QString::fromStdString(e.what()));
        }
        state.Link.Arena = settings.YtAuto;
        state.BookAuto = settings.BookAuto;
        // The link with another program on this display (outliving the window
        // that uses it); its errors go to the error box.
        TX11Screen screen;
        TQtTimerService linkTimers;
        linkTimers.OnError = [&prompt](const std::exception& e) { prompt.ErrorBox(QString::fromUtf8(e.what())); };
        TfrmMain frmMain(programFolder, &resource, settings.Engine, &prompt);
        prompt.SetParent(&frmMain);
        prompt.SetStartFolder(programFolder);
        frmMain.SetUpLink(screen, linkTimers, schemes.get());
        frmMain.ApplyState(state);
        // The window's state when it closes: the two settings for the
        // write-back, the rest into the store.
        QObject::connect(&frmMain, &TfrmMain::StateToStore, &app, [&](const TWindowState& closing) {
            settings.YtAuto = closing.Link.Arena;
            settings.BookAuto = closing.BookAuto;
            try {
                store.Save(closing);
            } catch (const std::exception& e) {
                prompt.ErrorBox(QString::fromUtf8(e.what()));
            }
        });
        // "加载引擎失败!" has been shown: the program ends. Queued, so that a
        // start that fails at once still ends the event loop.
        QObject::connect(
            &frmMain, &TfrmMain::EngineStartFinished, &app,
            [](bool ok) {
                if (!ok)
                    QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
        // The window with the new game at once, then the first game; the
        // engine starts behind them.
        frmMain.show();
        QStringList arguments = app.arguments();
        arguments.removeFirst();
        frmMain.ShowFirstGame(arguments);
        frmMain.StartEngine();
        app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "%s\n", "退出时候位置错误！");
    }
    return 0;
}
