#include "GamesCommand.h"

#include "records/PgnWriter.h"
#include "rules/Gbk.h"
#include "rules/ccKeys.h"
#include "rules/ccMoveGen.h"
#include "rules/ccPosition.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

constexpr const char* kUsage
    = "usage: kelmira-tool games OUT_DIR --count N [--per-file K] [--seed S]\n"
      "  N random legal games (40 to 160 plies, with results) written as PGN files (GBK, Chinese moves)\n"
      "  into OUT_DIR, K games a file (1). Openings repeat as in real collections: the early plies\n"
      "  mostly follow one preferred move per position, later ones are random.\n";

bool Number(const std::string& text, unsigned long long& value)
{
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size() && value > 0;
}

// How often the preferred move of a position is played at a ply.
double PreferredShare(int ply)
{
    return ply <= 12 ? 0.85 : ply <= 30 ? 0.5 : 0.0;
}

void PlayGame(TccPosition& game, std::mt19937_64& random, int number)
{
    game.LoadFen(TccPosition::StartFen);
    game.ResetTags();
    const int length = std::uniform_int_distribution<int>(40, 160)(random);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    for (int ply = 1; ply <= length; ++ply) {
        const std::vector<int> moves = GenerateLegalMoves(game);
        if (moves.empty())
            break;
        size_t pick;
        if (share(random) < PreferredShare(ply)) {
            const TBookKeys keys = GetBookKeys(game.m_Pieces.data(), game.m_Side);
            pick = static_cast<size_t>((keys.Key * 0x9E3779B97F4A7C15ull) >> 32) % moves.size();
        } else {
            pick = std::uniform_int_distribution<size_t>(0, moves.size() - 1)(random);
        }
        game.AppendMove(moves[pick]);
    }
    game.Index = game.LastIndex();
    const int outcome = std::uniform_int_distribution<int>(0, 99)(random);
    game.Result = outcome < 40 ? "1-0" : outcome < 70 ? "0-1" : outcome < 97 ? "1/2-1/2" : "*";
    game.Event = Utf8ToGbk("随机对局");
    game.Round = std::to_string(number);
    game.Red = Utf8ToGbk("红方");
    game.Black = Utf8ToGbk("黑方");
}

} // namespace

int RunGamesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    unsigned long long count = 0, perFile = 1, seed = 1;
    std::string folder;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == "--count" && hasValue)
            ok = Number(args[++i], count);
        else if (a == "--per-file" && hasValue)
            ok = Number(args[++i], perFile);
        else if (a == "--seed" && hasValue)
            ok = Number(args[++i], seed);
        else if (folder.empty() && !a.starts_with("--"))
            folder = a;
        else
            ok = false;
        if (!ok) {
            err << "kelmira-tool: bad games argument: " << a << "\n" << kUsage;
            return 1;
        }
    }
    if (folder.empty() || count == 0) {
        err << kUsage;
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::mt19937_64 random(seed);
    TccPosition game;
    std::string text;
    unsigned long long files = 0;
    for (unsigned long long n = 1; n <= count; ++n) {
        PlayGame(game, random, static_cast<int>(n));
        if (!text.empty())
            text += "\r\n";
        text += MakePgnText(game);
        if (n % perFile == 0 || n == count) {
            char name[32];
            std::snprintf(name, sizeof name, "%07llu.pgn", ++files);
            std::ofstream file(std::filesystem::path(folder) / name, std::ios::binary | std::ios::trunc);
            file << text;
            if (!file) {
                err << "kelmira-tool: cannot write " << (std::filesystem::path(folder) / name).string() << "\n";
                return 1;
            }
            text.clear();
        }
    }
    out << count << " games in " << files << " files\n";
    return 0;
}
