#include "engine/EngineLineCutter.h"

#include <algorithm>
#include <cstring>

size_t TEngineLineCutter::Cut(std::string_view bytes, std::vector<std::string>& lines)
{
    const size_t length = std::min(bytes.size(), Room());
    std::memcpy(m_Buffer + m_Fill, bytes.data(), length);

    // Fold CR LF into LF, also when the CR ended the previous read.
    const size_t start = m_Fill > 0 ? m_Fill - 1 : 0;
    const size_t end = m_Fill + length;
    size_t w = start;
    bool previousCr = false;
    for (size_t r = start; r < end; ++r) {
        const char c = m_Buffer[r];
        if (c == '\n' && previousCr) {
            m_Buffer[w - 1] = '\n';
            previousCr = false;
            continue;
        }
        m_Buffer[w++] = c;
        previousCr = c == '\r';
    }
    m_Fill = w;

    size_t lineStart = 0;
    for (const char* lf;
         (lf = static_cast<const char*>(std::memchr(m_Buffer + lineStart, '\n', m_Fill - lineStart)));) {
        const size_t at = static_cast<size_t>(lf - m_Buffer);
        lines.emplace_back(m_Buffer + lineStart, at - lineStart);
        lineStart = at + 1;
    }
    // A line longer than the buffer is cut into pieces of what fits.
    if (lineStart == 0 && m_Fill == MaxLine) {
        lines.emplace_back(m_Buffer, m_Fill);
        lineStart = m_Fill;
    }
    std::memmove(m_Buffer, m_Buffer + lineStart, m_Fill - lineStart);
    m_Fill -= lineStart;
    return length;
}
