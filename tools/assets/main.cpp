// Draws every picture and sound the program ships with.
//
//   kelmira-assets OUTPUT_DIR
//       writes png/{small,medium,large}/..., png/bg/bg1..4.png,
//       wav/{go,eat,check}.wav, mini/1..15.png, mode/mode0..4.png and
//       icons/*.png (the toolbar pictures) below OUTPUT_DIR.
//   kelmira-assets --preview ASSET_DIR PREVIEW_DIR
//       composes boards with the start position from the written files, for
//       looking at them (not part of the shipped data).
//
// Runs headless (offscreen platform). The output depends only on this code
// and the installed CJK fonts; there is no randomness beyond fixed seeds.
#include "AssetArt.h"

#include <QDir>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Raised only after a successful write by SaveImage or SaveWave, so the total that main prints
// leaves out failed files.
int g_Written = 0;

bool SaveImage(const QImage& image, const QString& file)
{
    // A painted QImage can be in one of many pixel layouts, premultiplied alpha among them.
    // Converting first means the PNG writer gets one of just two, and alpha is kept only where the
    // picture has such a channel.
    const QImage out = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                               : image.convertToFormat(QImage::Format_RGB32);
    if (!out.save(file, "PNG")) {
        std::fprintf(stderr, "kelmira-assets: cannot write %s\n", qPrintable(file));
        return false;
    }
    ++g_Written;
    return true;
}

bool SaveWave(const std::vector<int16_t>& samples, const QString& file)
{
    if (!WriteWave(file, samples)) {
        std::fprintf(stderr, "kelmira-assets: cannot write %s\n", qPrintable(file));
        return false;
    }
    ++g_Written;
    return true;
}

bool MakeDir(const QString& path)
{
    // mkpath also creates missing parents and succeeds when the folder already exists, so a second
    // run into the same OUTPUT_DIR works.
    if (QDir().mkpath(path))
        return true;
    std::fprintf(stderr, "kelmira-assets: cannot create the folder %s\n", qPrintable(path));
    return false;
}

// Stops at the first failure, whose message the helper has already printed; files written before
// it stay on disk. Each group makes its folder first, because QImage::save does not create one.
bool WriteAll(const QString& root, const TArtFonts& fonts)
{
    // A letter's position is the kind number handed to DrawPiece, so both must keep the same
    // order. Kind 3 is 'n', which with side 1 gives bn.png.
    const char* kinds = "kabnrcp";
    for (const TSizeSet& set : kSizeSets) {
        const QString dir = root + QStringLiteral("/png/") + QLatin1String(set.Folder) + QLatin1Char('/');
        if (!MakeDir(dir))
            return false;
        const TBoardStyle style = BoardStyleFor(set);
        bool ok = SaveImage(DrawBoard(style, fonts), dir + QStringLiteral("board.png"));
        // Once ok is false, the && skips the drawing as well as the write.
        ok = ok && SaveImage(DrawFileNumbers(style, fonts, false), dir + QStringLiteral("xy1.png"));
        ok = ok && SaveImage(DrawFileNumbers(style, fonts, true), dir + QStringLiteral("xy2.png"));
        ok = ok && SaveImage(DrawMoveMarker(set.Pitch), dir + QStringLiteral("mask.png"));
        ok = ok && SaveImage(DrawLamp(set.Lamp, true), dir + QStringLiteral("on.png"));
        ok = ok && SaveImage(DrawLamp(set.Lamp, false), dir + QStringLiteral("off.png"));
        // Testing ok in both conditions makes one failed piece end both loops, not just the inner
        // one.
        for (int side = 0; side < 2 && ok; ++side)
            for (int kind = 0; kind < 7 && ok; ++kind) {
                const QString name
                    = QStringLiteral("%1%2.png").arg(QLatin1Char(side ? 'b' : 'r')).arg(QLatin1Char(kinds[kind]));
                ok = SaveImage(DrawPiece(set.Pitch, side == 0, kind, fonts, false), dir + name);
            }
        if (!ok)
            return false;
    }

    const QString bg = root + QStringLiteral("/png/bg/");
    if (!MakeDir(bg))
        return false;
    for (int n = 1; n <= 4; ++n)
        if (!SaveImage(DrawBackground(n), bg + QStringLiteral("bg%1.png").arg(n)))
            return false;

    const QString wav = root + QStringLiteral("/wav/");
    if (!MakeDir(wav) || !SaveWave(SynthesizeGo(), wav + QStringLiteral("go.wav"))
        || !SaveWave(SynthesizeEat(), wav + QStringLiteral("eat.wav"))
        || !SaveWave(SynthesizeCheck(), wav + QStringLiteral("check.wav")))
        return false;

    // Mini board: 1..7 red king..pawn, 8..14 black, 15 the board.
    const QString mini = root + QStringLiteral("/mini/");
    if (!MakeDir(mini))
        return false;
    // The code splits into side and kind: code 10 is above 7, so black, and (10 - 1) % 7 = 2 picks
    // the same kind as 'b' in the list above.
    for (int code = 1; code <= 14; ++code)
        if (!SaveImage(
                DrawPiece(18, code <= 7, (code - 1) % 7, fonts, true), mini + QStringLiteral("%1.png").arg(code)))
            return false;
    if (!SaveImage(DrawBoard(MiniBoardStyle(), fonts), mini + QStringLiteral("15.png")))
        return false;
    const QString modes = root + QStringLiteral("/mode/");
    if (!MakeDir(modes))
        return false;
    for (int mode = 0; mode < 5; ++mode)
        if (!SaveImage(DrawModeIcon(mode), modes + QStringLiteral("mode%1.png").arg(mode)))
            return false;
    const QString icons = root + QStringLiteral("/icons/");
    if (!MakeDir(icons))
        return false;
    for (const QString& name : ToolbarIconNames())
        if (!SaveImage(DrawToolbarIcon(name), icons + name + QStringLiteral(".png")))
            return false;
    return true;
}

void Usage()
{
    std::fprintf(stderr,
        "usage: kelmira-assets OUTPUT_DIR\n"
        "       kelmira-assets --preview ASSET_DIR PREVIEW_DIR\n");
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QGuiApplication is constructed, since the constructor loads the platform
    // plugin. A value already set by the user wins; an empty one counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Read from Qt rather than argv, so options that Qt consumes itself, such as -platform, do not
    // upset the counts below.
    const QStringList args = QCoreApplication::arguments();

    if (args.size() == 4 && args[1] == QLatin1String("--preview"))
        return WritePreviews(args[2], args[3]) ? 0 : 1;
    // A leading dash is refused so that a mistyped option does not become an output folder. Exit
    // code 2 means wrong usage, 1 a failed run.
    if (args.size() != 2 || args[1].startsWith(QLatin1Char('-'))) {
        Usage();
        return 2;
    }

    TArtFonts fonts;
    QString error;
    // Fonts are looked up before WriteAll makes any folder, so a failed lookup leaves OUTPUT_DIR
    // untouched.
    if (!FindArtFonts(fonts, error)) {
        std::fprintf(stderr, "kelmira-assets: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("piece font: %s; small piece font: %s; text font: %s\n", qPrintable(fonts.Piece),
        qPrintable(fonts.Compact), qPrintable(fonts.Text));
    if (!WriteAll(args[1], fonts))
        return 1;
    std::printf("%d files written below %s\n", g_Written, qPrintable(QDir(args[1]).absolutePath()));
    return 0;
}
