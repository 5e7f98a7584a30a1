// The engine's output on any bytes. The first byte picks the dialect and what
// the owner does, the second how the output is split into reads; the rest is
// what the engine writes. It goes through the line cutter (checked against a
// plain model of the same rules), every dialect's translation with both rank
// numberings, the line reader, the info-line record (a line read as a record
// writes and reads back as the same record), the option announcements, the
// best lines kept by rank with their arrows, and the driver on a channel in memory.
#include "FuzzChecks.h"

#include "engine/EngineDriver.h"
#include "engine/EngineLineCutter.h"
#include "engine/EngineOptionSpec.h"
#include "rules/ccMoveTables.h"
#include "search/BestLines.h"
#include "search/EngineInfo.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Read sizes from a seed: mostly small, sometimes larger than the buffer.
class TReadSizes {
public:
    explicit TReadSizes(uint8_t seed)
        : m_State(seed * 2654435761u + 1)
    {
    }
    size_t Next()
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return m_State % 4 == 0 ? 1 + m_State % 6000 : 1 + m_State % 64;
    }

private:
    uint32_t m_State;
};

// The cutting rules byte by byte: LF ends a line and takes one CR before it
// along; a line that reaches 4,095 bytes is let out as it is.
std::vector<std::string> ModelLines(std::string_view bytes, std::string& pending)
{
    std::vector<std::string> lines;
    for (const char c : bytes) {
        if (c == '\n') {
            if (!pending.empty() && pending.back() == '\r')
                pending.pop_back();
            lines.push_back(pending);
            pending.clear();
            continue;
        }
        pending += c;
        if (pending.size() == TEngineLineCutter::MaxLine) {
            lines.push_back(pending);
            pending.clear();
        }
    }
    return lines;
}

bool OnBoardMove(int move)
{
    const TccMoveTables& T = MoveTables();
    return move == 0 || (move > 0 && move < 65536 && T.OnBoard[SrcOf(move)] && T.OnBoard[DstOf(move)]);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void CheckLine(const TEngineLine& line, std::string_view raw)
{
    Require(line.Text.find('\n') == std::string::npos, "a translated line holds no line feed");
    Require(OnBoardMove(line.Move) && OnBoardMove(line.Ponder), "moves are 0 or two board squares");
    Require(line.Kind == TEngineLineKind::BestMove || (line.Move == 0 && line.Ponder == 0 && line.MoveText.empty()),
        "only a bestmove carries moves");
    Require(line.MoveText.find(' ') == std::string::npos, "a move word is one word");
    Require(line.Move == 0 || line.MoveText.size() == 4, "a move is read from four characters");
    Require(line.Name.empty() || (!IsBlank(line.Name.front()) && !IsBlank(line.Name.back())), "names are trimmed");
    Require(line.Text.size() <= raw.size() * 3 / 2 + 8, "translation does not blow a line up");
}

// The record of an info line, when it is one, survives writing and reading.
void CheckInfo(const std::string& text)
{
    std::string error;
    const std::optional<TEngineInfo> info = ParseInfoLine(text, &error);
    if (!info) {
        Require(!error.empty(), "a line not read says why");
        return;
    }
    const std::string written = WriteInfoLine(*info);
    const std::optional<TEngineInfo> again = ParseInfoLine(written);
    Require(again.has_value() && *again == *info, "a record written and read again is the same record");
    Require(WriteInfoLine(*again) == written, "a record is written one way");
}

// An option announcement read is one the options dialog can offer and check.
void CheckOption(const std::string& text)
{
    const std::optional<TEngineOptionSpec> spec = ParseOptionLine(text);
    if (!spec)
        return;
    Require(!spec->Name.empty() && !IsBlank(spec->Name.front()) && !IsBlank(spec->Name.back()), "names are trimmed");
    const std::vector<TEngineOptionSpec> specs = ReadOptionSpecs({text});
    Require(specs.size() == 1 && FindOption(specs, spec->Name) != nullptr, "an option read is found by its name");
    if (spec->Type != TEngineOptionSpec::Button)
        Require(!ValidOptionValue(*spec, "a\nb"), "no value with a line break is sent");
    for (const std::string& var : spec->Vars)
        Require(spec->Type != TEngineOptionSpec::Combo || ValidOptionValue(*spec, var), "every choice is valid");
    if (spec->Type == TEngineOptionSpec::Spin && spec->Min <= spec->Max) {
        Require(
            ValidOptionValue(*spec, std::to_string(spec->Min)) && ValidOptionValue(*spec, std::to_string(spec->Max)),
            "a spin takes its bounds");
        if (spec->Max < LLONG_MAX)
            Require(!ValidOptionValue(*spec, std::to_string(spec->Max + 1)), "and nothing above them");
    }
}

// Search lines kept by rank: in rank order, no more than asked for, arrows graded.
void CheckBestLines(const std::vector<std::string>& lines)
{
    TccPosition game;
    game.LoadFen(TccPosition::StartFen);
    TPvLines parser(game);
    TBestLines best;
    best.SetCount(3);
    for (const std::string& line : lines) {
        try {
            if (!parser.ParseLine(line, false, 0, 0, true))
                continue;
        } catch (const std::runtime_error&) {
            continue; // a number that is none: no line, as the table takes it
        }
        best.Take(parser.CurrentLine, parser.Fen);
        const std::vector<TBestLine>& rows = best.Rows();
        Require(rows.size() <= 3, "no more rows than lines asked for");
        for (size_t i = 1; i < rows.size(); ++i)
            Require(rows[i - 1].Line.MultiPv < rows[i].Line.MultiPv, "rows in rank order, one per rank");
        for (const TLineArrow& a : ArrowsOfLines(rows))
            Require(a.Strength > 0 && a.Strength <= 100 && OnBoardMove(MakeMoveCode(a.From, a.To)),
                "arrows join board squares with a strength");
    }
}

void CheckRaw(const std::string& raw)
{
    Require(raw.size() <= TEngineLineCutter::MaxLine, "no line is longer than 4,095 bytes");
    Require(raw.find('\n') == std::string::npos, "no line holds a line feed");
}

void CutAndTranslate(std::string_view output, uint8_t seed)
{
    TEngineLineCutter cutter;
    TReadSizes sizes(seed);
    std::vector<std::string> lines;
    for (std::string_view rest = output; !rest.empty();) {
        std::string_view read = rest.substr(0, sizes.Next());
        rest.remove_prefix(read.size());
        while (!read.empty()) {
            const size_t taken = cutter.Cut(read, lines);
            Require(taken > 0, "every read makes progress");
            read.remove_prefix(taken);
        }
    }
    std::string pending;
    Require(lines == ModelLines(output, pending), "the lines follow the cutting rules");
    Require(cutter.Pending() == pending, "the unfinished line is kept");

    CheckBestLines(lines);
    for (const std::string& raw : lines) {
        CheckRaw(raw);
        CheckInfo(raw);
        CheckOption(raw);
        for (const auto kind : {TEngineDialect::Vantor, TEngineDialect::Uci, TEngineDialect::Ucci})
            for (const bool fromOne : {false, true}) {
                TEngineDialect dialect(kind);
                dialect.SetRanksFromOne(fromOne);
                const std::string text = dialect.Incoming(raw);
                const TEngineLine line = ParseEngineLine(text);
                CheckLine(line, raw);
                if (line.Kind == TEngineLineKind::Info)
                    CheckInfo(text);
                if (line.Move != 0 && dialect.RanksFromOne())
                    Require(raw.find(TEngineDialect::ShiftMoveWord(line.MoveText, +1)) != std::string::npos,
                        "a move read from an engine counting from one is its word one rank lower");
                if (line.Move != 0 && !dialect.RanksFromOne())
                    Require(raw.find(line.MoveText) != std::string::npos, "a move is read as the engine wrote it");
            }
    }
}

void Drive(std::string_view output, uint8_t mode, uint8_t seed)
{
    const TEngineDialect::TKind kind = mode % 3 == 0 ? TEngineDialect::Vantor
        : mode % 3 == 1                              ? TEngineDialect::Uci
                                                     : TEngineDialect::Ucci;
    TMemoryChannel channel;
    TEngineDriver driver(channel);
    driver.SetDialect(kind);
    bool searching = false; // as the driver's rules say: one search at a time
    int ended = 0;
    driver.OnArrived = [&](const TEngineBatch& batch) {
        Require(batch.Lines.size() == batch.Raw.size(), "typed and raw lines index for index");
        for (size_t i = 0; i < batch.Raw.size(); ++i) {
            CheckRaw(batch.Raw[i]);
            CheckLine(batch.Lines[i], batch.Raw[i]);
            if (batch.Lines[i].Kind == TEngineLineKind::BestMove)
                searching = false;
        }
    };
    driver.OnSendLine = [&](std::string_view line) {
        Require(line.find('\n') == std::string::npos, "a command is one line");
        if (line.rfind("go", 0) == 0) {
            Require(!searching, "never two searches at once");
            searching = true;
        }
    };
    driver.OnOutput = [&](const TEngineBatch& batch) {
        // The owner answers as the controller does: a new search after each bestmove.
        for (const TEngineLine& line : batch.Lines) {
            if (line.Kind == TEngineLineKind::BestMove && (mode & 8))
                driver.Go("fen 4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1 moves e0e1", "go depth 1");
            if (line.Kind == TEngineLineKind::Info && (mode & 16))
                driver.Stop();
            if (line.Kind == TEngineLineKind::ReadyOk && (mode & 32))
                driver.NewGame();
        }
        if (mode & 64)
            throw std::runtime_error("the owner's error");
    };
    driver.OnOwnerError = [](std::exception_ptr) {};
    driver.OnEnded = [&](int, bool) { ++ended; };

    driver.SetOption("Hash", "16", (mode & 4) != 0);
    driver.SendLine("uci");
    if (kind == TEngineDialect::Uci && (mode & 128))
        channel.Receive("option name UCI_Variant type combo default chess var xiangqi\n");
    driver.Go("fen 4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1", "go depth 1");

    TReadSizes sizes(seed);
    for (std::string_view rest = output; !rest.empty();) {
        const std::string_view read = rest.substr(0, sizes.Next());
        rest.remove_prefix(read.size());
        channel.Receive(read);
        Require(!driver.FThinking() || driver.FUciOk(), "a search runs only after the handshake");
        Require(driver.FThinking() == searching, "the driver thinks while a search is out");
        driver.PonderHit();
    }
    channel.Close(0, false);
    Require(ended == 1 && driver.Ended() && !driver.FThinking(), "the end is reported once");
    const std::string written = channel.Written;
    driver.Go("fen 4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1", "go depth 1");
    driver.NewGame();
    channel.Close(0, false);
    Require(channel.Written == written && ended == 1, "nothing is sent to an engine that has ended");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const std::string_view output(reinterpret_cast<const char*>(data) + 2, size - 2);
    CutAndTranslate(output, data[1]);
    Drive(output, data[0], data[1]);
    return 0;
}
