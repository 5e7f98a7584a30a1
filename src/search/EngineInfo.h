#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The search report of an engine's "info" line as a record, and the two
// directions between record and text: vantor writes its reports with
// WriteInfoLine, the front end reads every engine's with ParseInfoLine.

// Whether a score is exact or only a bound, as an aspiration window failure gives.
enum class TScoreBound { Exact, Lower, Upper };

// A score from the side to move's view: centipawns, or the number of moves to
// a mate (positive when the side to move mates, negative when it is mated).
struct TEngineScore {
    bool IsMate = false;
    int Value = 0;

    bool operator==(const TEngineScore&) const = default;
};

// One info line. A field the line does not carry is empty.
struct TEngineInfo {
    std::optional<int> Depth;
    std::optional<int> SelDepth;
    std::optional<int> MultiPv; // the line's rank among several best lines, from 1
    std::optional<TEngineScore> Score;
    TScoreBound Bound = TScoreBound::Exact; // of Score; Exact when there is none
    std::optional<int64_t> TimeMs; // since the search began
    std::optional<uint64_t> Nodes;
    std::optional<uint64_t> Nps;
    // The coordinate words after "pv", lower case; present and empty for a
    // line that ends with "pv" (a failed-low iteration has no line yet).
    std::optional<std::vector<std::string>> Pv;

    bool operator==(const TEngineInfo&) const = default;
};

// The line vantor sends: "info", then depth, seldepth, multipv, score (with
// "mate" and "lowerbound"/"upperbound" as needed, no unit word), time, nodes,
// nps and pv, each only when present, in that order. The pv comes last since
// every word after it is a move.
std::string WriteInfoLine(const TEngineInfo& info);

// Reads a line whose first word is "info". Words are cut at spaces and
// lower-cased (SplitInfoLine). The UCI unit word "cp" before a score is read
// past; unknown words are skipped one at a time; "string" ends the reading
// (the rest is the engine's own text); "pv" takes every word after it. A
// repeated field keeps its last value.
//
// Empty when the line is no info line, or when the value of a field read is
// missing or no integer of its range (depth, seldepth, multipv, score: int;
// time: 64 bits; nodes, nps: unsigned 64 bits). Then error, when given, gets
// the reason: "'x' is not a valid integer value" (StrToInt's text) for a bad
// number.
std::optional<TEngineInfo> ParseInfoLine(std::string_view line, std::string* error = nullptr);

// Reads "score [cp|mate] N [lowerbound|upperbound]" from the words of a line:
// words[i] is "score"; on success i is left after the value and its bound
// word. False (error filled in, i unchanged) when the value is no int.
bool ReadScoreWords(
    const std::vector<std::string>& words, size_t& i, TEngineScore& score, TScoreBound& bound, std::string* error);

// The words of a line: cut at spaces, lower case, no empty words.
std::vector<std::string> SplitInfoLine(std::string_view line);
// A whole word as an integer, else std::runtime_error "'w' is not a valid integer value".
int StrToInt(const std::string& word);
