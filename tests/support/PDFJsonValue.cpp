/*
 * Turns text into a tree of TJsonValue by recursive descent. ParseValue looks at the next
 * character and hands over to the parser for that kind, and the array and object parsers call it
 * again for what they hold. They share one position, FAt, which moves forward as text is consumed.
 * A false result ends the whole parse, and ParseJson then drops the half-filled value.
 */
#include "PDFJsonValue.h"

#include <cstdlib>

namespace quillan::test {

namespace {

class TJsonParser {
public:
    explicit TJsonParser(const std::string& text) : FText(text) {}

    // Expects a freshly made value, since the parsers append to its members. The depth grows by
    // one per enclosing array or object; beyond 100 the parse fails instead of using up the stack.
    bool ParseValue(TJsonValue& value, int depth = 0)
    {
        SkipSpace();
        if (depth > 100 || FAt >= FText.size())
            return false;
        const char c = FText[FAt];
        if (c == '{')
            return ParseObject(value, depth);
        if (c == '[')
            return ParseArray(value, depth);
        if (c == '"') {
            value.Kind = TJsonValue::TKind::String;
            return ParseString(value.String);
        }
        if (Literal("true") || Literal("false")) {
            value.Kind = TJsonValue::TKind::Bool;
            // The first character was taken before Literal moved the position, so it still tells
            // true from false.
            value.Bool = c == 't';
            return true;
        }
        // Null needs no assignment because a new value already has that kind.
        if (Literal("null"))
            return true;
        return ParseNumber(value);
    }

    bool AtEnd()
    {
        SkipSpace();
        return FAt == FText.size();
    }

private:
    void SkipSpace()
    {
        while (FAt < FText.size() && (FText[FAt] == ' ' || FText[FAt] == '\n' || FText[FAt] == '\r' || FText[FAt] == '\t'))
            ++FAt;
    }

    // Moves past the word only on a match, so a failed try leaves the position for the next one.
    // Near the end of the text compare sees a shorter piece, and "tr" does not match "true".
    bool Literal(const char* word)
    {
        const std::string text(word);
        if (FText.compare(FAt, text.size(), text) != 0)
            return false;
        FAt += text.size();
        return true;
    }

    // Gathers the characters a number may contain, then lets strtod judge them. The first one
    // after an optional minus must be a digit, which refuses "-", ".5" and "+1".
    bool ParseNumber(TJsonValue& value)
    {
        const size_t start = FAt;
        if (FAt < FText.size() && FText[FAt] == '-')
            ++FAt;
        const size_t digits = FAt;
        while (FAt < FText.size() && std::string_view("0123456789.eE+-").find(FText[FAt]) != std::string_view::npos)
            ++FAt;
        if (FAt == digits || FText[digits] < '0' || FText[digits] > '9')
            return false;
        char* end = nullptr;
        const std::string number = FText.substr(start, FAt - start);
        value.Number = std::strtod(number.c_str(), &end);
        value.Kind = TJsonValue::TKind::Number;
        // The whole run must have been used: in "1-2" strtod stops at the second minus, so the
        // parse fails.
        return *end == '\0';
    }

    // Starts on the opening quote and leaves the position after the closing one, with the decoded
    // text appended to out. Text that ends before the closing quote fails.
    bool ParseString(std::string& out)
    {
        ++FAt;
        while (FAt < FText.size()) {
            const char c = FText[FAt++];
            if (c == '"')
                return true;
            // The cast keeps UTF-8 bytes from 0x80 up from counting as negative, and so as control
            // characters, where char is signed.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (FAt >= FText.size())
                return false;
            const char escaped = FText[FAt++];
            switch (escaped) {
            case '"': case '\\': case '/': out += escaped; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                if (FAt + 4 > FText.size())
                    return false;
                const long code = std::strtol(FText.substr(FAt, 4).c_str(), nullptr, 16);
                FAt += 4;
                // Tests only meet escaped control characters.
                out += static_cast<char>(code);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    // A comma must be followed by another value, so "[1,]" fails when ParseValue meets the
    // bracket.
    bool ParseArray(TJsonValue& value, int depth)
    {
        value.Kind = TJsonValue::TKind::Array;
        ++FAt;
        SkipSpace();
        if (FAt < FText.size() && FText[FAt] == ']')
            return ++FAt, true;
        while (true) {
            TJsonValue element;
            if (!ParseValue(element, depth + 1))
                return false;
            value.Array.push_back(std::move(element));
            SkipSpace();
            if (FAt >= FText.size())
                return false;
            if (FText[FAt++] == ']')
                return true;
            // The position has already moved past the character tested for the bracket, hence the
            // step back by one.
            if (FText[FAt - 1] != ',')
                return false;
        }
    }

    bool ParseObject(TJsonValue& value, int depth)
    {
        value.Kind = TJsonValue::TKind::Object;
        ++FAt;
        SkipSpace();
        if (FAt < FText.size() && FText[FAt] == '}')
            return ++FAt, true;
        while (true) {
            SkipSpace();
            std::string key;
            if (FAt >= FText.size() || FText[FAt] != '"' || !ParseString(key))
                return false;
            SkipSpace();
            if (FAt >= FText.size() || FText[FAt++] != ':')
                return false;
            TJsonValue member;
            // A repeated key fails the parse, so {"a":1,"a":2} is refused rather than one of the
            // two values silently winning.
            if (!ParseValue(member, depth + 1) || value.Object.contains(key))
                return false;
            value.Object.emplace(std::move(key), std::move(member));
            SkipSpace();
            if (FAt >= FText.size())
                return false;
            if (FText[FAt++] == '}')
                return true;
            if (FText[FAt - 1] != ',')
                return false;
        }
    }

    // Held by reference, so the text has to outlive the parser.
    const std::string& FText;
    size_t FAt = 0;
};

} // namespace

// An absent key, or a value that is not an object, gives a shared null value, so lookups by key
// can be chained without checks. An absent member and one that is null look the same. Lookup by
// index differs: it throws when out of range.
const TJsonValue& TJsonValue::operator[](const std::string& key) const
{
    static const TJsonValue none;
    auto found = Object.find(key);
    return found == Object.end() ? none : found->second;
}

std::optional<TJsonValue> ParseJson(const std::string& text)
{
    TJsonParser parser(text);
    TJsonValue value;
    // AtEnd refuses anything but white space after the value, such as "1 2".
    if (!parser.ParseValue(value) || !parser.AtEnd())
        return std::nullopt;
    return value;
}

} // namespace quillan::test
