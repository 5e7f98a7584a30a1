#include "app/OneInstance.h"

#include <QByteArray>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

QString InstanceLockName(const QString& programFile)
{
    QString text = programFile;
    // Cut at the last separator, looking from the end back to the second character.
    int cut = -1;
    for (int i = text.size() - 1; i >= 1; --i) {
        if (text[i] == QLatin1Char('/')) {
            cut = i;
            break;
        }
    }
    if (cut >= 1)
        text.truncate(cut);
    text = text.toUpper();
    for (int i = text.size() - 1; i >= 1; --i)
        if (text[i] == QLatin1Char('/'))
            text[i] = QLatin1Char('_');
    return text;
}

TOneInstance::TOneInstance(const QString& lockName)
    : m_Name(lockName)
{
}

TOneInstance::~TOneInstance()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
}

bool TOneInstance::Acquire()
{
    if (m_Fd >= 0)
        return true;

    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    QByteArray name = "kelmira:" + m_Name.toUtf8();
    const size_t room = sizeof(addr.sun_path) - 1; // the first byte stays 0: abstract namespace
    if (static_cast<size_t>(name.size()) > room) {
        // Long folders keep their tail and a hash of the whole name.
        quint64 fnv = 14695981039346656037ULL; // FNV-1a: stable across runs and builds
        for (char c : name)
            fnv = (fnv ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        const QByteArray hash = QByteArray::number(fnv, 16);
        name = "kelmira#" + hash + ":" + name.right(static_cast<int>(room) - 10 - hash.size());
    }
    std::memcpy(addr.sun_path + 1, name.constData(), name.size());
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
        ::close(fd);
        return false;
    }
    m_Fd = fd;
    return true;
}
