/*
 * Reads the object forms that need lookahead: indirect references, and dictionaries that turn out
 * to introduce streams. A failed attempt goes back to a remembered position, so the next read
 * starts at the right byte. Stream data is cut by its Length entry when the end keyword confirms
 * it, otherwise by a search for that keyword. The same search also ends data of other kinds, with
 * a stricter test of the surrounding bytes.
 */
#include "PDFStructureParser.h"
#include "PDFDocumentRepository.h"
#include "PDFEncryptionInfo.h"

#include "pdf/common/PDFExceptions.h"
#include "PDFReaderDictionary.h"

#include <algorithm>
#include <cstring>

namespace quillan {

namespace {

bool IsDigit(uint8_t byte)
{
    return byte >= '0' && byte <= '9';
}

bool IsLetterOrDigit(uint8_t byte)
{
    return IsDigit(byte) || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// What may follow the R of an indirect reference.
bool EndsReference(const uint8_t* data, int64_t length, int64_t position)
{
    if (position >= length)
        return true;
    // "1 0 R>>" holds a reference, while in "1 0 Rx" the R only begins a longer word.
    uint8_t byte = data[position];
    return TPDFUtils::IsWhiteSpace(byte) || TPDFBaseParser::IsTokenDelimiter(byte) || byte == '<' || byte == '>';
}

} // namespace

TPDFPtr<TPDFDictionary> TPDFStructureParser::CreateDictionary()
{
    return MakePDF<TPDFReaderDictionary>(FRepository);
}

IPDFEncryptionInfo* TPDFStructureParser::GetStreamEncryption() const
{
    return FRepository ? FRepository->GetEncryptionService() : nullptr;
}

// Tries "integer integer R" and falls back to the first number alone. In "[1 2 3]" the 1 is
// followed by 2 but then by 3, not R, so the position returns to the 2, which the next call reads
// as a number of its own.
TPDFBasePtr TPDFStructureParser::ReadNumericObject()
{
    TPDFBasePtr first = DoReadNumber();
    if (first->GetObjectType() != otInteger)
        return first;
    int64_t afterFirst = GetCurrentPosition();
    // A sign or a decimal point here rules out a generation number, so no second number is tried.
    if (!SkipSpaces(true) || !IsDigit(FCurrent)) {
        SetCurrentPosition(afterFirst);
        return first;
    }
    int64_t remembered = GetCurrentPosition();
    TPDFBasePtr second = DoReadNumber();
    if (second->GetObjectType() == otInteger && SkipSpaces(true) && FCurrent == 'R' &&
        EndsReference(FData, FDataLength, FCurrentPosition + 1)) {
        SetCurrentPosition(FCurrentPosition + 1);
        return MakePDF<TPDFReference>(static_cast<TPDFInteger*>(first.Get())->FIntegerValue,
                                      static_cast<TPDFInteger*>(second.Get())->FIntegerValue);
    }
    SetCurrentPosition(remembered);
    return first;
}

TPDFBasePtr TPDFStructureParser::ReadCompositeObject()
{
    // Tested before the single '<', which would otherwise take a dictionary for a hexadecimal
    // string.
    if (IsKeywordAt("<<")) {
        TPDFPtr<TPDFDictionary> dictionary = DoReadDictionary();
        return dictionary ? DoReadStreamToken(dictionary) : nullptr;
    }
    if (FCurrent == '<')
        return ReadHexadecimalString();
    return nullptr;
}

TPDFBasePtr TPDFStructureParser::DoReadStreamToken(const TPDFPtr<TPDFDictionary>& dictionary)
{
    int64_t afterDictionary = GetCurrentPosition();
    if (SkipSpaces(true) && IsKeywordAt("stream"))
        return DoReadStream(dictionary);
    // Gives back the white space and whatever token follows, which belong to the caller.
    SetCurrentPosition(afterDictionary);
    return dictionary;
}

TPDFBasePtr TPDFStructureParser::DoReadStream(const TPDFPtr<TPDFDictionary>& dictionary)
{
    // Steps over the six letters of "stream". Spaces after it are tolerated, but a line end must
    // follow.
    SetCurrentPosition(FCurrentPosition + 6);
    while (!GetEOF() && FCurrent == ' ')
        ReadNext();
    if (GetEOF() || (FCurrent != '\r' && FCurrent != '\n'))
        TPDFUtils::Abort();
    // CR LF counts as one line end, and a lone CR or LF is accepted too. Data starts right after
    // it, so taking a byte too many or too few would shift the whole stream.
    if (FCurrent == '\r' && ReadNext() && FCurrent == '\n')
        ReadNext();
    else if (FCurrent == '\n')
        ReadNext();
    int64_t dataStart = GetCurrentPosition();

    // A missing, non-integer, zero or negative Length leaves 0 here and leads to the keyword
    // search.
    int64_t length = 0;
    TPDFBase* lengthObject = dictionary->GetObject("Length");
    if (lengthObject && lengthObject->GetObjectType() == otInteger)
        length = std::max<int64_t>(0, static_cast<TPDFInteger*>(lengthObject)->FIntegerValue);

    std::string data;
    bool haveData = false;
    if (length > 0) {
        int64_t dataEnd = std::min(FDataLength, dataStart + length);
        SetCurrentPosition(dataEnd);
        // Length is believed only when nothing but white space separates its end from the keyword.
        // For "hello", a line feed and "endstream", a Length of 5 passes, while 3 lands on "lo"
        // and is rejected.
        if (SkipSpaces(true) && IsKeywordAt("endstream")) {
            const std::string_view bytes(reinterpret_cast<const char*>(FData + dataStart),
                                         static_cast<size_t>(dataEnd - dataStart));
            if (auto* document = dynamic_cast<TPDFDocumentRepository*>(FRepository); document && document->GetFile())
                document->GetFile()->AppendCopy(data, bytes);
            else
                data.assign(bytes);
            SetCurrentPosition(FCurrentPosition + 9);
            haveData = true;
        } else {
            // The search has to start from the first data byte again, not from where the wrong
            // Length led.
            SetCurrentPosition(dataStart);
        }
    }
    if (!haveData) {
        SkipSpaces(true);
        data = DoReadData("endstream", true);
    }

    auto stream = MakePDF<TPDFStream>(dictionary.Get(), std::move(data));
    stream->FEncryptionInfo = GetStreamEncryption();
    stream->PopulateFilters();
    return stream;
}

// Returns the data before the keyword and leaves the position after the white space byte that
// follows it. For "abc\nendstream\n" from 0, the keyword is found at 4 and ends at 13, so "abc" is
// returned and the position becomes 14. Without a keyword, everything left is the data.
std::string TPDFStructureParser::DoReadData(std::string_view keyword, bool ignoreContext, bool allowBracket)
{
    const char* base = reinterpret_cast<const char*>(FData);
    std::string_view data(base, static_cast<size_t>(FDataLength));
    int64_t start = FCurrentPosition;
    int64_t searchFrom = start;
    const int64_t keywordLength = static_cast<int64_t>(keyword.size());
    for (;;) {
        size_t found = data.find(keyword, static_cast<size_t>(searchFrom));
        if (found == std::string_view::npos) {
            SetCurrentPosition(FDataLength);
            return std::string(base + start, static_cast<size_t>(FDataLength - start));
        }
        int64_t keywordStart = static_cast<int64_t>(found);
        int64_t after = keywordStart + keywordLength;
        bool matches = after >= FDataLength || TPDFUtils::IsWhiteSpace(FData[after]);
        if (matches && !ignoreContext && after < FDataLength) {
            // A keyword right at the start has no byte before it in the data; the 0 makes the
            // context test fail.
            uint8_t before = keywordStart > start ? FData[keywordStart - 1] : 0;
            bool goodBefore = before == '\n' || before == '\r' || before == ' ' || (allowBracket && before == '>');
            bool goodAfter = FData[after] != '\n' || after + 1 >= FDataLength || FData[after + 1] == '\r' ||
                             FData[after + 1] == ' ' || IsLetterOrDigit(FData[after + 1]);
            matches = goodBefore && goodAfter;
        }
        if (!matches) {
            // Moves on by a single byte, so a match that overlaps the rejected one is still found.
            searchFrom = keywordStart + 1;
            continue;
        }
        // The byte before the keyword (normally the line end) does not belong to the data.
        int64_t dataEnd = std::max(start, keywordStart - 1);
        SetCurrentPosition(std::min(FDataLength, after + 1));
        return std::string(base + start, static_cast<size_t>(dataEnd - start));
    }
}

std::string TPDFStructureParser::DoReadData(int64_t length, std::string_view keyword)
{
    if (length > 0 && length != PDFInvalidValue) {
        // The current byte is the separator before the data, not part of it.
        if (!ReadNext())
            TPDFUtils::Abort();
        int64_t start = FCurrentPosition;
        int64_t end = std::min(FDataLength, start + length);
        // The position stops right after the data with the keyword still unread, unlike the search
        // below, which consumes it.
        SetCurrentPosition(end);
        return std::string(reinterpret_cast<const char*>(FData + start), static_cast<size_t>(end - start));
    }
    SkipSpaces(true);
    return DoReadData(keyword, false);
}

std::string TPDFEncryptedStructureParser::DecryptString(std::string bytes)
{
    // Without a repository or an encryption service the bytes are returned unchanged.
    IPDFEncryptionInfo* encryption = FRepository ? FRepository->GetEncryptionService() : nullptr;
    return encryption ? encryption->Decrypt(bytes, FNumber) : bytes;
}

} // namespace quillan
