#pragma once

#include <ostream>
#include <string>
#include <vector>

// kelmira-tool games: a collection of random legal games for benchmarks.
int RunGamesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
