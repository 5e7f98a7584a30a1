#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class QSoundEffect;

// Picture sets and sizes of the board views.
enum TBoardSize { bsSmall = 0, bsMedium = 1, bsLarge = 2 };

// The pictures and move sounds of the board views, loaded once and handed out
// by number. Slots of a set: 1 marker, 2 board, 3 and 4 coordinate overlays
// (normal, turned), 5 and 6 lamps (lit, unlit), 16 to 47 the pieces by piece
// number (the pieces of one kind share one picture).
class TccResource {
public:
    TccResource();
    ~TccResource();

    // path: the sound folder (program folder + "wav"). Reads go, eat, check.
    // Raises std::runtime_error naming the first file that cannot be read.
    void LoadWaves(const QString& path);
    // path: the picture folder (program folder + "png"). Loads the three sets
    // and the four backgrounds. Raises std::runtime_error naming the first
    // file that cannot be read or decoded; what was loaded before stays.
    void LoadImages(const QString& path);

    // Picture of a set (0..2) and slot (0..47); nullptr for an empty slot.
    const QPixmap* GetImages(int size, int slot) const;
    // Background 0..3; nullptr when not loaded.
    const QPixmap* GetBgImage(int n) const;
    // The sound file as read (0 go, 1 eat, 2 check).
    const QByteArray& Wave(int id) const { return m_Waves.at(static_cast<size_t>(id)); }

    // Starts sound id (0 go, 1 eat, 2 check) and returns at once.
    void PlayWave(int id);

    // The sound of a move: -1 none (sound off), 2 check when the side now to
    // move is in check, else 1 when it captured, else 0.
    static int MoveSound(bool soundOn, bool givesCheck, bool captured);

private:
    const QPixmap* LoadOne(const QString& file);

    std::vector<std::unique_ptr<QPixmap>> m_Owned;
    std::array<std::array<const QPixmap*, 48>, 3> m_Sets {};
    std::array<const QPixmap*, 4> m_Backgrounds {};
    std::array<QByteArray, 3> m_Waves;
    std::array<QString, 3> m_WaveFiles;
    std::array<std::unique_ptr<QSoundEffect>, 3> m_Effects;
};
