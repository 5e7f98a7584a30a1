#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The commands of kelmira-tool over the rules core. args holds the words after
// the program name; results go to out (UTF-8, one per line), errors to err.
// Returns the exit code: 0 on success, 1 on an error.
int RunToolCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
