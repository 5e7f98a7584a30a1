// Pictures of "引擎参数" for review, each built from the options a real engine
// announces in its handshake:
//   kelmira_engine_options_picture FOLDER [FAIRY_STOCKFISH]
// writes FOLDER/options-vantor.png and FOLDER/options-fairy-stockfish.png.
#include "ui/EngineOptionsDialog.h"

#include <QApplication>
#include <QDir>
#include <QProcess>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct THandshake {
    QString Name;
    std::vector<std::string> Lines;
};

// Sends "uci" and reads up to "uciok"; empty when the program does not start or answer.
THandshake Handshake(const QString& program)
{
    THandshake h {QFileInfo(program).fileName(), {}};
    QProcess process;
    process.start(program, {});
    if (!process.waitForStarted(5000))
        return h;
    process.write("uci\n");
    bool done = false;
    while (!done && process.waitForReadyRead(5000))
        while (process.canReadLine()) {
            const std::string line = QString::fromUtf8(process.readLine()).trimmed().toStdString();
            if (line == "uciok") {
                done = true;
                break;
            }
            if (line.rfind("id name ", 0) == 0)
                h.Name = QString::fromStdString(line.substr(8));
            h.Lines.push_back(line);
        }
    process.write("quit\n");
    process.closeWriteChannel();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (!done)
        h.Lines.clear();
    return h;
}

bool Picture(const QString& program, const QString& file)
{
    const THandshake h = Handshake(program);
    const std::vector<TEngineOptionSpec> specs = ReadOptionSpecs(h.Lines);
    if (specs.empty()) {
        std::fprintf(stderr, "%s: no options read\n", qPrintable(program));
        return false;
    }
    TEngineOptionsDialog dialog(h.Name, specs, {});
    dialog.show();
    QApplication::processEvents();
    const bool saved = dialog.grab().save(file);
    std::printf("%s: %zu options, %dx%d -> %s\n", qPrintable(h.Name), specs.size(), dialog.width(), dialog.height(),
        qPrintable(file));
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FOLDER [FAIRY_STOCKFISH]\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path()))
        return 1;
    const QString fairy = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/usr/games/fairy-stockfish");
    bool ok = Picture(QStringLiteral(VANTOR_PROGRAM), folder.filePath(QStringLiteral("options-vantor.png")));
    ok = Picture(fairy, folder.filePath(QStringLiteral("options-fairy-stockfish.png"))) && ok;
    return ok ? 0 : 1;
}
