#include "rules/StringTable.h"

#include "rules/Gbk.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

struct Entry {
    int id;
    const char* text;
};

constexpr Entry kEntries[] = {
#define KELMIRA_STRING(id, text) {id, text},
#include "rules/StringTableData.inc"
#undef KELMIRA_STRING
};

constexpr bool SortedById()
{
    for (size_t i = 1; i < std::size(kEntries); ++i)
        if (kEntries[i - 1].id >= kEntries[i].id)
            return false;
    return true;
}
static_assert(SortedById(), "the string table must be sorted by number, each number once");

const Entry* Find(int id)
{
    auto it = std::lower_bound(
        std::begin(kEntries), std::end(kEntries), id, [](const Entry& e, int v) { return e.id < v; });
    return it != std::end(kEntries) && it->id == id ? it : nullptr;
}

// GBK forms, converted once on first use and read-only afterwards.
const std::vector<std::string>& GbkTexts()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> v;
        v.reserve(std::size(kEntries));
        for (const Entry& e : kEntries)
            v.push_back(Utf8ToGbk(e.text));
        return v;
    }();
    return texts;
}

} // namespace

const char* LoadStr(int id)
{
    const Entry* e = Find(id);
    return e ? e->text : "";
}

const std::string& LoadStrGbk(int id)
{
    static const std::string empty;
    const Entry* e = Find(id);
    return e ? GbkTexts()[e - kEntries] : empty;
}
