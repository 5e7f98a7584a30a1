#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// "NAME=VALUE;NAME=VALUE" as pairs in the order written, blanks around names
// and values trimmed, empty entries and entries without a name or "=" skipped.
std::vector<std::pair<std::string, std::string>> ParseEngineOptions(std::string_view text);
