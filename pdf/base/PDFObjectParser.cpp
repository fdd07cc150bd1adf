/*
 * Reads object definitions straight from the bytes of the file, given their offset. ReadObjectData
 * parses the header (number, generation, "obj") and lets FindBodyEnd locate the end of the body;
 * ReadIndirectObject then copies those bytes, while ReadObject parses them. The end is found by
 * searching for keywords, not by parsing, so the helpers must tell a real "endobj" from one inside
 * stream data or belonging to a nested header. Reading moves the parser's shared current position.
 */
#include "PDFObjectParser.h"

#include "pdf/common/PDFExceptions.h"

#include <cstring>

namespace quillan {

int64_t TPDFObjectParser::Find(std::string_view keyword, int64_t from) const
{
    size_t found = GetData().find(keyword, static_cast<size_t>(from));
    return found == std::string_view::npos ? npos : static_cast<int64_t>(found);
}

int64_t TPDFObjectParser::FindObjectHeader(int64_t from, int64_t limit) const
{
    for (int64_t position = from;;) {
        int64_t found = Find(" obj", position);
        if (found == npos || found >= limit)
            return npos;
        // Returns the position of the space before "obj": in "5 0 obj" that is 3. The digit test
        // passes over text such as "an obj".
        if (found > 0 && FData[found - 1] >= '0' && FData[found - 1] <= '9')
            return found;
        position = found + 1;
    }
}

int64_t TPDFObjectParser::FindDataEndAround(int64_t start, int64_t end) const
{
    // Only the body up to the endobj is searched: most objects hold no stream.
    const std::string_view body = GetData().substr(0, static_cast<size_t>(end));
    size_t found = body.find("stream", static_cast<size_t>(start));
    // Skips the "stream" inside "endstream", which would otherwise be taken for the opening
    // keyword.
    while (found != std::string_view::npos && found >= 3 && body.substr(found - 3, 3) == "end")
        found = body.find("stream", found + 1);
    if (found == std::string_view::npos || static_cast<int64_t>(found) == start)
        return npos;
    const int64_t keyword = static_cast<int64_t>(found);
    // The keyword itself, after the dictionary (or the reference to one) and before the data's
    // line end; a word in a string or a name is no keyword.
    const uint8_t before = FData[keyword - 1];
    const int64_t after = keyword + 6;
    if (!(TPDFUtils::IsWhiteSpace(before) || before == '>') || after >= FDataLength ||
        !(FData[after] == '\r' || FData[after] == '\n' || FData[after] == ' '))
        return npos;
    int64_t first = Find("endstream", after);
    // An "endstream" before the endobj means that the endobj lies outside the data and is the real
    // end. An object header on the way means that the endstream found belongs to another object.
    if (first == npos || first < end || FindObjectHeader(start, first) != npos)
        return npos;
    // The data hold the endobj. The object ends at the endobj that directly follows an
    // endstream (the data may show that keyword too); without one, at the first endstream.
    int64_t checked = first;
    for (int64_t endStream = first; endStream != npos; endStream = Find("endstream", endStream + 9)) {
        // A header between two endstreams shows that the search has left this object, so the later
        // ones no longer count.
        if (FindObjectHeader(checked, endStream) != npos)
            break;
        checked = endStream;
        int64_t next = endStream + 9;
        while (next < FDataLength && TPDFUtils::IsWhiteSpace(FData[next]))
            ++next;
        if (GetData().substr(static_cast<size_t>(next), 6) == "endobj")
            return next;
    }
    return first + 9;
}

int64_t TPDFObjectParser::FindBodyEnd(int64_t start) const
{
    bool innerHeaderSeen = false;
    for (int64_t position = start;;) {
        int64_t end = Find("endobj", position);
        int64_t limit = end == npos ? FDataLength : end;
        int64_t header = FindObjectHeader(position, limit);
        if (header != npos) {
            // The next endobj is taken to close the inner object. In "<< 2 0 obj 7 endobj >>
            // endobj" the first endobj is passed over and the second ends the body. Several
            // headers before one endobj still skip only that one.
            innerHeaderSeen = true;
            position = header + 4;
            continue;
        }
        if (end == npos)
            return FDataLength;
        if (!innerHeaderSeen) {
            int64_t pastData = FindDataEndAround(start, end);
            return pastData == npos ? end : pastData;
        }
        innerHeaderSeen = false;
        position = end + 6;
    }
}

int64_t TPDFObjectParser::ReadNumber()
{
    if (!SkipSpaces(true) || !TPDFUtils::IsHexDigit(FCurrent))
        TPDFUtils::Abort();
    uint64_t value = 0;
    while (!GetEOF() && !TPDFUtils::IsWhiteSpace(FCurrent)) {
        if (IsTokenDelimiter(FCurrent) || FCurrent == '<' || FCurrent == '>')
            break;
        if (FCurrent == '.') {
            // A fraction of zeros is dropped, so "12.00" reads as 12, while "12.5" aborts.
            while (ReadNext() && !TPDFUtils::IsWhiteSpace(FCurrent)) {
                if (FCurrent != '0')
                    TPDFUtils::Abort();
            }
            break;
        }
        value = value * 10 + TPDFUtils::ByteToHexDigit(FCurrent);
        ReadNext();
    }
    // Clearing the top bit keeps the result from being negative, even when a long run of digits
    // has wrapped around.
    return static_cast<int64_t>(value & 0x7FFFFFFFFFFFFFFF);
}

TPDFObjectBody TPDFObjectParser::ReadObjectData(int64_t offset)
{
    if (offset < 0 || offset >= FDataLength)
        TPDFUtils::Abort();
    SetCurrentPosition(offset);
    TPDFObjectBody body;
    body.Number = static_cast<int32_t>(ReadNumber());
    body.Generation = static_cast<int32_t>(ReadNumber());
    if (!SkipSpaces(true) || !IsKeywordAt("obj"))
        TPDFUtils::Abort();
    // The position still stands at the keyword, so the body starts three bytes further on.
    body.Start = FCurrentPosition + 3;
    body.End = FindBodyEnd(body.Start);
    return body;
}

TPDFPtr<TPDFIndirectObject> TPDFObjectParser::ReadIndirectObject(int64_t offset)
{
    TPDFObjectBody body = ReadObjectData(offset);
    auto object = MakePDF<TPDFIndirectObject>();
    object->FNumber = body.Number;
    object->FGeneration = body.Generation;
    object->FData.assign(reinterpret_cast<const char*>(FData + body.Start), static_cast<size_t>(body.End - body.Start));
    return object;
}

TPDFBasePtr TPDFObjectParser::ReadObject(int64_t offset)
{
    TPDFObjectBody body = ReadObjectData(offset);
    TPDFPlainStructureParser parser(FRepository);
    TPDFBasePtr object = parser.ReadObject(GetData().substr(static_cast<size_t>(body.Start), static_cast<size_t>(body.End - body.Start)), 0);
    // Parsing may yield no object, and null is then returned. The body does not include the
    // header, so number and generation are set here.
    if (object) {
        object->FNumber = body.Number;
        object->FGeneration = body.Generation;
    }
    return object;
}

} // namespace quillan
