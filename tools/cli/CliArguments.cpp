/*
 * Sorts the words after a subcommand's name into operands and option values, checking them against
 * the TCliCommand as it goes. The constructor does all of this in one pass; the getters convert a
 * stored text only when asked, so a bad number is reported at that call and not at construction.
 * Both stages raise ECliUsageError. Values are stored under the option's main name even when the
 * alias was typed, so lookups must use the main name.
 */
#include "CliArguments.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quillan::cli {

namespace {

// Matches whole spellings only, without abbreviations. The pointer leads into the command's own
// list and is valid as long as that list.
const TCliOption* FindOption(const TCliCommand& command, const std::string& name)
{
    for (const TCliOption& option : command.Options)
        if (option.Name == name || (!option.Alias.empty() && option.Alias == name))
            return &option;
    return nullptr;
}

} // namespace

std::optional<long long> ParseCliInteger(const std::string& text)
{
    // Eighteen characters always fit a long long, so no overflow can arise. The character test
    // also refuses leading white space, which strtoll would skip.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("+-0123456789") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // Catches signs in the wrong place: "1-2" stops at the '-', and a lone "+" converts nothing,
    // so end is not at the terminator.
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return value;
}

std::optional<double> ParseCliNumber(const std::string& text)
{
    // Decimal notation only: no hexadecimal, no infinity, no white space.
    if (text.empty() || text.find_first_not_of("+-.0123456789eE") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // "1.2.3" stops at its second point, and "1e999" passes the character test but overflows to
    // infinity; both give none.
    if (*end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Keeps a pointer to the command, which must therefore outlive this object.
TCliArguments::TCliArguments(const TCliCommand& command, const std::vector<std::string>& arguments)
    : FCommand(&command)
{
    bool optionsEnd = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is an operand, and so is everything after "--", which lets a file name begin
        // with a dash.
        if (optionsEnd || argument == "-" || !argument.starts_with("-")) {
            FOperands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnd = true;
            continue;
        }
        // Parsing goes on after the help flag, so an unknown option beside it still raises.
        if (argument == "--help" || argument == "-h") {
            FHelp = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> value;
        // Only long options split at '=': "--dpi=150" gives name "--dpi" and value "150", and
        // "--dpi=" gives an empty value that still counts as given.
        if (const size_t equals = argument.find('='); argument.starts_with("--") && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        const TCliOption* option = FindOption(command, name);
        if (!option)
            throw ECliUsageError("unknown option " + name);
        // Testing the main name catches a repetition that mixes alias and full spelling.
        if (FValues.contains(option->Name))
            throw ECliUsageError("option " + option->Name + " is given more than once");
        if (option->ValueName.empty()) {
            if (value)
                throw ECliUsageError("option " + option->Name + " takes no value");
            FValues[option->Name] = {};
            continue;
        }
        if (!value) {
            if (i + 1 >= arguments.size())
                throw ECliUsageError("option " + option->Name + " needs a value (" + option->ValueName + ")");
            // Takes the next argument as it is, even one starting with a dash.
            value = arguments[++i];
        }
        FValues[option->Name] = *value;
    }
    // Help needs no operands, so their count is unchecked here and GetOperand may then throw.
    if (FHelp)
        return;
    // The number of operands present is also the index of the first missing one.
    if (FOperands.size() < command.Operands.size())
        throw ECliUsageError("missing " + command.Operands[FOperands.size()]);
    // A last operand named "NAME..." takes one or more arguments.
    const bool repeated = !command.Operands.empty() && command.Operands.back().ends_with("...");
    if (FOperands.size() > command.Operands.size() && !repeated)
        throw ECliUsageError("unexpected argument '" + FOperands[command.Operands.size()] + "'");
}

std::string TCliArguments::GetText(const std::string& option, const std::string& fallback) const
{
    auto found = FValues.find(option);
    return found == FValues.end() ? fallback : found->second;
}

std::optional<double> TCliArguments::GetPositive(const std::string& option, double max, bool whole) const
{
    auto found = FValues.find(option);
    if (found == FValues.end())
        return std::nullopt;
    const std::string& text = found->second;
    // An empty integer result converts to an empty double, so one test below covers both kinds.
    const std::optional<double> value = whole ? std::optional<double>(ParseCliInteger(text)) : ParseCliNumber(text);
    if (!value || !(*value > 0) || *value > max) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", max);
        throw ECliUsageError(option + " '" + text + "' is not " + (whole ? "a whole number" : "a number") +
                             " above 0 and at most " + limit);
    }
    return value;
}

std::optional<int> TCliArguments::GetPage(const std::string& option) const
{
    auto found = FValues.find(option);
    if (found == FValues.end())
        return std::nullopt;
    const std::optional<long long> page = ParseCliInteger(found->second);
    // The upper bound keeps the cast to int in range.
    if (!page || *page < 1 || *page > 1000000000)
        throw ECliUsageError("page '" + found->second + "' is not a page number: pages start at 1");
    return static_cast<int>(*page);
}

} // namespace quillan::cli
