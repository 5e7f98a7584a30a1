/*
 * Turns table entries into single words and keeps them in atomic slots picked by the low bits of
 * the key. Resize sets the array and its mask together; Store writes the pair of words that Slot
 * checks, and Probe passes on that check.
 */
#include "Table.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

uint64_t Pack(const TTableEntry& e)
{
    uint64_t d;
    static_assert(sizeof(TTableEntry) == sizeof d);
    std::memcpy(&d, &e, sizeof d);
    return d;
}

TTableEntry Unpack(uint64_t d)
{
    TTableEntry e;
    std::memcpy(&e, &d, sizeof e);
    return e;
}

} // namespace

TTranspositionTable::TTranspositionTable(size_t entries)
{
    if (!Resize(entries))
        Resize(1);
}

bool TTranspositionTable::Resize(size_t entries)
{
    if (entries > SIZE_MAX / kEntryBytes / 2)
        return false; // more bytes than there are addresses
    // Asked for 1000, size stops at 512 and the mask is 511; asked for 0, one slot remains.
    size_t size = 1;
    while (size * 2 <= entries)
        size *= 2;
    TSlot* slots = new (std::nothrow) TSlot[size];
    if (!slots)
        return false;
    m_Slots.reset(slots);
    m_Mask = size - 1;
    return true;
}

void TTranspositionTable::Clear()
{
    for (size_t i = 0; i <= m_Mask; ++i) {
        m_Slots[i].Check.store(0, std::memory_order_relaxed);
        m_Slots[i].Data.store(0, std::memory_order_relaxed);
    }
}

TTableEntry TTranspositionTable::Slot(uint64_t key, bool& same) const
{
    const TSlot& s = m_Slots[key & m_Mask];
    const uint64_t data = s.Data.load(std::memory_order_relaxed);
    const uint64_t check = s.Check.load(std::memory_order_relaxed);
    const TTableEntry e = Unpack(data);
    // An empty slot is 0 in both words and would match key 0 but for the Flag test.
    same = e.Flag != 0 && (check ^ data) == key;
    return e;
}

bool TTranspositionTable::Probe(uint64_t key, TTableEntry& entry) const
{
    bool same = false;
    entry = Slot(key, same);
    return same;
}

void TTranspositionTable::Store(uint64_t key, const TTableEntry& entry)
{
    TSlot& s = m_Slots[key & m_Mask];
    const uint64_t data = Pack(entry);
    // Overwrites whatever is there; look with Slot first to keep it.
    s.Data.store(data, std::memory_order_relaxed);
    s.Check.store(key ^ data, std::memory_order_relaxed);
}
