/*
 * Checks that TccResource loads pictures and sounds from disk and hands them out by number.
 * TTestPictures writes a fresh folder of flat-coloured pictures and tiny sound files for each
 * test, so a test may delete or spoil one without touching the next. Loading comes before the
 * getters, and a failed load is expected to surface as a std::runtime_error.
 */
#include "TestPictures.h"

#include "board/ccResource.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

TEST(Resource, SlotsOfAKindShareOnePicture)
{
    TTestPictures pictures;
    TccResource r;
    r.LoadImages(pictures.Png());
    for (int size = 0; size < 3; ++size) {
        // Pointers are compared, not pixels. Slots 17 and 18 are the two ra pieces and 27 to 31
        // the five rp ones, while 16 is rk and 32 is bk.
        EXPECT_EQ(r.GetImages(size, 17), r.GetImages(size, 18));
        for (int slot = 28; slot <= 31; ++slot)
            EXPECT_EQ(r.GetImages(size, 27), r.GetImages(size, slot));
        EXPECT_NE(r.GetImages(size, 16), r.GetImages(size, 32));
        EXPECT_EQ(r.GetImages(size, 0), nullptr);
        EXPECT_EQ(r.GetImages(size, 7), nullptr);
        EXPECT_EQ(r.GetImages(size, 15), nullptr);
    }
    EXPECT_EQ(r.GetImages(0, 2)->size(), QSize(292, 318));
    EXPECT_EQ(r.GetImages(2, 2)->size(), QSize(572, 626));
    EXPECT_EQ(r.GetImages(1, 21)->size(), QSize(40, 40));
    EXPECT_NE(r.GetImages(0, 21), r.GetImages(1, 21)) << "each size has its own set";
}

TEST(Resource, BackgroundsAreNumberedFromZero)
{
    TTestPictures pictures;
    TccResource r;
    r.LoadImages(pictures.Png());
    // Pixel (5, 5) is probed because (0, 0) is painted white in these pictures. Index 0 is the
    // file bg1.png.
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(r.GetBgImage(n)->toImage().pixelColor(5, 5), TTestPictures::BgColor(n)) << "bg" << n + 1;
    EXPECT_EQ(r.GetBgImage(4), nullptr);
}

TEST(Resource, AMissingPictureIsNamedAndEarlierOnesStay)
{
    TTestPictures pictures;
    QFile::remove(pictures.Png() + "/medium/rn.png");
    TccResource r;
    try {
        r.LoadImages(pictures.Png());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/medium/rn.png"), std::string::npos) << e.what();
    }
    // The small set loads before the medium one, and within a set rk (slot 16) comes before rn
    // (slot 21), so the medium set is left half filled.
    EXPECT_NE(r.GetImages(0, 21), nullptr) << "the small set was loaded before";
    EXPECT_NE(r.GetImages(1, 16), nullptr);
    EXPECT_EQ(r.GetImages(1, 21), nullptr);
}

TEST(Resource, ABrokenPictureIsNamed)
{
    TTestPictures pictures;
    QFile f(pictures.Png() + "/large/board.png");
    f.open(QIODevice::WriteOnly);
    f.write("not a png");
    f.close();
    TccResource r;
    EXPECT_THROW(r.LoadImages(pictures.Png()), std::runtime_error);
}

TEST(Resource, SoundsAreReadWhole)
{
    TTestPictures pictures;
    TccResource r;
    r.LoadWaves(pictures.Wav());
    EXPECT_EQ(r.Wave(0), "RIFF-go");
    EXPECT_EQ(r.Wave(1), "RIFF-eat");
    EXPECT_EQ(r.Wave(2), "RIFF-check");
    r.PlayWave(1); // returns at once, also where no sound can be played
    QFile::remove(pictures.Wav() + "/eat.wav");
    TccResource missing;
    try {
        missing.LoadWaves(pictures.Wav());
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("eat.wav"), std::string::npos);
    }
}

TEST(Resource, WhichSoundAMoveMakes)
{
    // The result is an index for Wave: 0 go, 1 eat, 2 check. It is -1 when the first flag is
    // false, even with the other two set.
    EXPECT_EQ(TccResource::MoveSound(true, false, false), 0);
    EXPECT_EQ(TccResource::MoveSound(true, false, true), 1);
    EXPECT_EQ(TccResource::MoveSound(true, true, true), 2) << "check comes before capture";
    EXPECT_EQ(TccResource::MoveSound(true, true, false), 2);
    EXPECT_EQ(TccResource::MoveSound(false, true, true), -1);
}

} // namespace
