/*
 * Holds the table of subcommands and derives lookup, usage line and help texts from it. Because
 * everything reads the same entries, a subcommand added to the table appears in the lookup and the
 * overview without further changes. The exit status list in the overview is fixed text and has to
 * be kept up by hand.
 */
#include "CliCommand.h"

#include <algorithm>

namespace quillan::cli {

const std::vector<TCliCommand>& CliCommands()
{
    // Built on the first call and never changed, so pointers to its entries stay valid for later
    // users such as TCliArguments.
    static const std::vector<TCliCommand> commands = {
        CliInfoCommand(), CliCheckCommand(), CliRenderCommand(), CliTextCommand(), CliFindCommand(),
        CliFieldsCommand(), CliFillCommand(),
    };
    return commands;
}

// The name must match exactly; an unknown one gives null.
const TCliCommand* FindCliCommand(const std::string& name)
{
    for (const TCliCommand& command : CliCommands())
        if (command.Name == name)
            return &command;
    return nullptr;
}

std::string CliSynopsis(const TCliCommand& command)
{
    std::string text = "quillan-cli " + command.Name;
    for (const std::string& operand : command.Operands)
        text += " " + operand;
    for (const TCliOption& option : command.Options) {
        // The alias is preferred as the shorter form: "--output" with alias "-o" and value "OUT"
        // shows as [-o OUT].
        text += " [" + (option.Alias.empty() ? option.Name : option.Alias);
        if (!option.ValueName.empty())
            text += " " + option.ValueName;
        text += "]";
    }
    return text;
}

std::string CliCommandHelp(const TCliCommand& command)
{
    std::string text = "usage: " + CliSynopsis(command) + "\n\n" + command.Summary + "\n";
    if (!command.Options.empty())
        text += "\noptions:\n";
    for (const TCliOption& option : command.Options) {
        std::string left = "  " + option.Name;
        if (!option.Alias.empty())
            left = "  " + option.Alias + ", " + option.Name;
        if (!option.ValueName.empty())
            left += " " + option.ValueName;
        // Pads to column 24 but keeps at least two spaces: "  --password PW" has 15 characters and
        // grows to 24, while a left part of 30 grows to 32.
        left.resize(std::max<size_t>(left.size() + 2, 24), ' ');
        text += left + option.Help + "\n";
    }
    // Written by hand because the parser handles help itself and no option entry exists for it;
    // its spacing matches column 24.
    text += "  -h, --help            print this help\n";
    if (!command.Description.empty())
        text += "\n" + command.Description;
    return text;
}

std::string CliOverview()
{
    std::string text = "usage: quillan-cli SUBCOMMAND FILE [OPTIONS]\n"
                       "       quillan-cli SUBCOMMAND --help | --help | --version\n\n"
                       "The Quillan PDF engine from the command line.\n\nsubcommands:\n";
    for (const TCliCommand& command : CliCommands()) {
        std::string left = "  " + command.Name;
        // Same padding with column 10, so "  check" with 7 characters gets three spaces.
        left.resize(std::max<size_t>(left.size() + 2, 10), ' ');
        text += left + command.Summary + "\n";
    }
    text += "\nExit status: 0 success, 1 usage error, 2 file not readable or not a PDF, 3 wrong or\n"
            "missing password, 4 no such page, 5 nothing found, 6 extracting text not permitted.\n";
    return text;
}

} // namespace quillan::cli
