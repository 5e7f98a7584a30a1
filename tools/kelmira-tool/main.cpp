#include "BookCommands.h"
#include "GamesCommand.h"
#include "MatchCommand.h"
#include "ToolCommands.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    int code;
    if (!args.empty() && args[0] == "match") {
        QCoreApplication app(argc, argv);
        code = RunMatchCommand(args, std::cout, std::cerr);
    } else if (!args.empty() && args[0] == "book") {
        code = RunBookCommand(args, std::cout, std::cerr);
    } else if (!args.empty() && args[0] == "games") {
        code = RunGamesCommand(args, std::cout, std::cerr);
    } else {
        code = RunToolCommand(args, std::cout, std::cerr);
    }
    std::cout.flush();
    return code;
}
