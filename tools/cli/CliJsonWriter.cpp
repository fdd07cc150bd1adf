/*
 * Streams JSON text piece by piece, without building a tree. Each value passes through Separate,
 * which uses a stack with one flag per open bracket to decide on commas. The caller has to balance
 * the brackets and give a key before each object member, as neither is checked.
 */
#include "CliJsonWriter.h"

#include <cmath>
#include <cstdio>

namespace quillan::cli {

void TCliJsonWriter::Separate()
{
    // A value after its key takes no comma, as the key has already placed it.
    if (FAfterKey) {
        FAfterKey = false;
        return;
    }
    if (!FHasValue.empty()) {
        if (FHasValue.back())
            FStream << ',';
        FHasValue.back() = true;
    }
}

void TCliJsonWriter::Open(char bracket)
{
    Separate();
    FStream << bracket;
    FHasValue.push_back(false);
}

void TCliJsonWriter::Close(char bracket)
{
    // An empty stack after the pop means the outermost bracket has closed, which ends the line.
    FHasValue.pop_back();
    FStream << bracket;
    if (FHasValue.empty())
        FStream << '\n';
}

void TCliJsonWriter::Key(std::string_view name)
{
    String(name);
    FStream << ':';
    // Set after String, whose own Separate would clear the flag.
    FAfterKey = true;
}

void TCliJsonWriter::String(std::string_view text)
{
    Separate();
    FStream << '"';
    for (const char c : text) {
        // As unsigned, UTF-8 bytes from 0x80 up pass through unchanged instead of looking like
        // control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            FStream << '\\' << c;
        } else if (c == '\n') {
            FStream << "\\n";
        } else if (c == '\t') {
            FStream << "\\t";
        } else if (c == '\r') {
            FStream << "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            FStream << escaped;
        } else {
            FStream << c;
        }
    }
    FStream << '"';
}

void TCliJsonWriter::Number(double value, int decimals)
{
    if (!std::isfinite(value)) {
        // Null places its own comma, so this has to return before Separate runs below.
        Null();
        return;
    }
    Separate();
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string number = text;
    // "612.00" becomes "612." and then "612". The test for a point protects the zeros of "100"
    // when no decimals are asked for.
    if (number.find('.') != std::string::npos) {
        number.erase(number.find_last_not_of('0') + 1);
        if (number.back() == '.')
            number.pop_back();
    }
    // -0.001 at two decimals is "-0.00", trimmed to "-0".
    if (number == "-0")
        number = "0";
    FStream << number;
}

void TCliJsonWriter::Integer(long long value)
{
    Separate();
    FStream << value;
}

void TCliJsonWriter::Bool(bool value)
{
    Separate();
    FStream << (value ? "true" : "false");
}

void TCliJsonWriter::Null()
{
    Separate();
    FStream << "null";
}

void TCliJsonWriter::Box(const TRectF& box, int decimals)
{
    BeginArray();
    for (float value : {box.Left, box.Bottom, box.Right, box.Top})
        Number(value, decimals);
    EndArray();
}

} // namespace quillan::cli
