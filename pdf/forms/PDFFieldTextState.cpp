/*
 * Reads a default appearance string in one pass: tokens are gathered as operands until an operator
 * arrives, which uses them and clears them. Font, spacing and scaling operators become fields;
 * other operators, apart from BT, ET, q and Q, are copied with their operands into the command
 * bytes in the order they came. Thus "0 g /Helv 12 Tf" gives the command line "0 g", the font name
 * Helv and the size 12. Operands are views into the input, so they hold just while the caller's
 * string lives.
 */
#include "PDFFieldTextState.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace quillan {

namespace {

bool IsDelimiter(char c)
{
    return std::string_view("()<>[]{}/%").find(c) != std::string_view::npos;
}

bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

// The next token: a name (with its slash), a number, an operator, or one delimited object
// ((string), <hex>, [array]) taken whole.
std::string_view NextToken(std::string_view text, size_t& position)
{
    // An empty result means the end of the text, which is what ends the loop in Parse.
    while (position < text.size() && IsWhite(text[position]))
        ++position;
    if (position >= text.size())
        return {};
    const size_t start = position;
    const char c = text[position];
    // Depth counts nested openers of the same kind, so "(a(b)c)" is one token and "<<...>>" closes
    // at its second ">". An object that is never closed runs to the end of the text.
    if (c == '(' || c == '[' || c == '<') {
        const char close = c == '(' ? ')' : (c == '[' ? ']' : '>');
        int depth = 0;
        while (position < text.size()) {
            const char d = text[position++];
            if (c == '(' && d == '\\') {
                // An escaped parenthesis must not change the depth. A backslash at the very end
                // moves position past the text, hence the min below.
                ++position;
                continue;
            }
            if (d == c)
                ++depth;
            else if (d == close && --depth == 0)
                break;
        }
        return text.substr(start, std::min(position, text.size()) - start);
    }
    // The first character is taken whatever it is, so a stray ")" becomes a token and the scan
    // always moves on.
    ++position;
    while (position < text.size() && !IsWhite(text[position]) && !IsDelimiter(text[position]))
        ++position;
    return text.substr(start, position - start);
}

bool ParseNumber(std::string_view token, double& value)
{
    if (token.empty())
        return false;
    // strtod needs a terminated string, which a view does not promise. The whole token must be
    // used up, so "12pt" is no number.
    std::string copy(token);
    char* end = nullptr;
    value = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size() && std::isfinite(value);
}

bool IsOperator(std::string_view token)
{
    return !token.empty() && (std::isalpha(static_cast<unsigned char>(token[0])) || token[0] == '\'' || token[0] == '"');
}

} // namespace

TPDFInteractiveFormFieldTextState TPDFInteractiveFormFieldTextState::Parse(std::string_view defaultAppearance)
{
    TPDFInteractiveFormFieldTextState state;
    std::vector<std::string_view> operands;
    size_t position = 0;
    // A DA string is a line or two; a huge one is damage.
    defaultAppearance = defaultAppearance.substr(0, 4096);
    for (;;) {
        std::string_view token = NextToken(defaultAppearance, position);
        if (token.empty())
            break;
        if (!IsOperator(token) || token == "true" || token == "false" || token == "null") {
            if (operands.size() < 64)
                operands.push_back(token);
            continue;
        }
        double number = 0;
        // Only the last operand is parsed, since the operators handled here take their number
        // there.
        const bool lastIsNumber = !operands.empty() && ParseNumber(operands.back(), number);
        if (token == "Tf") {
            if (operands.size() >= 2 && lastIsNumber && operands[operands.size() - 2].starts_with("/")) {
                state.FFontName = std::string(operands[operands.size() - 2].substr(1));
                // A negative size counts by its amount: "-12 Tf" gives 12.
                state.FFontSize = std::clamp(std::fabs(number), 0.0, 1000.0);
                state.FHasFont = true;
            }
        } else if (token == "Tc") {
            if (lastIsNumber)
                state.FCharacterSpacing = std::clamp(number, -1000.0, 1000.0);
        } else if (token == "Tw") {
            if (lastIsNumber)
                state.FWordSpacing = std::clamp(number, -1000.0, 1000.0);
        } else if (token == "Tz") {
            if (lastIsNumber)
                state.FHorizontalScaling = std::clamp(number, 1.0, 1000.0);
        } else if (token != "BT" && token != "ET" && token != "q" && token != "Q") {
            // Text objects and saved states are the appearance's own business.
            for (std::string_view operand : operands) {
                state.FCommandsAsBytes += operand;
                state.FCommandsAsBytes += ' ';
            }
            state.FCommandsAsBytes += token;
            state.FCommandsAsBytes += '\n';
        }
        operands.clear();
    }
    return state;
}

} // namespace quillan
