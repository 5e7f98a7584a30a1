#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Cuts the engine's output into lines, in one buffer of 4,096 bytes as the
// engine link has always read it: LF ends a line, CR LF counts as LF (also
// when the CR ended the previous read), a lone CR stays in its line, an
// unfinished line waits for its end, and a line longer than the buffer comes
// out in pieces of 4,095 bytes.
class TEngineLineCutter {
public:
    static constexpr size_t BufferSize = 4096;
    static constexpr size_t MaxLine = BufferSize - 1;

    // How many bytes the next read may bring: never 0.
    size_t Room() const { return MaxLine - m_Fill; }
    // Reads up to Room() bytes from the front of bytes, appends the lines that
    // read completes to lines, and returns how many bytes it took.
    size_t Cut(std::string_view bytes, std::vector<std::string>& lines);
    // The unfinished line kept for the next read.
    std::string_view Pending() const { return {m_Buffer, m_Fill}; }

private:
    char m_Buffer[BufferSize];
    size_t m_Fill = 0;
};
