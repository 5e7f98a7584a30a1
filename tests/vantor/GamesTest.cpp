// Whole games: the engine against itself from varied openings, and against a
// random mover.
#include "Search.h"
#include "TestPositions.h"
#include "VantorProtocol.h"

#include "rules/ccMoveGen.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <random>

namespace {

// Plays through the protocol object, as the front end would, waiting for each bestmove.
class TProtocolPlayer {
public:
    TProtocolPlayer()
        : m_Engine([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (line.rfind("bestmove", 0) == 0) {
                m_Best = line;
                m_Changed.notify_all();
            }
        })
    {
    }

    // The engine's move as text ("" for the bare word); fails the test on a hang.
    std::string Move(const std::string& positionCommand, const std::string& go)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Best.clear();
        }
        m_Engine.HandleLine(positionCommand);
        m_Engine.HandleLine(go);
        std::unique_lock<std::mutex> lock(m_Mutex);
        const bool answered = m_Changed.wait_for(lock, std::chrono::seconds(30), [this] { return !m_Best.empty(); });
        EXPECT_TRUE(answered) << "no bestmove for " << positionCommand;
        if (!answered)
            return "hang";
        return m_Best.size() > 9 ? m_Best.substr(9, 4) : "";
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::string m_Best;
    TVantorProtocol m_Engine;
};

TEST(Games, SelfPlayFromVariedOpeningsStaysLegalAndEnds)
{
    std::mt19937 rng(2024);
    TProtocolPlayer player;
    int finished = 0, mates = 0, repetitions = 0;
    const int games = 200;
    for (int g = 0; g < games; ++g) {
        TccPosition game;
        // A few random plies so that no two games are alike.
        const int opening = 2 + static_cast<int>(rng() % 7);
        for (int i = 0; i < opening; ++i) {
            const std::vector<int> moves = GenerateLegalMoves(game);
            game.AppendMove(moves[rng() % moves.size()]);
        }
        std::map<std::string, int> seen;
        const std::string go = "go depth " + std::to_string(1 + g % 3);
        for (int ply = 0; ply < 200; ++ply) {
            if (game.IsMated()) {
                ++mates;
                break;
            }
            if (++seen[game.GetFen()] >= 3) {
                ++repetitions;
                break;
            }
            const std::string text = player.Move(game.GetEngineFen(), go);
            ASSERT_NE(text, "hang");
            const int move = text.size() == 4 ? MoveOf(text) : 0;
            ASSERT_TRUE(move && game.IsLegalMove(SrcOf(move), DstOf(move)))
                << "game " << g << " illegal " << text << " in " << game.GetFen();
            game.AppendMove(move);
        }
        ++finished;
    }
    EXPECT_EQ(finished, games);
    EXPECT_GT(mates + repetitions, 0);
}

TEST(Games, BeatsARandomMoverEveryGame)
{
    std::mt19937 rng(77);
    TSearch search(1 << 18);
    for (int g = 0; g < 20; ++g) {
        const int engineSide = g % 2;
        TccPosition game;
        int winner = -1;
        for (int ply = 0; ply < 400 && winner < 0; ++ply) {
            if (game.IsMated()) {
                winner = 1 - game.m_Side;
                break;
            }
            int move;
            if (game.m_Side == engineSide) {
                TEngineBoard board;
                board.SetPosition(game);
                TSearchLimits limits;
                limits.Depth = 3;
                search.Prepare();
                move = search.Run(board, limits).BestMove;
            } else {
                const std::vector<int> moves = GenerateLegalMoves(game);
                move = moves[rng() % moves.size()];
            }
            ASSERT_TRUE(game.IsLegalMove(SrcOf(move), DstOf(move)));
            game.AppendMove(move);
        }
        EXPECT_EQ(winner, engineSide) << "game " << g;
    }
}

} // namespace
