#include "records/ReadNote.h"

#include "rules/Gbk.h"
#include "rules/StringTable.h"

#include <cstdio>

namespace {

// At most n characters of a UTF-8 text, with "…" when it was longer.
std::string Shortened(const std::string& utf8, size_t n)
{
    size_t count = 0;
    for (size_t i = 0; i < utf8.size(); ++i)
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && count++ == n)
            return utf8.substr(0, i) + "…";
    return utf8;
}

} // namespace

namespace {

std::string Format(int id, int count, const std::string& gbkAt)
{
    const std::string at = Shortened(GbkToUtf8(gbkAt), 24);
    const int size = std::snprintf(nullptr, 0, LoadStr(id), count, at.c_str());
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), LoadStr(id), count, at.c_str());
    text.resize(static_cast<size_t>(size));
    return text;
}

} // namespace

std::string DescribeReadNote(const TGameReadNote& note)
{
    std::string text;
    switch (note.Stop) {
    case TGameReadNote::stNotAMove:
        text = Format(7005, note.MovesKept, note.StoppedAt);
        break;
    case TGameReadNote::stIllegal:
        text = Format(7006, note.MovesKept, note.StoppedAt);
        break;
    case TGameReadNote::stDamaged:
        text = Format(7007, note.MovesKept, note.StoppedAt);
        break;
    default:
        break;
    }
    if (note.VariationsCut > 0)
        text += Format(7011, note.VariationsCut, note.VariationStoppedAt);
    return text;
}
