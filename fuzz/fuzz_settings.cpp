// The settings file's reading and its write-back on any text: reading never
// fails, the keys written are the keys read next, and the write-back keeps
// every other section as it was read.
#include "FuzzChecks.h"

#include "settings/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto before = ReadIniText(text, "engine");
    for (const auto& [key, value] : before) {
        Require(!key.empty(), "a key has a name");
        Require(key.find('\n') == std::string::npos && value.find('\n') == std::string::npos, "one line each");
        int number = 0;
        ParseIniInt(value, number);
    }
    const std::string written = SetIniKeys(text, "engine", {{"YtAuto", "1"}, {"BookAuto", "0"}});
    auto after = ReadIniText(written, "engine");
    Require(after["YtAuto"] == "1" && after["BookAuto"] == "0", "the keys written are read back");
    // Nothing else of the section changed...
    after.erase("YtAuto");
    after.erase("BookAuto");
    auto kept = before;
    kept.erase("YtAuto");
    kept.erase("BookAuto");
    Require(after == kept, "the section's other keys are kept");
    // ... nor of another section.
    Require(ReadIniText(written, "other") == ReadIniText(text, "other"), "other sections are kept");
    // Writing again changes nothing more.
    Require(SetIniKeys(written, "engine", {{"YtAuto", "1"}, {"BookAuto", "0"}}) == written, "the write-back is stable");
    return 0;
}
