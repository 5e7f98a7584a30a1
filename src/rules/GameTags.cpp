#include "rules/GameTags.h"

bool SameTagName(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

const TGameTag* FindGameTag(std::string_view name)
{
    for (const TGameTag& tag : kGameTags)
        if (SameTagName(tag.Name, name))
            return &tag;
    return nullptr;
}
