#pragma once

#include <string>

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
