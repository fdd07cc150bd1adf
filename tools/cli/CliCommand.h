#pragma once

#include <string>
#include <vector>

namespace quillan::cli {

class TCliArguments;

// An option of a subcommand: "--dpi" with the name of its value ("D"), or a flag without one.
struct TCliOption {
    std::string Name;
    std::string ValueName;
    std::string Help;
    // A second spelling ("-o" for "--output").
    std::string Alias = {};
};

// A subcommand: its operands (FILE first), its options, what it prints, and the function that
// runs it and gives the exit status.
struct TCliCommand {
    std::string Name;
    std::vector<std::string> Operands;
    std::vector<TCliOption> Options;
    // One line for the overview.
    std::string Summary;
    // What the subcommand's --help adds below the option list.
    std::string Description;
    int (*Run)(const TCliArguments& arguments) = nullptr;
};

// Each subcommand's file makes its entry; the dispatch table lists them in order.
TCliCommand CliInfoCommand();
TCliCommand CliCheckCommand();
TCliCommand CliRenderCommand();
TCliCommand CliTextCommand();
TCliCommand CliFindCommand();
TCliCommand CliFieldsCommand();
TCliCommand CliFillCommand();

// Every subcommand the tool knows, in the order the usage lists them.
const std::vector<TCliCommand>& CliCommands();
const TCliCommand* FindCliCommand(const std::string& name);

// The usage line of the subcommand: "quillan-cli render FILE [--page N] ...".
std::string CliSynopsis(const TCliCommand& command);
// The subcommand's whole help text, and the overview of every subcommand.
std::string CliCommandHelp(const TCliCommand& command);
std::string CliOverview();

} // namespace quillan::cli
