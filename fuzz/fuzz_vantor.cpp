// The engine's command reader on any input: every line is handled as the front
// end would send it (searches are kept to depth 1, and "bench", which the front
// end never sends and which searches for seconds, is left out); nothing may
// crash or hang.
#include "VantorProtocol.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    TVantorProtocol engine([](const std::string&) {}, 1024);
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        std::string line = input.substr(start, end - start);
        if (line.rfind("go", 0) == 0)
            line += " depth 1";
        std::string command;
        std::istringstream(line) >> command;
        if (command != "bench" && !engine.HandleLine(line))
            break;
        start = end + 1;
    }
    return 0;
}
