#pragma once

#include <string>
#include <string_view>

// A small file class: one file opened for reading and writing (others may
// read), written in text pieces. Writes are buffered until Flush, a seek,
// Truncate or Close. Operations on a closed file do nothing, except Close,
// Flush failures and IsEmpty, which raise std::runtime_error.
class TLogFile {
public:
    enum TCreation { OpenOrCreate, CreateAlways };

    TLogFile() = default;
    ~TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    std::string FileName; // set by the owner before Open

    bool Open(TCreation creation);
    bool IsOpen() const { return m_Fd >= 0; }
    void Close(); // "File not open!" when none is open
    void Flush(); // "Flush() fail!" when the data cannot be written
    void Write(const std::string& text, bool newLine); // newLine adds CR LF
    void Truncate();
    void SeekToBegin();
    void SeekToEnd();
    bool IsEmpty(); // "IsEmpty() fail, handle is null." when none is open

private:
    bool WritePending();

    int m_Fd = -1;
    std::string m_Pending;
};

// Writes all of bytes to fd, again after an interrupted write; false when
// the file takes no more.
bool WriteAllBytes(int fd, std::string_view bytes);

// Puts bytes in the place of the file at path in one step: written to fresh
// (a name beside it), made durable, closed and renamed over path, so that the
// old file stays whole until the new one is. False, with fresh removed and
// path as it was, when any step fails.
bool ReplaceFileWhole(const std::string& path, std::string_view bytes, const std::string& fresh);
