#pragma once

#include "EngineBoard.h"
#include "Search.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Protocol text of the search's reports: "info depth ...", "info currmove ..."
// and "bestmove ..." lines, without their line ends.
std::string InfoText(const TSearchInfo& info);
std::string CurrentMoveText(const TCurrentMove& current);
std::string BestMoveText(const TSearchResult& result);

// The engine's side of the front end's protocol. Lines come in through
// HandleLine (one command each, without its line end); everything the engine
// says goes to the output function, one line per call, from the calling
// thread or the search thread but never from both at once.
class TVantorProtocol {
public:
    // ttEntries: size of the search's transposition table (rounded down to a power of two).
    // now: the search's clock in milliseconds (see TSearch::Now); empty for the steady clock.
    explicit TVantorProtocol(std::function<void(const std::string&)> output, size_t ttEntries = size_t(1) << 20,
        std::function<int64_t()> now = {});
    ~TVantorProtocol();

    // Returns false after "quit".
    bool HandleLine(const std::string& line);
    // Waits until no search runs (for tests and shutdown).
    void WaitForSearch();

private:
    void Say(const std::string& line);
    void SetPosition(const std::vector<std::string>& words, size_t first);
    void Go(const std::vector<std::string>& words);
    void StopSearch();
    // Searches the fixed bench positions and says the total node count last.
    void Bench();

    std::function<void(const std::string&)> m_Output;
    std::mutex m_OutputMutex;
    TEngineBoard m_Board;
    std::unique_ptr<TSearch> m_Search;
    // With Threads above 1: searches that share the main one's table and run beside it.
    std::vector<std::unique_ptr<TSearch>> m_Helpers;
    std::thread m_Thread;
    bool m_Ponder = false;
    int m_MultiPv = 1;
};
