/*
 * Builds an opening book from a folder of game records in two phases: all games are first counted
 * in memory, then the counts are written as rows. Each file becomes a TFileBatch of samples, made
 * on the caller's thread or on TFileReader's own; Run takes the batches in list order and hands
 * each used game to TccBook, which counts it in a CBookMap. WriteBook sorts that map in place,
 * after which it takes no lookups or additions until cleared. An unreadable file ends the run
 * before any row is written.
 */
#include "book/BookMaker.h"

#include "records/Pgn.h"
#include "records/Xqf.h"
#include "rules/Gbk.h"
#include "rules/StringTable.h"
#include "rules/ccKeys.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <stdexcept>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

// The first sample fixes ply and parity, and later ones leave them alone. Passes picks its stage
// by that ply, so a move met first at ply 10 and later at ply 12 is judged as ply 10.
void TccBook::Count(CBookMove& e, const BookSample& s) const
{
    if (e.count == 0) {
        e.ply = s.Ply;
        e.parity = s.Parity;
    }
    ++e.count;
    if (s.Result > 0) {
        ++e.win;
        e.score += WinPoints;
    } else if (s.Result == 0) {
        ++e.draw;
        e.score += DrawPoints;
    } else {
        ++e.lost;
        e.score += LossPoints;
    }
}

// m_Shift keeps as many top bits as the table needs: with 1024 slots it is 54, which leaves 10
// bits, 0 to 1023. It must not be called while there is no table, because m_Shift is then 64 and
// shifting by the full width is undefined.
size_t CBookMap::SlotOf(uint64_t key) const
{
    // Fibonacci hashing: the top bits of the product, spread over the table.
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> m_Shift);
}

// The memory comes from aligned_alloc, so it goes back through free. No destructors run, so the
// element types must not need one.
void CBookMap::TFree::operator()(void* p) const
{
    std::free(p);
}

void* CBookMap::AllocateHuge(size_t bytes)
{
    // aligned_alloc is given a whole multiple of the alignment, so one byte over a page takes two.
    // The memory comes back uninitialised. The madvise result is ignored, as it is only a hint and
    // the memory works without it.
    bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, bytes);
    if (memory == nullptr)
        throw std::bad_alloc();
    ::madvise(memory, bytes, MADV_HUGEPAGE);
    return memory;
}

void CBookMap::Prefetch(uint64_t key) const
{
    if (m_SlotCount != 0)
        __builtin_prefetch(&m_Slots.get()[SlotOf(key)]);
}

void CBookMap::PrefetchMoves(int slot) const
{
    __builtin_prefetch(&Node(m_Slots.get()[static_cast<size_t>(slot)].FirstMove));
}

// Gives the slot index of a key, or -1. Probing goes on to the next slot until the key or an empty
// slot turns up; Insert leaves a quarter of the table empty, so the loop ends. An empty slot is
// told by FirstMove 0 and not by its key, so key 0 is an ordinary key. The index holds until the
// next Insert, which may rebuild the table.
int CBookMap::Find(uint64_t key) const
{
    if (m_SlotCount == 0 || m_Sorted)
        return -1;
    const size_t mask = m_SlotCount - 1;
    for (size_t i = SlotOf(key);; i = (i + 1) & mask) {
        const TSlot& slot = m_Slots.get()[i];
        if (slot.FirstMove == 0)
            return -1;
        if (slot.Key == key)
            return static_cast<int>(i);
    }
}

// Doubles the slot table, starting at 1024. The size must stay a power of two, as both the mask
// and m_Shift depend on it. If the allocation throws, the map is still as it was.
void CBookMap::Grow()
{
    const size_t size = m_SlotCount == 0 ? 1024 : m_SlotCount * 2;
    THugeArray<TSlot> slots(static_cast<TSlot*>(AllocateHuge(size * sizeof(TSlot))));
    // Zeroed memory is what makes each new slot count as empty.
    std::memset(static_cast<void*>(slots.get()), 0, size * sizeof(TSlot));
    // From here slots holds the old table, which is freed on return.
    std::swap(slots, m_Slots);
    const size_t oldCount = m_SlotCount;
    m_SlotCount = size;
    // Must be set before SlotOf is called below: 1024 has 10 trailing zero bits, giving 54.
    m_Shift = 64 - std::countr_zero(size);
    const size_t mask = size - 1;
    for (size_t n = 0; n < oldCount; ++n) {
        const TSlot& slot = slots.get()[n];
        if (slot.FirstMove == 0)
            continue;
        size_t i = SlotOf(slot.Key);
        while (m_Slots.get()[i].FirstMove != 0)
            i = (i + 1) & mask;
        // The slot is copied with its chain number. Move nodes stay where they are, and keys are
        // known to differ, so no comparison is needed.
        m_Slots.get()[i] = slot;
    }
}

// Node numbers start at 1, because 0 means an empty slot or the end of a chain. A new chunk is
// added once those present are full. Existing chunks do not move, so references to entries stay
// valid as the pool grows.
uint32_t CBookMap::NewNode(uint16_t move, uint32_t next)
{
    if (m_Nodes / kChunkNodes == m_Chunks.size())
        m_Chunks.emplace_back(static_cast<TMoveNode*>(AllocateHuge(kChunkNodes * sizeof(TMoveNode))));
    ++m_Nodes;
    Node(m_Nodes) = TMoveNode {CBookMove {}, move, next};
    return m_Nodes;
}

// Adds a position with its first move. The key must not be in the map yet: this is not checked,
// and a duplicate would get a slot that Find does not reach. Callers look it up first.
CBookMove& CBookMap::Insert(uint64_t key, uint16_t move)
{
    if (m_Sorted)
        throw std::logic_error("the book map is sorted for writing: nothing can be added");
    // Grows before the table is more than three quarters full: with 1024 slots the 769th position
    // triggers it, since 769 * 4 = 3076 is over 3072. With no table yet, the first call creates
    // it.
    if ((m_Count + 1) * 4 > m_SlotCount * 3)
        Grow();
    const size_t mask = m_SlotCount - 1;
    size_t i = SlotOf(key);
    while (m_Slots.get()[i].FirstMove != 0)
        i = (i + 1) & mask;
    const uint32_t node = NewNode(move, 0);
    // Written after the node exists, so that a failed allocation leaves the slot empty.
    m_Slots.get()[i] = TSlot {key, node};
    ++m_Count;
    return Node(node).Entry;
}

CBookMove* CBookMap::FindMove(int slot, uint16_t move)
{
    for (uint32_t n = m_Slots.get()[static_cast<size_t>(slot)].FirstMove; n != 0; n = Node(n).Next)
        if (Node(n).Code == move)
            return &Node(n).Entry;
    return nullptr;
}

// Puts the move at the head of the chain without looking for a duplicate, which is why callers try
// FindMove first. The slot reference survives NewNode, as that touches the pool and not the table.
CBookMove& CBookMap::InsertMove(int slot, uint16_t move)
{
    TSlot& s = m_Slots.get()[static_cast<size_t>(slot)];
    s.FirstMove = NewNode(move, s.FirstMove);
    return Node(s.FirstMove).Entry;
}

void CBookMap::MovesFrom(uint32_t first, TMoveList& moves) const
{
    moves.clear();
    for (uint32_t n = first; n != 0; n = Node(n).Next)
        moves.emplace_back(Node(n).Code, Node(n).Entry);
    // Chains run newest first; sorting by move code makes the result independent of the order in
    // which moves were met.
    std::sort(moves.begin(), moves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Throws for an unknown key, and for every key once the map is sorted. The moves come back as a
// copy.
CBookMoveMap CBookMap::at(uint64_t key) const
{
    const int slot = m_Sorted ? -1 : Find(key);
    if (slot < 0)
        throw std::out_of_range("no such position");
    TMoveList moves;
    MovesFrom(m_Slots.get()[static_cast<size_t>(slot)].FirstMove, moves);
    return CBookMoveMap(moves.begin(), moves.end());
}

// Packs the used slots to the front of the same memory and orders them by key. That destroys the
// hash order, so m_Sorted makes Find return -1 and Insert throw. m_SlotCount now means the number
// of positions.
void CBookMap::SortByKey()
{
    TSlot* begin = m_Slots.get();
    TSlot* end = std::remove_if(begin, begin + m_SlotCount, [](const TSlot& s) { return s.FirstMove == 0; });
    std::sort(begin, end, [](const TSlot& a, const TSlot& b) { return a.Key < b.Key; });
    m_SlotCount = static_cast<size_t>(end - begin);
    m_Sorted = true;
}

void CBookMap::SortedMoves(size_t n, TMoveList& moves) const
{
    // The pool is met in key order, that is at random: ask for what comes next.
    constexpr size_t kAhead = 8;
    if (n + kAhead < m_SlotCount)
        __builtin_prefetch(&Node(m_Slots.get()[n + kAhead].FirstMove));
    MovesFrom(m_Slots.get()[n].FirstMove, moves);
}

// Gives the memory back, the chunk vector's own buffer included, and returns the map to its
// unsorted, empty state, ready for Insert.
void CBookMap::clear()
{
    m_Slots.reset();
    m_SlotCount = 0;
    std::vector<THugeArray<TMoveNode>>().swap(m_Chunks);
    m_Nodes = 0;
    m_Count = 0;
    m_Shift = 64;
    m_Sorted = false;
}

// A position and its mirror image share one slot, under whichever key was met first. A slot is
// made only when neither key has one, so at most one of the two is present.
void TccBook::AddSample(const BookSample& s)
{
    auto add = [&](int slot, uint16_t move) {
        CBookMove* entry = Map.FindMove(slot, move);
        if (entry == nullptr)
            entry = &Map.InsertMove(slot, move);
        Count(*entry, s);
    };
    auto insert = [&](uint64_t key, uint16_t move) { Count(Map.Insert(key, move), s); };
    const int own = Map.Find(s.Key);
    // A position that is its own mirror image: a move and its reflection are the same choice. If
    // the first game plays one and the second plays the other, both are counted under the first
    // game's move.
    if (s.Key == s.MirrorKey) {
        if (own < 0)
            insert(s.Key, s.Move);
        else if (Map.FindMove(own, s.Move) == nullptr && Map.FindMove(own, s.MirrorMove) != nullptr)
            add(own, s.MirrorMove); // a move and its mirror image are one move here
        else
            add(own, s.Move);
        return;
    }
    // When only the mirrored key is known, the move has to be mirrored too, or it would be counted
    // for the wrong files of that board.
    if (own >= 0)
        add(own, s.Move);
    else if (const int mirrored = Map.Find(s.MirrorKey); mirrored >= 0)
        add(mirrored, s.MirrorMove);
    else
        insert(s.Key, s.Move);
}

void TccBook::AddGame(const BookSample* samples, size_t count)
{
    // The lookups of a game go to memory all at once instead of one by one:
    // first the slots of its positions, then the moves of those known.
    for (size_t i = 0; i < count; ++i) {
        Map.Prefetch(samples[i].Key);
        Map.Prefetch(samples[i].MirrorKey);
    }
    // The slots found here are not kept: AddSample may grow the table and move them, so it looks
    // each one up again.
    for (size_t i = 0; i < count; ++i) {
        int slot = Map.Find(samples[i].Key);
        if (slot < 0)
            slot = Map.Find(samples[i].MirrorKey);
        if (slot >= 0)
            Map.PrefetchMoves(slot);
    }
    for (size_t i = 0; i < count; ++i)
        AddSample(samples[i]);
}

// Plies 1 and 2 use stage 0, 3 to 10 stage 1, and 11 onwards stage 2. All three minimums must be
// reached; one miss is enough to fail.
bool TccBook::Passes(const CBookMove& m) const
{
    const TBookStage& stage = Stages[m.ply <= 2 ? 0 : m.ply <= 10 ? 1 : 2];
    return m.count >= stage.MinGames && m.score >= stage.MinScore && m.win >= stage.MinWins;
}

// Writes the counted moves in key order and then empties the map. If something throws on the way,
// the map stays sorted and cannot be added to until it is cleared.
void TccBook::WriteBook(TBookFile& book, const std::function<void(int, int)>& progress)
{
    PositionsWritten = MovesWritten = 0;
    Map.SortByKey();
    const int total = static_cast<int>(Map.size());
    auto transaction = std::make_unique<TSqliteTransaction>(book.Database());
    // Rows wait here to go in together; all of them are in before a commit.
    std::array<TBookRow, TBookFile::kInsertBatch> pending;
    size_t waiting = 0;
    // Flushing with nothing waiting is harmless, as Insert returns at once for a count of 0.
    auto flush = [&] {
        book.Insert(pending.data(), waiting);
        waiting = 0;
    };
    CBookMap::TMoveList moves;
    std::string keyText;
    for (int n = 1; n <= total; ++n) {
        Map.SortedMoves(static_cast<size_t>(n - 1), moves);
        keyText = KeyText(Map.SortedKey(static_cast<size_t>(n - 1)));
        for (const auto& [move, m] : moves) {
            // The rows of pending are reused, so each field is set anew. Flushing as soon as the
            // array is full keeps this index within it.
            TBookRow& row = pending[waiting++];
            row.Key = keyText;
            row.Move = move;
            row.Score = m.score;
            row.Win = m.win;
            row.Draw = m.draw;
            row.Lost = m.lost;
            // A move that fails the filter is still written, only not enabled for play.
            row.Enable = Passes(m) ? 1 : 0;
            row.Flag = 2;
            if (waiting == pending.size())
                flush();
            if (n % 1000 == 0) {
                flush();
                transaction->Commit();
                transaction = std::make_unique<TSqliteTransaction>(book.Database());
            }
        }
        if (!moves.empty()) {
            ++PositionsWritten;
            MovesWritten += static_cast<int>(moves.size());
        }
        if (progress)
            progress(n, total);
    }
    flush();
    transaction->Commit();
    Map.clear();
}

namespace {

// The result keeps its dot: "Game.PGN" gives ".pgn". The unsigned char matters because tolower is
// undefined for negative values, which bytes of non-ASCII names can be.
std::string LowerExtension(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// Lists a folder before its subfolders and goes down depth first. Directory iteration has no fixed
// order, so the children are sorted. A folder that cannot be read gives no children instead of an
// exception.
void ListFolder(const std::filesystem::path& folder, bool subDirs, std::vector<std::filesystem::path>& folders)
{
    folders.push_back(folder);
    if (!subDirs)
        return;
    std::vector<std::filesystem::path> children;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_directory(ec))
            children.push_back(entry.path());
    std::sort(children.begin(), children.end());
    for (const auto& child : children)
        ListFolder(child, true, folders);
}

// Every game of a file, as the maker takes it: each one fails whole when it
// has an unreadable or illegal move or no move. False when the file cannot be
// read. A file without anything that looks like a game is one failed game.
bool ReadGames(const std::string& path, TccPosition& game,
    const std::function<void(const TccPosition& game, const std::string& result, bool readOk)>& take)
{
    // This format is taken as one game per file: once the file opens, take is called once, and
    // damage inside counts as a failed game, not as an unreadable file.
    if (LowerExtension(path) == ".xqf") {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        TGameReadNote note;
        const bool ok = LoadXqfFile(game, path, note) && note.Stop == TGameReadNote::stNone;
        take(game, game.Result, ok);
        return true;
    }
    std::string text;
    if (!ReadPgnFileText(path, text))
        return false;
    bool any = false;
    for (size_t at = 0;;) {
        // Each game starts from the normal position again, so nothing of the last one is left in
        // the shared object.
        game.LoadFen(TccPosition::StartFen);
        TccPgn pgn;
        TGameReadNote note;
        const size_t next = ReadPgnGame(text, at, pgn, game, note);
        // A stretch of text with neither tags nor moves is not counted as a game.
        if (pgn.Tagged || note.MovesKept > 0) {
            any = true;
            take(game, pgn.Result, note.Stop == TGameReadNote::stNone && game.LastIndex() >= 1);
        }
        // Stops at the end of the text, and also when the reader made no headway, which would
        // otherwise loop for ever.
        if (next >= text.size() || next <= at)
            break;
        at = next;
    }
    if (!any)
        take(game, std::string(), false);
    return true;
}

// What one file gives the book: its games' counts and the samples of the
// games used, game after game.
struct TFileBatch {
    bool Unreadable = false;
    std::string Problem; // why, when known
    int Games = 0, Failed = 0, Ignored = 0;
    std::vector<BookSample> Samples;
    // Ends are counted over the whole of Samples: games with 40 and 30 samples give 40 and 70.
    std::vector<uint32_t> GameEnds; // where each used game's samples end
};

void ReadFileBatch(const std::string& path, const TBookMakeSettings& settings, TccPosition& game, TFileBatch& batch)
{
    batch.Games = batch.Failed = batch.Ignored = 0;
    batch.Problem.clear();
    batch.Samples.clear();
    batch.GameEnds.clear();
    auto take = [&](const TccPosition& g, const std::string& tag, bool readOk) {
        ++batch.Games;
        if (!readOk) {
            ++batch.Failed;
            return;
        }
        std::string result = tag;
        // Trims blanks at both ends. For a tag of blanks alone, find_first_not_of gives npos and
        // everything goes; then npos + 1 wraps to 0, and erasing from 0 leaves the string empty.
        result.erase(0, result.find_first_not_of(" \t"));
        result.erase(result.find_last_not_of(" \t") + 1);
        // 2 stands for a result that is not one of the three; such a game is ignored unless the
        // settings turn it into a draw.
        int red = result == "1-0" ? 1 : result == "0-1" ? -1 : result == "1/2-1/2" ? 0 : 2;
        if (red == 2 && settings.UndecidedAsDraw)
            red = 0;
        if (red == 2 || g.LastIndex() < settings.MinPlies) {
            ++batch.Ignored;
            return;
        }
        // r starts as red's result and changes sign at each ply: for "0-1" it is -1 at ply 1, 1 at
        // ply 2 and -1 at ply 3. A draw stays 0.
        int r = red;
        for (int s = 1; s <= settings.MaxPly && s <= g.LastIndex(); ++s) {
            // Entry s - 1 holds the position before move s, so the keys describe the board on
            // which the move was chosen.
            const THistoryMove& before = g.m_MoveList[static_cast<size_t>(s - 1)];
            const THistoryMove& e = g.m_MoveList[static_cast<size_t>(s)];
            const TBookKeys keys = GetBookKeys(before.Pieces.data(), before.Side);
            BookSample& sample = batch.Samples.emplace_back();
            sample.Key = keys.Key;
            sample.MirrorKey = keys.MirrorKey;
            sample.Move = static_cast<uint16_t>(MakeMoveCode(e.SrcSq, e.DstSq));
            sample.MirrorMove = static_cast<uint16_t>(MirrorMove(sample.Move));
            sample.Result = r;
            sample.Parity = (s - 1) % 2;
            sample.Ply = s;
            r = -r;
        }
        batch.GameEnds.push_back(static_cast<uint32_t>(batch.Samples.size()));
    };
    // Exceptions must stop here, because this also runs on the reader's thread, where one that
    // escapes would end the program.
    try {
        batch.Unreadable = !ReadGames(path, game, take);
    } catch (const std::exception& e) {
        // Out of memory, say: told like a file that cannot be read.
        batch.Unreadable = true;
        batch.Problem = e.what();
    }
}

// The files of a run, read in list order: on the caller's thread, or once
// started, by a thread of its own that keeps a bounded number of files ready.
class TFileReader {
public:
    TFileReader(const std::vector<std::string>& files, const TBookMakeSettings& settings)
        : m_Files(files)
        , m_Settings(settings)
    {
    }
    ~TFileReader()
    {
        {
            // Set under the lock so that Work cannot miss it between testing its condition and
            // going to sleep. The join then waits for a file that is still being parsed.
            std::lock_guard lock(m_Mutex);
            m_Stop = true;
        }
        m_Changed.notify_all();
        if (m_Thread.joinable())
            m_Thread.join();
    }

    void Start()
    {
        m_Thread = std::thread([this] { Work(); });
    }

    // The batch of file i; files are asked for in order.
    void Next(size_t i, TFileBatch& batch)
    {
        // Without a running thread the file is read right here; with one, i is not used and the
        // batches come in list order.
        if (!m_Thread.joinable()) {
            ReadFileBatch(m_Files[i], m_Settings, m_Game, batch);
            return;
        }
        std::unique_lock lock(m_Mutex);
        // Work ends after the last file or an unreadable one, so asking for more after that would
        // wait for ever. Run stops at both.
        m_Changed.wait(lock, [&] { return !m_Ready.empty(); });
        batch = std::move(m_Ready.front());
        m_Ready.pop_front();
        lock.unlock();
        // Wakes Work, which may be waiting for room in the queue.
        m_Changed.notify_all();
    }

private:
    static constexpr size_t kAhead = 64;

    void Work()
    {
        // The thread replays games on a position of its own and leaves m_Game to the caller's
        // thread.
        TccPosition game;
        for (size_t i = 0; i < m_Files.size(); ++i) {
            TFileBatch batch;
            {
                std::unique_lock lock(m_Mutex);
                m_Changed.wait(lock, [&] { return m_Stop || m_Ready.size() < kAhead; });
                if (m_Stop)
                    return;
            }
            // Parsed outside the lock, so that Next can take finished batches meanwhile. With a
            // single producer the queue cannot pass kAhead, although the room was tested earlier.
            ReadFileBatch(m_Files[i], m_Settings, game, batch);
            // Noted before the batch is moved into the queue.
            const bool last = batch.Unreadable;
            {
                std::lock_guard lock(m_Mutex);
                m_Ready.push_back(std::move(batch));
            }
            m_Changed.notify_all();
            if (last)
                return; // the run ends there
        }
    }

    // References, so the list and the settings must outlive the reader.
    const std::vector<std::string>& m_Files;
    const TBookMakeSettings& m_Settings;
    TccPosition m_Game;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<TFileBatch> m_Ready;
    bool m_Stop = false;
};

// Makes up for synchronous=OFF, under which SQLite does not wait for the disk. It belongs after
// the book is closed: closing any descriptor of a file drops the process's POSIX locks on it,
// including those SQLite relies on. Failures are not reported.
void FlushToDisk(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Surplus arguments are ignored, so the zeros do no harm. The text must ask for nothing but %d, at
// most seven of them, and is cut at 511 bytes.
std::string Format(const char* format, int a = 0, int b = 0, int c = 0, int d = 0, int e = 0, int f = 0, int g = 0)
{
    char text[512];
    std::snprintf(text, sizeof text, format, a, b, c, d, e, f, g);
    return text;
}

std::string Format(int id, int a = 0, int b = 0, int c = 0, int d = 0, int e = 0, int f = 0)
{
    return Format(LoadStr(id), a, b, c, d, e, f);
}

// The last line of a run: files and games each counted by its own name.
constexpr const char* SummaryFormat
    = "   %d个棋谱文件, %d局棋, 失败%d局, 成功%d局, 忽略%d局.开局库共有%d个局面, %d个着发.";

// Removes the book a run created and then had nothing to write into.
void RemoveNewBook(std::unique_ptr<TBookFile>& book, const std::string& path)
{
    // The connection is closed before its file is removed.
    book.reset();
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

std::string FormatText(int id, const std::string& value)
{
    char text[512];
    std::snprintf(text, sizeof text, LoadStr(id), value.c_str());
    return text;
}

} // namespace

// Files come folder by folder and sorted within each, so the same folder gives the same order on
// each run. A folder that is missing or unreadable adds nothing.
std::vector<std::string> ListGameFiles(const std::string& folder, bool includeSubDirs)
{
    std::vector<std::filesystem::path> folders;
    ListFolder(folder, includeSubDirs, folders);
    std::vector<std::string> files;
    for (const auto& f : folders) {
        std::vector<std::string> here;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(f, ec)) {
            const std::string ext = LowerExtension(entry.path());
            if (!entry.is_directory(ec) && (ext == ".pgn" || ext == ".xqf"))
                here.push_back(entry.path().string());
        }
        std::sort(here.begin(), here.end());
        files.insert(files.end(), here.begin(), here.end());
    }
    return files;
}

// Lines are kept for WriteLogFile as well as passed on, so whatever should reach the log must be
// said before that call.
void TBookMaker::Say(const std::string& line)
{
    LogLines.push_back(line);
    if (Log)
        Log(line);
}

TBookMaker::TOutcome TBookMaker::Run(const TBookMakeSettings& settings)
{
    Error.clear();
    LogLines.clear();
    Files = Games = Failed = Ignored = PositionsWritten = MovesWritten = 0;
    std::error_code ec;
    // Tested first, so that an existing file is neither changed nor removed by the clean-up
    // further down.
    if (std::filesystem::exists(settings.BookPath, ec)) {
        Error = "开局库文件(" + settings.BookPath + ")已经存在，请换一个文件名。";
        return omRefused;
    }
    std::unique_ptr<TBookFile> book;
    try {
        book = TBookFile::Create(settings.BookPath);
    } catch (const TSqliteError& e) {
        Error = e.what();
        return omRefused;
    }
    // The new book is nothing until the run ends: its commits are not waited
    // for one by one; the finished file is flushed to disk once, at the end.
    book->Database().Exec("PRAGMA synchronous=OFF");
    Say(LoadStr(4001));
    const std::vector<std::string> files = ListGameFiles(settings.Folder, settings.IncludeSubDirs);
    if (files.empty()) {
        RemoveNewBook(book, settings.BookPath);
        Error = "棋谱目录(" + settings.Folder + ")中没有pgn或xqf棋谱文件，没有制作开局库。";
        Say(Error);
        return omNoFiles;
    }
    const auto start = std::chrono::steady_clock::now();
    Files = static_cast<int>(files.size());
    TccBook builder;
    builder.MaxPly = settings.MaxPly;
    builder.MinPlies = settings.MinPlies;
    std::copy(std::begin(settings.Stages), std::end(settings.Stages), std::begin(builder.Stages));
    Say(Format(4002, Files));
    Say(LoadStr(4003));

    // Files are read (and their games replayed) ahead, on a second thread
    // when there is a second core, and taken in list order: the book is the
    // same either way.
    TFileReader reader(files, settings);
    // hardware_concurrency may return 0 when the count is unknown; the files are then read on this
    // thread.
    if (settings.ReadAhead && std::thread::hardware_concurrency() > 1)
        reader.Start();
    TFileBatch batch;
    for (size_t i = 0; i < files.size(); ++i) {
        reader.Next(i, batch);
        if (batch.Unreadable) {
            Error = "无法读取棋谱文件(" + files[i] + ")" + (batch.Problem.empty() ? "" : ": " + batch.Problem)
                + "，制作中断，开局库中没有写入着法。";
            Say(Error);
            // A run that is cut short leaves the book file in place with a log beside it, unlike
            // the cases with no files or no usable games, which remove the book.
            WriteLogFile(settings);
            return omCutShort;
        }
        Games += batch.Games;
        Failed += batch.Failed;
        Ignored += batch.Ignored;
        try {
            uint32_t from = 0;
            // Cuts Samples into games: ends of 40 and 70 give samples 0 to 39, then 30 samples
            // from 40 on.
            for (uint32_t end : batch.GameEnds) {
                builder.AddGame(batch.Samples.data() + from, end - from);
                from = end;
            }
        } catch (const std::bad_alloc&) {
            Error = "内存不足，制作中断，开局库中没有写入着法。";
            Say(Error);
            WriteLogFile(settings);
            return omCutShort;
        }
        if (Progress)
            Progress(static_cast<int>(i + 1), Files);
    }

    // Reached when each game failed, was ignored or gave no sample.
    if (builder.Map.empty()) {
        RemoveNewBook(book, settings.BookPath);
        Error = Format("没有一局棋可以用来制作开局库(共%d局棋, 失败%d局, 忽略%d局: 结果不详或不足%d步)，"
                       "没有制作开局库。",
            Games, Failed, Ignored, settings.MinPlies);
        Say(Error);
        return omNoGames;
    }
    Say(LoadStr(4004));
    try {
        builder.WriteBook(*book, Progress);
    } catch (const std::exception& e) {
        Error = std::string("写入开局库失败(") + e.what() + ")，制作中断，开局库不完整。";
        Say(Error);
        WriteLogFile(settings);
        return omCutShort;
    }
    // Closing comes first, so that SQLite has finished with the file before it is flushed.
    book.reset();
    FlushToDisk(settings.BookPath);
    PositionsWritten = builder.PositionsWritten;
    MovesWritten = builder.MovesWritten;
    const long long ms
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    const long long hours = ms / 3600000, minutes = ms / 60000 - hours * 60, seconds = ms / 1000 - (ms / 60000) * 60;
    char elapsed[80];
    std::snprintf(elapsed, sizeof elapsed, "%02lld:%02lld:%02lld", hours, minutes, seconds);
    Say(FormatText(4005, elapsed));
    // The successful games include the ignored ones: 10 games with 2 failed and 3 ignored are
    // shown as 8 successful.
    Say(Format(SummaryFormat, Files, Games, Failed, Games - Failed, Ignored, PositionsWritten, MovesWritten));
    WriteLogFile(settings);
    return omDone;
}

// Puts the settings before the lines said so far and writes them as GBK with CRLF line ends to the
// book's path plus ".log", replacing an older log. Write errors are not reported.
void TBookMaker::WriteLogFile(const TBookMakeSettings& s) const
{
    std::vector<std::string> lines = {
        "提取步数:" + std::to_string(s.MaxPly),
        "棋谱至少步数:" + std::to_string(s.MinPlies),
        s.UndecidedAsDraw ? "结果不详的棋谱当和棋处理." : "过滤掉结果不详的棋谱.",
    };
    // The order must match Stages, whose limits 2 and 10 are set in Passes.
    const char* groups[3] = {"第1~2步的过滤条件", "3~10步的过滤条件", "11步以后的过滤条件"};
    for (int g = 0; g < 3; ++g) {
        lines.push_back(groups[g]);
        lines.push_back("至少出现的盘数:" + std::to_string(s.Stages[g].MinGames));
        lines.push_back("至少赢盘数:" + std::to_string(s.Stages[g].MinWins));
        lines.push_back("至少分数(赢2分,和1分，输0分):" + std::to_string(s.Stages[g].MinScore));
    }
    lines.push_back("");
    lines.insert(lines.end(), LogLines.begin(), LogLines.end());
    std::ofstream out(s.BookPath + ".log", std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines)
        out << Utf8ToGbk(line) << "\r\n";
}
