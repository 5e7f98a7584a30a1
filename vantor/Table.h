#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// What the table holds for a position.
struct TTableEntry {
    int16_t Score = 0;
    int16_t Depth = 0;
    uint16_t Move = 0;
    uint8_t Flag = 0; // 0: nothing stored
    uint8_t Age = 0;
};

// The transposition table: one entry per slot, a power of two of them, that
// several searches may read and write at once. A slot is two words, the data
// and the key XOR the data, so that a slot torn by two writers never passes
// for a position it does not hold.
class TTranspositionTable {
public:
    static constexpr size_t kEntryBytes = 16;

    explicit TTranspositionTable(size_t entries);

    // Room for entries (rounded down to a power of two), cleared; false, with
    // the table as it was, when the memory is not there.
    bool Resize(size_t entries);
    void Clear();
    size_t Entries() const { return m_Mask + 1; }

    // The entry for key, or false.
    bool Probe(uint64_t key, TTableEntry& entry) const;
    // Whatever the slot of key holds, with whether it is key's.
    TTableEntry Slot(uint64_t key, bool& same) const;
    void Store(uint64_t key, const TTableEntry& entry);
    void Prefetch(uint64_t key) const { __builtin_prefetch(&m_Slots[key & m_Mask]); }

    // The age of a new search: entries of older ones are replaced first.
    void NextAge() { m_Age.fetch_add(1, std::memory_order_relaxed); }
    uint8_t Age() const { return m_Age.load(std::memory_order_relaxed); }

private:
    struct TSlot {
        std::atomic<uint64_t> Check {0};
        std::atomic<uint64_t> Data {0};
    };
    static_assert(sizeof(TSlot) == kEntryBytes);

    std::unique_ptr<TSlot[]> m_Slots;
    size_t m_Mask = 0;
    std::atomic<uint8_t> m_Age {0};
};
