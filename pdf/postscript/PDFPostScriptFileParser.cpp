/*
 * Turns PostScript text into objects, choosing a reader by the first byte of each one.
 * ReadNextObject makes that choice, and procedures and arrays come back to it through ReadList,
 * with one depth count for both. What no other reader takes becomes a token, and a token other
 * than a boolean becomes an operator. The readers share the position held by the base parser and
 * leave it just past what they took, so the next call goes on from there.
 */
#include "PDFPostScriptFileParser.h"

#include "PDFPostScriptInterpreter.h"

#include "pdf/common/PDFExceptions.h"

#include <algorithm>

namespace quillan {

namespace {

bool IsDigit(uint8_t byte)
{
    return byte >= '0' && byte <= '9';
}

// Keeps the nesting of procedures and arrays within bounds.
class TProcedureDepthGuard {
public:
    // The limit is tested before the count goes up, so 100 nested levels are accepted and the
    // 101st aborts.
    explicit TProcedureDepthGuard(int& depth) : FDepth(depth)
    {
        if (FDepth >= TPDFPostScriptFileParser::MaxProcedureDepth)
            TPDFUtils::Abort();
        ++FDepth;
    }
    ~TProcedureDepthGuard() { --FDepth; }

private:
    int& FDepth;
};

} // namespace

TPDFPostScriptFileParser::TPDFPostScriptFileParser(std::string data) : FOwnedData(std::move(data))
{
    // The data must come from the member, as the parameter has been moved from.
    SetData(FOwnedData, 0);
}

bool TPDFPostScriptFileParser::IsPostScriptDelimiter(uint8_t byte)
{
    return TPDFUtils::IsWhiteSpace(byte) || byte == '%' || byte == '/' || byte == '(' || byte == ')' || byte == '[' ||
           byte == ']' || byte == '{' || byte == '}';
}

std::string TPDFPostScriptFileParser::ReadToken()
{
    int64_t start = FCurrentPosition;
    int64_t end = start;
    while (end < FDataLength && !IsPostScriptDelimiter(FData[end]))
        ++end;
    // A lone delimiter is a token of its own, so that reading always moves on.
    if (end == start && end < FDataLength)
        ++end;
    SetCurrentPosition(end);
    return std::string(reinterpret_cast<const char*>(FData + start), static_cast<size_t>(end - start));
}

std::vector<TPDFBasePtr> TPDFPostScriptFileParser::Read(std::string_view data, int64_t position)
{
    SetData(data, position);
    return ReadList('}');
}

std::vector<TPDFBasePtr> TPDFPostScriptFileParser::ReadList(char closing)
{
    std::vector<TPDFBasePtr> objects;
    for (;;) {
        while (!GetEOF() && TPDFUtils::IsWhiteSpace(FCurrent))
            ReadNext();
        if (GetEOF())
            break;
        // A closing brace ends a procedure and, at the outer level, the whole list.
        if (FCurrent == '}' || (closing == ']' && FCurrent == ']')) {
            ReadNext();
            break;
        }
        // Inside a procedure or at the outer level a ] is no end: it comes here and is read as a
        // one-byte token, which becomes an operator.
        TPDFBasePtr object = ReadNextObject();
        if (!object)
            break;
        objects.push_back(object);
    }
    return objects;
}

TPDFBasePtr TPDFPostScriptFileParser::ReadProcedure()
{
    // The guard lives until the whole body is read, so nested procedures and arrays see this level
    // counted.
    TProcedureDepthGuard guard(FProcedureDepth);
    ReadNext();
    return MakePDF<TPDFPostScriptArray>(ReadList('}'));
}

TPDFBasePtr TPDFPostScriptFileParser::ReadLiteralArray()
{
    TProcedureDepthGuard guard(FProcedureDepth);
    ReadNext();
    return MakePDF<TPDFPostScriptArray>(ReadList(']'));
}

TPDFBasePtr TPDFPostScriptFileParser::ReadNextObject()
{
    while (!GetEOF() && TPDFUtils::IsWhiteSpace(FCurrent))
        ReadNext();
    if (GetEOF() || FCurrent == '}')
        return nullptr;

    uint8_t next = FCurrentPosition + 1 < FDataLength ? FData[FCurrentPosition + 1] : 0;
    switch (FCurrent) {
    case '%': {
        int64_t start = FCurrentPosition + 1;
        int64_t end = start;
        while (end < FDataLength && FData[end] != '\r' && FData[end] != '\n')
            ++end;
        SetCurrentPosition(end);
        return MakePDF<TPDFPostScriptComment>(std::string(reinterpret_cast<const char*>(FData + start), static_cast<size_t>(end - start)));
    }
    case '{':
        return ReadProcedure();
    case '[':
        return ReadLiteralArray();
    case '(': {
        TPDFBasePtr text = DoReadString();
        return MakePDF<TPDFPostScriptString>(static_cast<TPDFString*>(text.Get())->FValue);
    }
    case '<':
    case '>':
        if (next == FCurrent) {
            SetCurrentPosition(FCurrentPosition + 2);
            return TPDFPostScriptOperatorFactory::Instance().CreateOperator(FCurrent == '<' ? "<<" : ">>");
        }
        // A single < opens a hexadecimal string, while a single > goes on to the token reader.
        if (FCurrent == '<') {
            TPDFBasePtr text = ReadHexadecimalString();
            return MakePDF<TPDFPostScriptString>(text ? static_cast<TPDFString*>(text.Get())->FValue : std::string());
        }
        break;
    case '/': {
        ReadNext();
        // An immediately evaluated name (//name) is read as the name.
        if (!GetEOF() && FCurrent == '/')
            ReadNext();
        int64_t start = FCurrentPosition;
        int64_t end = start;
        while (end < FDataLength && !IsPostScriptDelimiter(FData[end]))
            ++end;
        SetCurrentPosition(end);
        return MakePDF<TPDFName>(std::string(reinterpret_cast<const char*>(FData + start), static_cast<size_t>(end - start)));
    }
    case '+': case '-': case '.':
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': {
        // A null result leaves the position at the first byte, so the token reader below gets the
        // whole text, as with 12abc.
        TPDFBasePtr number = ReadNumericObject();
        if (number)
            return number;
        break;
    }
    default:
        break;
    }
    return ReadCompositeObject();
}

TPDFBasePtr TPDFPostScriptFileParser::ReadNumericObject()
{
    int64_t start = FCurrentPosition;
    // A number needs a digit after its sign and point; "-|" and other such tokens are not
    // numbers.
    int64_t position = start;
    // This only looks ahead in the data and leaves the position alone, so a refusal needs no
    // reset. For -.5 it steps over the sign and the point and finds the digit 5.
    if (FData[position] == '+' || FData[position] == '-')
        ++position;
    if (position < FDataLength && FData[position] == '.')
        ++position;
    if (position >= FDataLength || !IsDigit(FData[position]))
        return nullptr;

    TPDFBasePtr number = DoReadNumber();
    // The number before # is the base: for 16#FF the value here is 16 and # is the current byte.
    if (number && number->GetObjectType() == otInteger && !GetEOF() && FCurrent == '#')
        return ReadRadixNumber(number->GetIntegerValue());
    // A number run into letters ("12abc") is a token, as the language reads it.
    if (!GetEOF() && !IsPostScriptDelimiter(FCurrent) && FCurrent != '<' && FCurrent != '>') {
        SetCurrentPosition(start);
        return nullptr;
    }
    return number;
}

// Digits count until one does not fit the base: 16#FF gives 15 * 16 + 15 = 255, and 8#19 gives 1,
// since 9 is no octal digit.
TPDFBasePtr TPDFPostScriptFileParser::ReadRadixNumber(int32_t base)
{
    ReadNext();
    std::string digits = GetEOF() ? std::string() : ReadToken();
    // The digits are consumed by now, so an unsupported base yields 0 and reading goes on after
    // them.
    if (base != 2 && base != 8 && base != 16)
        return MakePDF<TPDFInteger>(0);
    uint32_t value = 0;
    for (char digit : digits) {
        int d;
        if (digit >= '0' && digit <= '9')
            d = digit - '0';
        else if (digit >= 'a' && digit <= 'f')
            d = digit - 'a' + 10;
        else if (digit >= 'A' && digit <= 'F')
            d = digit - 'A' + 10;
        else
            break;
        if (d >= base)
            break;
        // Unsigned arithmetic wraps on overflow instead of being undefined; 16#FFFFFFFF comes out
        // as -1 after the cast.
        value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    }
    return MakePDF<TPDFInteger>(static_cast<int32_t>(value));
}

TPDFBasePtr TPDFPostScriptFileParser::ReadCompositeObject()
{
    std::string token = ReadToken();
    if (token == "true")
        return MakePDF<TPDFBoolean>(true);
    if (token == "false")
        return MakePDF<TPDFBoolean>(false);
    // An unknown name is no error at this point: the factory returns an operator that carries the
    // name.
    return TPDFPostScriptOperatorFactory::Instance().CreateOperator(token);
}

std::string TPDFPostScriptFileParser::ReadString(int64_t length, bool& complete)
{
    if (!GetEOF() && TPDFUtils::IsWhiteSpace(FCurrent))
        ReadNext();
    // The inner max keeps the upper bound from falling below 0, which clamp does not allow. With 5
    // bytes left, a length of 8 takes 5 and reports incomplete; a negative length takes none and
    // is incomplete too.
    int64_t count = std::clamp<int64_t>(FDataLength - FCurrentPosition, 0, std::max<int64_t>(length, 0));
    std::string bytes(reinterpret_cast<const char*>(FData + FCurrentPosition), static_cast<size_t>(count));
    SetCurrentPosition(FCurrentPosition + count);
    complete = count == length;
    return bytes;
}

} // namespace quillan
