/*
 * Checks the image's format first, then sizes the output and builds one channel description per
 * mask. Each row is then either copied with a mask or assembled byte by byte, with every channel
 * scaled to 8 bits.
 */
#include "connector/x11/X11Image.h"

#include <bit>
#include <cstring>

namespace {

// One colour channel of a pixel, as its mask places it.
struct TChannel {
    unsigned long Mask = 0;
    // Zero for an empty mask, where counting trailing zeros would give the full width of the type,
    // an undefined shift.
    int Shift = 0;
    int Bits = 0;

    explicit TChannel(unsigned long mask)
        : Mask(mask)
        , Shift(mask ? std::countr_zero(mask) : 0)
        , Bits(std::popcount(mask))
    {
    }
    // The channel's value on the 0..255 scale.
    uint32_t Value(unsigned long pixel) const
    {
        const unsigned long value = (pixel & Mask) >> Shift;
        // Wide channels keep their top 8 bits: 1023 of 10 bits becomes 255.
        if (Bits >= 8)
            return static_cast<uint32_t>(value >> (Bits - 8));
        // An empty mask would make top 0 and the division below fail.
        if (Bits == 0)
            return 0;
        const unsigned long top = (1ul << Bits) - 1;
        // Adding half of top rounds to nearest: 16 of 5 bits gives 4095 / 31 = 132, and 31 gives
        // 255.
        return static_cast<uint32_t>((value * 255 + top / 2) / top);
    }
};

} // namespace

bool ConvertXImage(
    const XImage& source, unsigned long redMask, unsigned long greenMask, unsigned long blueMask, TPixelImage& image)
{
    const int bytes = source.bits_per_pixel / 8;
    // Must stay ahead of the writes to image, which a refusal leaves untouched.
    if (source.format != ZPixmap || source.bits_per_pixel % 8 != 0 || bytes < 2 || bytes > 4)
        return false;
    image.Width = source.width;
    image.Height = source.height;
    image.Pixels.resize(static_cast<size_t>(source.width) * static_cast<size_t>(source.height));
    const TChannel red(redMask), green(greenMask), blue(blueMask);
    const bool lsbFirst = source.byte_order == LSBFirst;
    // The common case, 32-bit pixels in this machine's order with the channels
    // as we want them, is a masked copy.
    const bool direct = bytes == 4 && lsbFirst == (std::endian::native == std::endian::little) && redMask == 0xFF0000
        && greenMask == 0xFF00 && blueMask == 0xFF;
    for (int y = 0; y < source.height; ++y) {
        // Rows may end in padding, so they are stepped by bytes_per_line.
        const auto* row
            = reinterpret_cast<const unsigned char*>(source.data) + static_cast<size_t>(y) * source.bytes_per_line;
        uint32_t* out = image.Pixels.data() + static_cast<size_t>(y) * source.width;
        if (direct) {
            for (int x = 0; x < source.width; ++x) {
                uint32_t pixel;
                std::memcpy(&pixel, row + static_cast<size_t>(x) * 4, 4);
                out[x] = pixel & 0xFFFFFF;
            }
            continue;
        }
        for (int x = 0; x < source.width; ++x) {
            const unsigned char* at = row + static_cast<size_t>(x) * bytes;
            unsigned long pixel = 0;
            // With the most significant byte first, 0x12 0x34 is read from the end and gives
            // 0x1234.
            for (int i = 0; i < bytes; ++i)
                pixel |= static_cast<unsigned long>(at[lsbFirst ? i : bytes - 1 - i]) << (8 * i);
            out[x] = red.Value(pixel) << 16 | green.Value(pixel) << 8 | blue.Value(pixel);
        }
    }
    return true;
}
