#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// kelmira-tool match: games between two engines played through the engine
// link. args holds the words after the program name ("match" first). Needs a
// QCoreApplication. Returns the exit code.
int RunMatchCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
