#pragma once

#include "rules/ccPosition.h"

#include <string>
#include <vector>

// The records of an MXQ file: a length byte, then that many bytes of text,
// each taken up to its first zero byte; records of length 0 are skipped.
std::vector<std::string> ReadMxqRecords(const std::string& bytes);

// Sets the tags from the first three records and appends one history entry
// per move record between "Moves" and "Ends" (IccsText holds the record).
void ReadMxq(TccPosition& position, const std::vector<std::string>& records);

// Rebuilds entries 1.. from their record texts; the game ends before the
// first record that names no squares or whose move is not legal.
void ReplayMxq(TccPosition& position);

// Loads an MXQ file as the Open command does; false when the file cannot be
// read or yields no move.
bool LoadMxqFile(TccPosition& position, const std::string& path);
bool LoadMxqBytes(TccPosition& position, const std::string& bytes);
