#include "records/LogFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

TLogFile::~TLogFile()
{
    if (m_Fd >= 0) {
        WritePending();
        ::close(m_Fd);
    }
}

bool TLogFile::Open(TCreation creation)
{
    if (m_Fd >= 0)
        return true;
    const int flags = O_RDWR | O_CREAT | O_CLOEXEC | (creation == CreateAlways ? O_TRUNC : 0);
    m_Fd = ::open(FileName.c_str(), flags, 0644);
    return m_Fd >= 0;
}

bool TLogFile::WritePending()
{
    size_t done = 0;
    while (done < m_Pending.size()) {
        const ssize_t n = ::write(m_Fd, m_Pending.data() + done, m_Pending.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_Pending.erase(0, done);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    m_Pending.clear();
    return true;
}

void TLogFile::Close()
{
    if (m_Fd < 0)
        throw std::runtime_error("File not open!");
    WritePending();
    ::close(m_Fd);
    m_Fd = -1;
    m_Pending.clear();
}

void TLogFile::Flush()
{
    if (m_Fd < 0)
        return;
    if (!WritePending())
        throw std::runtime_error("Flush() fail!");
}

void TLogFile::Write(const std::string& text, bool newLine)
{
    if (m_Fd < 0)
        return;
    m_Pending += text;
    if (newLine)
        m_Pending += "\r\n";
}

void TLogFile::Truncate()
{
    if (m_Fd < 0)
        return;
    WritePending();
    const off_t at = ::lseek(m_Fd, 0, SEEK_CUR);
    if (at >= 0 && ::ftruncate(m_Fd, at) != 0) {
        // Write errors are not reported by this class.
    }
}

void TLogFile::SeekToBegin()
{
    if (m_Fd < 0)
        return;
    WritePending();
    ::lseek(m_Fd, 0, SEEK_SET);
}

void TLogFile::SeekToEnd()
{
    if (m_Fd < 0)
        return;
    WritePending();
    ::lseek(m_Fd, 0, SEEK_END);
}

bool TLogFile::IsEmpty()
{
    if (m_Fd < 0)
        throw std::runtime_error("IsEmpty() fail, handle is null.");
    struct stat st { };
    if (::fstat(m_Fd, &st) != 0)
        throw std::runtime_error(std::string("GetFileSize() fail, ") + std::strerror(errno));
    return st.st_size == 0 && m_Pending.empty();
}

bool WriteAllBytes(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool ReplaceFileWhole(const std::string& path, std::string_view bytes, const std::string& fresh)
{
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = WriteAllBytes(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(fresh.c_str(), path.c_str()) != 0) {
        std::remove(fresh.c_str());
        return false;
    }
    return true;
}
