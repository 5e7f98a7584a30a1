#pragma once

#include <QString>

// The name that marks one installation as running: the program folder,
// upper-cased, with its separators after the first character turned into "_"
// (/opt/Xq/kelmira gives /OPT_XQ). A program file in the root keeps its whole
// path.
QString InstanceLockName(const QString& programFile);

// Holds the lock of one name for as long as the object lives. The lock is an
// abstract-namespace socket address: nothing is written to any disk, and the
// system frees it when the process ends, however it ends.
class TOneInstance {
public:
    explicit TOneInstance(const QString& lockName);
    ~TOneInstance();
    TOneInstance(const TOneInstance&) = delete;
    TOneInstance& operator=(const TOneInstance&) = delete;

    // True when this object now holds the lock; false when another process
    // (or object) holds it or it may not be taken.
    bool Acquire();

private:
    QString m_Name;
    int m_Fd = -1;
};
