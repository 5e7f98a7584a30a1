/*
 * Checks the conversion of raw X images to 0xRRGGBB pixels on hand-built buffers, without opening
 * a display. A table of layouts goes through one helper that builds a two-row image, and each case
 * is converted twice, in its own byte order and in the opposite one. Unsupported pixel sizes must
 * be refused without touching the output.
 */
#include <gtest/gtest.h>

#include "connector/x11/X11Image.h"

#include <vector>

namespace {

struct TImageCase {
    const char* Name;
    int BitsPerPixel;
    int ByteOrder;
    unsigned long Red, Green, Blue;
    std::vector<unsigned char> Bytes; // one pixel
    uint32_t Expected;
};

// A two-row image: the pixel, then the pixel's bytes reversed; rows padded to
// eight bytes past the pixels, so a wrong stride shows.
XImage TwoRows(const TImageCase& c, std::vector<unsigned char>& data)
{
    const int bytes = c.BitsPerPixel / 8;
    // Zeroing leaves the image's function pointers null, so Xlib macros such as XGetPixel cannot
    // be used on it and the conversion has to work from the fields and bytes.
    XImage image = {};
    image.width = 1;
    image.height = 2;
    image.format = ZPixmap;
    image.byte_order = c.ByteOrder;
    image.bits_per_pixel = c.BitsPerPixel;
    image.bytes_per_line = bytes + 8;
    data.assign(static_cast<size_t>(image.bytes_per_line) * 2, 0xAA);
    std::copy(c.Bytes.begin(), c.Bytes.end(), data.begin());
    std::copy(c.Bytes.rbegin(), c.Bytes.rend(), data.begin() + image.bytes_per_line);
    // The image only borrows the vector's storage, so the caller must keep the vector alive and
    // unresized while using it.
    image.data = reinterpret_cast<char*>(data.data());
    return image;
}

TEST(X11Image, PixelsOfEveryLayoutBecomeRgb)
{
    // Channels that are not eight bits wide are rescaled. "565 mid" is 0x8410, so red is 16 of 31
    // and becomes 0x84, where a bare shift would give 0x80. "30-bit" is 0x3E0803FF, so red is
    // 0x3E0 and its top eight bits give 0xF8.
    const TImageCase cases[] = {
        {"32 LSB", 32, LSBFirst, 0xFF0000, 0xFF00, 0xFF, {0x56, 0x34, 0x12, 0xFF}, 0x123456},
        {"32 MSB", 32, MSBFirst, 0xFF0000, 0xFF00, 0xFF, {0xFF, 0x12, 0x34, 0x56}, 0x123456},
        {"32 BGR", 32, LSBFirst, 0xFF, 0xFF00, 0xFF0000, {0x12, 0x34, 0x56, 0x00}, 0x123456},
        {"30-bit", 32, LSBFirst, 0x3FF00000, 0xFFC00, 0x3FF, {0xFF, 0x03, 0x08, 0x3E}, 0xF880FF},
        {"24 LSB", 24, LSBFirst, 0xFF0000, 0xFF00, 0xFF, {0x56, 0x34, 0x12}, 0x123456},
        {"24 MSB", 24, MSBFirst, 0xFF0000, 0xFF00, 0xFF, {0x12, 0x34, 0x56}, 0x123456},
        {"565 red", 16, LSBFirst, 0xF800, 0x7E0, 0x1F, {0x00, 0xF8}, 0xFF0000},
        {"565 green", 16, LSBFirst, 0xF800, 0x7E0, 0x1F, {0xE0, 0x07}, 0x00FF00},
        {"565 blue", 16, MSBFirst, 0xF800, 0x7E0, 0x1F, {0x00, 0x1F}, 0x0000FF},
        {"565 mid", 16, LSBFirst, 0xF800, 0x7E0, 0x1F, {0x10, 0x84}, 0x848284},
    };
    for (const TImageCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<unsigned char> data;
        const XImage source = TwoRows(c, data);
        TPixelImage image;
        ASSERT_TRUE(ConvertXImage(source, c.Red, c.Green, c.Blue, image));
        ASSERT_EQ(image.Width, 1);
        ASSERT_EQ(image.Height, 2);
        ASSERT_EQ(image.Pixels.size(), 2u);
        EXPECT_EQ(image.At(0, 0), c.Expected) << std::hex << image.At(0, 0);
        // The same bytes in the other order are the same pixel read the other way round.
        XImage swapped = source;
        swapped.byte_order = c.ByteOrder == LSBFirst ? MSBFirst : LSBFirst;
        // Starts at the reversed row; the height drops to one because no second row follows it.
        swapped.data += source.bytes_per_line;
        swapped.height = 1;
        TPixelImage other;
        ASSERT_TRUE(ConvertXImage(swapped, c.Red, c.Green, c.Blue, other));
        EXPECT_EQ(other.At(0, 0), c.Expected) << std::hex << other.At(0, 0);
    }
}

TEST(X11Image, OtherPixelSizesAreRefusedAndLeaveTheImage)
{
    std::vector<unsigned char> data(64, 0);
    for (int bits : {1, 4, 8, 12, 48}) {
        SCOPED_TRACE(bits);
        XImage source = {};
        source.width = 2;
        source.height = 2;
        source.format = ZPixmap;
        source.byte_order = LSBFirst;
        source.bits_per_pixel = bits;
        source.bytes_per_line = 16;
        source.data = reinterpret_cast<char*>(data.data());
        // A recognisable old picture, so that resizing or clearing it before the refusal would
        // show.
        TPixelImage image {3, 1, {1, 2, 3}};
        EXPECT_FALSE(ConvertXImage(source, 0xFF0000, 0xFF00, 0xFF, image));
        EXPECT_EQ(image.Width, 3);
        EXPECT_EQ(image.Pixels, (std::vector<uint32_t> {1, 2, 3}));
    }
}

} // namespace
