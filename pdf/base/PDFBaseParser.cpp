/*
 * Turns a run of bytes into PDF objects by recursive descent. A shared cursor, FCurrentPosition
 * with its byte mirrored in FCurrent, is moved by the reading methods, so bytes must be set with
 * SetData before reading starts. DoReadObject looks at one byte to choose a reader; arrays and
 * dictionaries call back into it for their contents, and FDepth bounds that recursion. A reader
 * starts with the cursor on the object's first byte and normally leaves it just past the last one.
 * Truncated input ends in TPDFUtils::Abort in some places and in a partial or null result in
 * others.
 */
#include "PDFBaseParser.h"

#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFWarnings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillan {

namespace {

bool IsDigit(uint8_t byte)
{
    return byte >= '0' && byte <= '9';
}

bool IsLineEnd(uint8_t byte)
{
    return byte == '\r' || byte == '\n';
}

} // namespace

// Counts the nesting of arrays and dictionaries while one is read.
class TPDFNestingGuard {
public:
    // The matching decrement sits in the destructor so that FDepth is also restored when an
    // exception leaves a half-read array or dictionary.
    explicit TPDFNestingGuard(TPDFBaseParser& parser) : FParser(parser) { ++FParser.FDepth; }
    ~TPDFNestingGuard() { --FParser.FDepth; }

private:
    TPDFBaseParser& FParser;
};

bool TPDFBaseParser::SkipTooDeepObject()
{
    // Must run before the guard raises FDepth and while the cursor is still on the opening
    // bracket. The outermost array sees FDepth 0 and the 256th level sees 255, so both are read;
    // the 257th sees 256 and is skipped.
    if (FDepth < MaxNestingDepth)
        return false;
    // Only the nesting is given up: the objects around it are read as usual. The bytes are
    // stepped over by counting brackets, without recursion, and strings and comments are
    // passed whole so that brackets inside them do not count.
    PDFWarn("Object", "Arrays and dictionaries nested more than " + std::to_string(MaxNestingDepth) +
                          " levels deep are left out.");
    // One counter serves both bracket kinds. In "[[1](])]" it goes 1, 2, 1, the string "(])" is
    // passed whole, and the last ']' brings it to 0 and ends the loop.
    int64_t depth = 0;
    int64_t position = FCurrentPosition;
    while (position < FDataLength) {
        const uint8_t byte = FData[position];
        // The double '<' has to be tested before the single one further down, or a dictionary
        // would be taken for a hexadecimal string.
        if (byte == '[' || (byte == '<' && position + 1 < FDataLength && FData[position + 1] == '<')) {
            ++depth;
            position += byte == '[' ? 1 : 2;
        } else if (byte == ']' || (byte == '>' && position + 1 < FDataLength && FData[position + 1] == '>')) {
            position += byte == ']' ? 1 : 2;
            if (--depth <= 0)
                break;
        } else if (byte == '(') {
            int64_t strings = 0;
            for (; position < FDataLength; ++position) {
                // The byte after a backslash is stepped over unseen, so an escaped bracket does
                // not change the string's own nesting count.
                if (FData[position] == '\\')
                    ++position;
                else if (FData[position] == '(')
                    ++strings;
                else if (FData[position] == ')' && --strings == 0)
                    break;
            }
            ++position;
        } else if (byte == '%') {
            while (position < FDataLength && !IsLineEnd(FData[position]))
                ++position;
        } else if (byte == '<') {
            while (position < FDataLength && FData[position] != '>')
                ++position;
            ++position;
        } else {
            ++position;
        }
    }
    // The steps above can run past the end, for instance after a string that is never closed,
    // hence the limit.
    SetCurrentPosition(std::min(position, FDataLength));
    return true;
}

void TPDFBaseParser::SetData(std::string_view data, int64_t position)
{
    // The parser keeps a pointer into the caller's bytes and no copy, so they must outlive the
    // reading. The length has to be set before the position, which is clamped against it. FDepth,
    // FSeparatedHex and the saved position are left as they were.
    FData = reinterpret_cast<const uint8_t*>(data.data());
    FDataLength = static_cast<int64_t>(data.size());
    SetCurrentPosition(position);
}

void TPDFBaseParser::SetCurrentPosition(int64_t position)
{
    // Out-of-range positions are clamped to 0 or to the data length, so callers may pass end + 1.
    // FCurrent is refreshed here and becomes 0 at the end of the data, whereas ReadNext leaves the
    // last byte in it when it fails.
    FCurrentPosition = position < 0 ? 0 : (position > FDataLength ? FDataLength : position);
    FCurrent = FCurrentPosition < FDataLength ? FData[FCurrentPosition] : 0;
}

TPDFBasePtr TPDFBaseParser::ReadObject(std::string_view data, int64_t position)
{
    SetData(data, position);
    return DoReadObject();
}

TPDFPtr<TPDFDictionary> TPDFBaseParser::ReadDictionary(std::string_view data)
{
    SetData(data, 0);
    return DoReadDictionary();
}

bool TPDFBaseParser::SkipSpaces(bool ignoreComments)
{
    // Here FCurrent keeps its old value, while running out during the loop sets it to 0. Callers
    // should rely on the result and not on FCurrent after a false.
    if (FCurrentPosition >= FDataLength)
        return false;
    while (FCurrentPosition < FDataLength) {
        uint8_t byte = FData[FCurrentPosition];
        if (TPDFUtils::IsWhiteSpace(byte)) {
            ++FCurrentPosition;
        } else if (byte == '%' && ignoreComments) {
            while (FCurrentPosition < FDataLength && !IsLineEnd(FData[FCurrentPosition]))
                ++FCurrentPosition;
        } else {
            FCurrent = byte;
            return true;
        }
    }
    FCurrent = 0;
    return false;
}

bool TPDFBaseParser::IsKeywordAt(std::string_view keyword) const
{
    // The length is compared first so that memcmp does not read beyond the data.
    return FDataLength - FCurrentPosition >= static_cast<int64_t>(keyword.size()) &&
           std::memcmp(FData + FCurrentPosition, keyword.data(), keyword.size()) == 0;
}

TPDFBasePtr TPDFBaseParser::DoReadObject()
{
    // Holds a comment found right at the starting position. It becomes the result when
    // NeedReadObjectAfterComment says to stop there or when nothing but spaces and comments
    // follows; otherwise the object after it is returned. A comment behind leading spaces is
    // passed over by SkipSpaces instead.
    TPDFBasePtr comment;
    if (!GetEOF() && FCurrent == '%') {
        int64_t start = FCurrentPosition + 1;
        int64_t end = start;
        while (end < FDataLength && !IsLineEnd(FData[end]))
            ++end;
        comment = MakePDF<TPDFComment>(std::string(reinterpret_cast<const char*>(FData + start), static_cast<size_t>(end - start)));
        SetCurrentPosition(end + 1);
        if (!NeedReadObjectAfterComment())
            return comment;
    }
    if (!SkipSpaces(true))
        return comment;

    switch (FCurrent) {
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
    case '+': case '-': case '.': {
        TPDFBasePtr number = ReadNumericObject();
        // DoReadNumber itself does not return null; the fallback serves overrides of
        // ReadNumericObject that do.
        return number ? number : ReadCompositeObject();
    }
    case '(':
        return DoReadString();
    case '/':
        return DoReadName();
    case '[':
        return DoReadArray();
    case 't': case 'f': case 'n': {
        TPDFBasePtr keyword = ReadKeywordObject();
        return keyword ? keyword : ReadCompositeObject();
    }
    default:
        return ReadCompositeObject();
    }
}

TPDFBasePtr TPDFBaseParser::ReadKeywordObject()
{
    if (IsKeywordAt("true")) {
        SetCurrentPosition(FCurrentPosition + 4);
        return MakePDF<TPDFBoolean>(true);
    }
    if (IsKeywordAt("false")) {
        SetCurrentPosition(FCurrentPosition + 5);
        return MakePDF<TPDFBoolean>(false);
    }
    if (IsKeywordAt("null")) {
        SetCurrentPosition(FCurrentPosition + 4);
        return MakePDF<TPDFNull>();
    }
    return nullptr;
}

TPDFBasePtr TPDFBaseParser::ReadCompositeObject()
{
    // A token up to a delimiter; a '>' ends it and belongs to it. A lone delimiter is a token
    // of its own so that reading always moves on.
    int64_t start = FCurrentPosition;
    // With the cursor on "<48>" the token is the whole "<48>", since '<' does not end a token. On
    // "]" the loop stops at once and the step below takes that one byte, without which a caller
    // reading in a loop would stay in place.
    int64_t end = start;
    while (end < FDataLength) {
        uint8_t byte = FData[end];
        if (TPDFUtils::IsWhiteSpace(byte) || IsTokenDelimiter(byte))
            break;
        ++end;
        if (byte == '>')
            break;
    }
    if (end == start && end < FDataLength)
        ++end;
    SetCurrentPosition(end);
    return MakePDF<TPDFString>(std::string(reinterpret_cast<const char*>(FData + start), static_cast<size_t>(end - start)));
}

int32_t TPDFBaseParser::ReadExponent()
{
    bool negative = false;
    if (!GetEOF() && (FCurrent == '+' || FCurrent == '-')) {
        negative = FCurrent == '-';
        if (!ReadNext())
            TPDFUtils::Abort();
    }
    uint32_t value = 0;
    // The end test is needed as well as the digit test: at the end of the data ReadNext leaves the
    // last digit in FCurrent, and the loop would go on with it forever. With no digits the
    // exponent is 0, which leaves the number unchanged.
    while (!GetEOF() && IsDigit(FCurrent)) {
        value = value * 10 + (FCurrent - '0');
        ReadNext();
    }
    if (!GetEOF() && (FCurrent == '.' || FCurrent == ','))
        TPDFUtils::Abort();
    return static_cast<int32_t>(negative ? 0u - value : value);
}

double TPDFBaseParser::ReadDigits(uint32_t& wrapped)
{
    // Works on raw pointers for speed of access and moves the cursor once at the end, which also
    // refreshes FCurrent. Without digits it returns 0 and does not move, so ".5" has an integer
    // part of 0.
    const uint8_t* p = FData + FCurrentPosition;
    const uint8_t* end = FData + FDataLength;
    uint64_t exact = 0;
    double value = 0;
    int count = 0;
    for (; p < end && IsDigit(*p); ++p, ++count) {
        unsigned digit = *p - '0';
        // The wrapping and the real value are built side by side because the caller learns only
        // afterwards whether a decimal point follows. For "4294967297" wrapped ends as 1 while the
        // returned real is 4294967297.
        wrapped = wrapped * 10 + digit;
        // Eighteen digits fit in 64 bits without overflow. The nineteenth moves the sum into a
        // double, and later digits continue there.
        if (count < 18)
            exact = exact * 10 + digit;
        else
            value = (count == 18 ? static_cast<double>(exact) : value) * 10 + digit;
    }
    SetCurrentPosition(p - FData);
    return count <= 18 ? static_cast<double>(exact) : value;
}

double TPDFBaseParser::ReadFraction()
{
    static constexpr double PowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
                                             1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    const uint8_t* p = FData + FCurrentPosition;
    const uint8_t* end = FData + FDataLength;
    uint64_t digits = 0;
    int count = 0;
    // Digits past the eighteenth change the value by less than a double can hold.
    for (; p < end && IsDigit(*p); ++p) {
        if (count < 18) {
            digits = digits * 10 + static_cast<unsigned>(*p - '0');
            ++count;
        }
    }
    SetCurrentPosition(p - FData);
    // The count stops at 18, the last index of the table. "25" gives 25 / 100 = 0.25, and no
    // digits give 0 / 1 = 0.
    return static_cast<double>(digits) / PowersOfTen[count];
}

TPDFBasePtr TPDFBaseParser::DoReadNumber()
{
    bool negative = false;
    bool signRead = false;
    if (FCurrent == '+' || FCurrent == '-') {
        signRead = true;
        negative = FCurrent == '-';
        if (!ReadNext())
            TPDFUtils::Abort();
        // A doubled minus counts as one, so "--5" is read as -5.
        if (negative && FCurrent == '-' && !ReadNext())
            TPDFUtils::Abort();
    }

    // Integers keep 32-bit wrap-around; reals accumulate their integer part exactly so that
    // large coordinates survive. Digits are gathered as integers and converted once, which
    // is both faster and more exact than adding a tenth per digit.
    uint32_t integerPart = 0;
    double realIntegerPart = ReadDigits(integerPart);
    // Without a point or comma the number is an integer and reading stops here, so an exponent is
    // considered only for numbers with a decimal separator.
    if (GetEOF() || (FCurrent != '.' && FCurrent != ',')) {
        // Negating as unsigned keeps the wrap-around defined, where negating the smallest 32-bit
        // integer as signed would overflow.
        int32_t value = static_cast<int32_t>(negative ? 0u - integerPart : integerPart);
        return MakePDF<TPDFInteger>(value);
    }

    if (!ReadNext())
        return MakePDF<TPDFDouble>(negative ? -realIntegerPart : realIntegerPart);
    // A minus straight after the point applies to the whole number if no sign came before: "12.-7"
    // becomes -12.7. If no digit follows the minus, the number ends at the point and the minus is
    // left for the next object.
    if (FCurrent == '-' && !signRead) {
        if (FCurrentPosition + 1 < FDataLength && IsDigit(FData[FCurrentPosition + 1])) {
            negative = true;
            ReadNext();
        } else {
            return MakePDF<TPDFDouble>(realIntegerPart);
        }
    }

    double fraction = ReadFraction();
    double value = realIntegerPart + fraction;
    if (!GetEOF() && FCurrent == 'E') {
        if (!ReadNext())
            TPDFUtils::Abort();
        // The sign is applied after scaling, so "-1.5E3" is 1.5 * 1000 = 1500 and then -1500.
        value *= std::pow(10.0, ReadExponent());
    }
    return MakePDF<TPDFDouble>(negative ? -value : value);
}

void TPDFBaseParser::ReadEscape(std::string& bytes)
{
    // Entered with the cursor on the backslash and left on the last byte of the escape, not after
    // it, because the loop in DoReadString begins with ReadNext.
    if (!ReadNext())
        TPDFUtils::Abort();
    uint8_t byte = FCurrent;
    if (IsDigit(byte)) {
        unsigned value = byte - '0';
        // Up to two more digits join the first, in base 8: "\101" gives 1, 8, 65, which is 'A'. A
        // byte that is no digit is given back with ReadPrev, so in "\53)" the bracket still closes
        // the string. Values above 255 keep their low eight bits.
        for (int i = 0; i < 2; ++i) {
            if (!ReadNext())
                TPDFUtils::Abort();
            if (!IsDigit(FCurrent)) {
                ReadPrev();
                break;
            }
            value = value * 8 + (FCurrent - '0');
        }
        bytes += static_cast<char>(value & 0xFF);
        return;
    }
    switch (byte) {
    // A backslash before a line end continues the line and adds nothing; a carriage return and
    // line feed pair counts as one line end.
    case '\n':
        return;
    case '\r':
        if (ReadNext() && FCurrent != '\n')
            ReadPrev();
        return;
    case 'b': bytes += '\b'; return;
    case 'f': bytes += '\f'; return;
    case 'n': bytes += '\n'; return;
    case 'r': bytes += '\r'; return;
    case 't': bytes += '\t'; return;
    // Escaped brackets and backslashes arrive here and are added as plain bytes, without touching
    // the nesting depth in DoReadString.
    default: bytes += static_cast<char>(byte); return;
    }
}

TPDFBasePtr TPDFBaseParser::DoReadString()
{
    std::string bytes;
    // Starts at 1 for the opening bracket under the cursor, which the first ReadNext steps past.
    // Balanced inner brackets stay in the text, and the bracket that brings the depth to 0 ends
    // the string.
    int depth = 1;
    while (ReadNext()) {
        uint8_t byte = FCurrent;
        switch (byte) {
        case '\r':
            // Line ends are normalised: a carriage return, with or without a line feed after it,
            // is stored as a single '\n'.
            bytes += '\n';
            if (!ReadNext())
                TPDFUtils::Abort();
            if (FCurrent != '\n')
                ReadPrev();
            break;
        case '(':
            ++depth;
            bytes += '(';
            break;
        case ')':
            if (--depth == 0) {
                ReadNext();
                return MakePDF<TPDFString>(DecryptString(std::move(bytes)));
            }
            bytes += ')';
            break;
        case '\\':
            ReadEscape(bytes);
            break;
        default:
            bytes += static_cast<char>(byte);
            break;
        }
    }
    // Reached when the data ends before the closing bracket. The bytes gathered so far are dropped
    // and DecryptString is not called.
    return MakePDF<TPDFString>();
}

std::string TPDFBaseParser::ReadNameText()
{
    // Steps over the slash. A delimiter or space right after it gives an empty name, while a slash
    // as the last byte of the data aborts.
    if (!ReadNext())
        TPDFUtils::Abort();
    std::string name;
    while (FCurrentPosition < FDataLength) {
        uint8_t byte = FData[FCurrentPosition];
        if (TPDFUtils::IsWhiteSpace(byte) || IsTokenDelimiter(byte) || byte == '<' || byte == '>')
            break;
        if (byte == '#') {
            // Two hexadecimal digits after '#' form one byte, so "#41" is 4 * 16 + 1 = 65, 'A'.
            // With fewer than two, the '#' and a single digit are kept as written: "#4G" stays
            // "#4G".
            bool firstHex = FCurrentPosition + 1 < FDataLength && TPDFUtils::IsHexDigit(FData[FCurrentPosition + 1]);
            bool secondHex = firstHex && FCurrentPosition + 2 < FDataLength && TPDFUtils::IsHexDigit(FData[FCurrentPosition + 2]);
            if (secondHex) {
                name += static_cast<char>(TPDFUtils::ByteToHexDigit(FData[FCurrentPosition + 1]) * 16 +
                                          TPDFUtils::ByteToHexDigit(FData[FCurrentPosition + 2]));
                FCurrentPosition += 3;
            } else {
                name += '#';
                ++FCurrentPosition;
                if (firstHex)
                    name += static_cast<char>(FData[FCurrentPosition++]);
            }
            continue;
        }
        name += static_cast<char>(byte);
        ++FCurrentPosition;
    }
    // The loop moves FCurrentPosition directly, so this call is what brings FCurrent back in step
    // with it.
    SetCurrentPosition(FCurrentPosition);
    return name;
}

TPDFBasePtr TPDFBaseParser::DoReadName()
{
    return MakePDF<TPDFName>(ReadNameText());
}

TPDFBasePtr TPDFBaseParser::DoReadArray()
{
    if (SkipTooDeepObject())
        return MakePDF<TPDFArray>();
    TPDFNestingGuard guard(*this);
    if (!ReadNext())
        TPDFUtils::Abort();
    auto array = MakePDF<TPDFArray>();
    // If the data ends before ']', the elements read so far are still returned. SkipSpaces also
    // drops comments here, so they do not become elements.
    while (SkipSpaces(true)) {
        if (FCurrent == ']') {
            ReadNext();
            break;
        }
        TPDFBasePtr element = DoReadObject();
        if (!element)
            break;
        array->Add(element);
    }
    return array;
}

TPDFPtr<TPDFDictionary> TPDFBaseParser::DoReadDictionary()
{
    // A null result means there was no dictionary at the cursor; leading spaces and comments have
    // been passed by then, but nothing else.
    if (!SkipSpaces(true) || !IsKeywordAt("<<"))
        return nullptr;
    if (SkipTooDeepObject())
        return CreateDictionary();
    TPDFNestingGuard guard(*this);
    SetCurrentPosition(FCurrentPosition + 2);
    TPDFPtr<TPDFDictionary> dictionary = CreateDictionary();
    while (SkipSpaces(true)) {
        if (FCurrent == '/') {
            std::string key = ReadNameText();
            if (!SkipSpaces(true))
                TPDFUtils::Abort();
            // The flag holds for one value only. It is saved and put back, also on an exception,
            // because a nested dictionary sets it for its own keys and the parser may be used
            // again after a failure.
            bool separatedHex = FSeparatedHex;
            FSeparatedHex = key == "Panose";
            TPDFBasePtr value;
            try {
                value = DoReadObject();
            } catch (...) {
                FSeparatedHex = separatedHex;
                throw;
            }
            FSeparatedHex = separatedHex;
            if (value)
                dictionary->Add(key, value);
        } else if (FCurrent == '>') {
            ReadNext();
            ReadNext();
            break;
        } else {
            // A byte that is neither a key nor the closing bracket ends the dictionary. The
            // entries read so far are kept and the cursor stays on that byte.
            break;
        }
    }
    return dictionary;
}

TPDFBasePtr TPDFBaseParser::ReadHexadecimalString()
{
    if (!ReadNext())
        TPDFUtils::Abort();
    std::string bytes;
    for (;;) {
        // Data that runs out between digit pairs after white space gives null, as in "<41 ", while
        // "<41" aborts at the step after the second digit.
        if (!SkipSpaces(true))
            return nullptr;
        if (FCurrent == '>')
            break;
        uint8_t high = TPDFUtils::ByteToHexDigit(FCurrent);
        if (!ReadNext())
            TPDFUtils::Abort();
        // With FSeparatedHex set, "<0 2 0B>" yields the bytes 0, 2 and 11. Without it white space
        // between two digits is ignored, so "<4 1>" is the single byte 65.
        if (FSeparatedHex && TPDFUtils::IsWhiteSpace(FCurrent)) {
            bytes += static_cast<char>(high);
            continue;
        }
        if (!FSeparatedHex && !SkipSpaces(true))
            TPDFUtils::Abort();
        if (FCurrent == '>') {
            // A missing last digit counts as 0, so "<4>" gives 4 * 16 = 64. The cursor stays on
            // '>', which ends the loop on the next round.
            bytes += static_cast<char>(high * 16);
            continue;
        }
        uint8_t low = TPDFUtils::ByteToHexDigit(FCurrent);
        bytes += static_cast<char>(high * 16 + low);
        if (!ReadNext())
            TPDFUtils::Abort();
    }
    ReadNext();
    return MakePDF<TPDFString>(DecryptString(std::move(bytes)));
}

} // namespace quillan
