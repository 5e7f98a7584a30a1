// vantor: the Xiangqi engine that Kelmira starts by default.
// Reads one command per line on standard input and answers on standard output.
#include "VantorProtocol.h"

#include <cstdio>
#include <iostream>
#include <string>

int main()
{
    std::ios::sync_with_stdio(false);
    TVantorProtocol protocol([](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    });
    std::string line;
    while (std::getline(std::cin, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (!protocol.HandleLine(line))
            break;
    }
    // Quit, or the end of the input: a running search ends without answering.
    protocol.HandleLine("quit");
    return 0;
}
