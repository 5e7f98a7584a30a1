#include "engine/EngineOptions.h"

namespace {

std::string_view Trimmed(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::vector<std::pair<std::string, std::string>> ParseEngineOptions(std::string_view text)
{
    std::vector<std::pair<std::string, std::string>> options;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find(';', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view entry = text.substr(at, end - at);
        const size_t eq = entry.find('=');
        if (eq != std::string_view::npos && eq > 0) {
            const std::string_view name = Trimmed(entry.substr(0, eq));
            if (!name.empty())
                options.emplace_back(name, Trimmed(entry.substr(eq + 1)));
        }
        at = end + 1;
    }
    return options;
}
