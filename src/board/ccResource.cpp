/*
 * Loads the sounds and pictures once and hands them out by number. Pictures are owned in one list,
 * while the tables by size and slot hold plain pointers into it, so several slots can share a
 * picture. The load methods throw on the first file that fails and keep what was stored before it;
 * the getters answer an out-of-range number with null, and PlayWave ignores one.
 */
#include "board/ccResource.h"

#include <QFile>
#include <QSoundEffect>
#include <QUrl>

#include <stdexcept>

namespace {

constexpr const char* kSizeFolders[3] = {"/small/", "/medium/", "/large/"};
// The position is the sound id that MoveSound returns, so the order must match it.
constexpr const char* kWaveNames[3] = {"go.wav", "eat.wav", "check.wav"};

// File of each slot that has one, and the slots it fills.
struct TSlotFile {
    const char* Name;
    int First;
    int Last;
};
// Slots 16 to 47 are piece numbers, and equal pieces share one file: rp.png fills 27 to 31. Last
// is inclusive. Slots 0 and 7 to 15 have no file.
constexpr TSlotFile kSlotFiles[] = {
    {"mask.png", 1, 1},
    {"board.png", 2, 2},
    {"xy1.png", 3, 3},
    {"xy2.png", 4, 4},
    {"on.png", 5, 5},
    {"off.png", 6, 6},
    {"rk.png", 16, 16},
    {"ra.png", 17, 18},
    {"rb.png", 19, 20},
    {"rn.png", 21, 22},
    {"rr.png", 23, 24},
    {"rc.png", 25, 26},
    {"rp.png", 27, 31},
    {"bk.png", 32, 32},
    {"ba.png", 33, 34},
    {"bb.png", 35, 36},
    {"bn.png", 37, 38},
    {"br.png", 39, 40},
    {"bc.png", 41, 42},
    {"bp.png", 43, 47},
};

} // namespace

TccResource::TccResource() = default;
TccResource::~TccResource() = default;

void TccResource::LoadWaves(const QString& path)
{
    for (int id = 0; id < 3; ++id) {
        const QString file = path + QLatin1Char('/') + QLatin1String(kWaveNames[id]);
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("Cannot read the sound file " + file.toStdString() + ".");
        m_Waves[static_cast<size_t>(id)] = f.readAll();
        m_WaveFiles[static_cast<size_t>(id)] = file;
        // Loaded once here; playing later needs no disk access.
        auto effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl::fromLocalFile(file));
        m_Effects[static_cast<size_t>(id)] = std::move(effect);
    }
}

const QPixmap* TccResource::LoadOne(const QString& file)
{
    auto pixmap = std::make_unique<QPixmap>();
    // Loading comes before the push, so a failed picture never enters the list.
    if (!pixmap->load(file, "PNG"))
        throw std::runtime_error("Cannot load the picture " + file.toStdString() + ".");
    // The pixmap sits on the heap, so the pointer handed out stays valid when the list grows.
    m_Owned.push_back(std::move(pixmap));
    return m_Owned.back().get();
}

void TccResource::LoadImages(const QString& path)
{
    for (int set = 0; set < 3; ++set)
        for (const TSlotFile& s : kSlotFiles) {
            const QPixmap* image = LoadOne(path + QLatin1String(kSizeFolders[set]) + QLatin1String(s.Name));
            for (int slot = s.First; slot <= s.Last; ++slot)
                m_Sets[static_cast<size_t>(set)][static_cast<size_t>(slot)] = image;
        }
    // Numbers start at 0 here but at 1 in the file names: background 0 is bg1.png.
    for (int n = 0; n < 4; ++n)
        m_Backgrounds[static_cast<size_t>(n)] = LoadOne(QStringLiteral("%1/bg/bg%2.png").arg(path).arg(n + 1));
}

const QPixmap* TccResource::GetImages(int size, int slot) const
{
    if (size < 0 || size > 2 || slot < 0 || slot > 47)
        return nullptr;
    return m_Sets[static_cast<size_t>(size)][static_cast<size_t>(slot)];
}

const QPixmap* TccResource::GetBgImage(int n) const
{
    return n >= 0 && n < 4 ? m_Backgrounds[static_cast<size_t>(n)] : nullptr;
}

void TccResource::PlayWave(int id)
{
    // Covers the -1 that MoveSound gives for silence, and a sound whose loading failed.
    if (id < 0 || id > 2 || !m_Effects[static_cast<size_t>(id)])
        return;
    m_Effects[static_cast<size_t>(id)]->play(); // returns at once: the interface never waits for a sound
}

int TccResource::MoveSound(bool soundOn, bool givesCheck, bool captured)
{
    if (!soundOn)
        return -1;
    // Check outranks capture: a capture that also gives check plays sound 2, not 1.
    return givesCheck ? 2 : captured ? 1 : 0;
}
