// quillan-cli: the engine without a window, for scripting, testing and measuring.

#include "CliArguments.h"
#include "CliCommand.h"
#include "CliDocument.h"

#include "pdf/render/PDFEngine.h"

#include <iostream>

using namespace quillan::cli;

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // A bare call is a usage error, so the overview goes to standard error with ExitUsage; asked
    // for by name, below, it goes to standard output with status 0.
    if (arguments.empty()) {
        std::cerr << CliOverview();
        return ExitUsage;
    }
    const std::string& name = arguments[0];
    if (name == "--help" || name == "-h" || name == "help") {
        std::cout << CliOverview();
        return 0;
    }
    if (name == "--version") {
        std::cout << "quillan-cli " << QUILLAN_VERSION << "\n";
        return 0;
    }
    const TCliCommand* command = FindCliCommand(name);
    if (!command) {
        std::cerr << "quillan-cli: unknown subcommand '" << name << "'\n" << CliOverview();
        return ExitUsage;
    }
    // Parsing and running share this try: a command may still raise ECliUsageError after its
    // arguments parsed, and the user gets the same message, synopsis and status.
    try {
        const TCliArguments parsed(*command, {arguments.begin() + 1, arguments.end()});
        if (parsed.GetHelpWanted()) {
            std::cout << CliCommandHelp(*command);
            return 0;
        }
        // Comes after the help check, so help is printed without starting the engine, and before
        // Run, which needs it.
        quillan::PDFInitializeEngine();
        return command->Run(parsed);
    } catch (const ECliUsageError& error) {
        std::cerr << "quillan-cli " << command->Name << ": " << error.what() << "\n"
                  << "usage: " << CliSynopsis(*command) << "\n"
                  << "('quillan-cli " << command->Name << " --help' tells more)\n";
        return ExitUsage;
    }
}
