#pragma once

#include "CliCommand.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillan::cli {

// A command line the subcommand cannot run: the message names the argument at fault.
class ECliUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The arguments after the subcommand's name, checked against its options: every option known
// and given at most once, every value present, the operands counted.
class TCliArguments {
public:
    // Raises ECliUsageError.
    TCliArguments(const TCliCommand& command, const std::vector<std::string>& arguments);

    const TCliCommand& GetCommand() const { return *FCommand; }
    bool GetHelpWanted() const { return FHelp; }
    // The operand at the index (FILE is 0).
    const std::string& GetOperand(size_t index) const { return FOperands.at(index); }
    size_t GetOperandCount() const { return FOperands.size(); }

    bool Has(const std::string& option) const { return FValues.contains(option); }
    // The option's value, or the fallback when it was not given.
    std::string GetText(const std::string& option, const std::string& fallback = {}) const;
    // A number above 0 and at most max (a whole one when whole is set); raises for another.
    std::optional<double> GetPositive(const std::string& option, double max, bool whole = false) const;
    // A 1-based page number; raises for anything else.
    std::optional<int> GetPage(const std::string& option) const;

private:
    const TCliCommand* FCommand;
    bool FHelp = false;
    std::vector<std::string> FOperands;
    std::map<std::string, std::string> FValues;
};

// A number written alone and whole, or none.
std::optional<long long> ParseCliInteger(const std::string& text);
// A finite number written alone, or none.
std::optional<double> ParseCliNumber(const std::string& text);

} // namespace quillan::cli
