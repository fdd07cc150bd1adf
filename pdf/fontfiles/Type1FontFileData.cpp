/*
 * Splits an embedded Type 1 font file into clear text, encrypted part and trailer, and builds a
 * rewritten copy on demand. Parse checks the stated lengths, removes PFB segment headers if the
 * data has them, and lets Split correct the lengths from the data itself. The getters for the
 * actual data and the glyph mapping run the font program on first use, under a lock, and keep the
 * results. The rewritten copy is new clear text followed by the unchanged encrypted part and
 * trailer; when the run gives no program, it equals the original.
 */
#include "Type1FontFileData.h"

#include "Type1FontClassicProgram.h"

#include "pdf/common/PDFExceptions.h"

#include <algorithm>

namespace quillan {

namespace {

// Bytes outside the data count as zero, so a cut-off header still gives a number: 02 01 00 00
// reads as 258, and so does 02 01 at the end of the data.
uint32_t ReadLittleEndian(std::string_view data, int64_t position)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        int64_t at = position + i;
        uint8_t byte = at >= 0 && at < static_cast<int64_t>(data.size()) ? static_cast<uint8_t>(data[static_cast<size_t>(at)]) : 0;
        value = (value << 8) | byte;
    }
    return value;
}

bool IsTrailerCharacter(char c)
{
    return c == '0' || c == ' ' || c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Zeros and white space, then "cleartomark" and whatever follows it, or zeros and white space
// only: what a trailer holds.
bool IsTrailerText(std::string_view text)
{
    size_t mark = text.find("cleartomark");
    std::string_view zeros = text.substr(0, mark);
    return std::all_of(zeros.begin(), zeros.end(), IsTrailerCharacter);
}

} // namespace

std::unique_ptr<TPDFType1FontFileData> TPDFType1FontFileData::Parse(const TPDFFontProgramOwner& font, std::string data,
                                                                    std::optional<int64_t> length1,
                                                                    std::optional<int64_t> length2,
                                                                    std::optional<int64_t> length3)
{
    if (!length1 || !length2 || !length3 || *length1 < 0 || *length2 < 0 || *length3 < 0)
        throw EPDFAbortException();
    // The comparison is with the data as given, before UnwrapPFB takes the headers out and
    // replaces the lengths.
    if (static_cast<int64_t>(data.size()) < *length1 + *length2 + *length3)
        throw EPDFAbortException();
    auto result = std::make_unique<TPDFType1FontFileData>();
    result->FFont = font;
    result->FPlainTextLength = *length1;
    result->FCipherTextLength = *length2;
    result->FNullSegmentLength = *length3;
    UnwrapPFB(data, result->FPlainTextLength, result->FCipherTextLength, result->FNullSegmentLength);
    result->FData = std::move(data);
    result->Split();
    return result;
}

// A PFB segment starts with six bytes: 0x80, a type and a little-endian length. With 100 bytes of
// clear text and 50 encrypted, the second header lies at 106, the encrypted bytes at 112, the
// third header at 162 and the trailer at 168. Data that does not start with 0x80 0x01 is left
// alone, lengths included.
bool TPDFType1FontFileData::UnwrapPFB(std::string& data, int64_t& plainTextLength, int64_t& cipherTextLength,
                                      int64_t& nullSegmentLength)
{
    if (data.size() < 2 || static_cast<uint8_t>(data[0]) != 0x80 || static_cast<uint8_t>(data[1]) != 0x01)
        return false;
    // Every segment length is cut to the bytes that are really there.
    int64_t size = static_cast<int64_t>(data.size());
    int64_t plainStart = std::min<int64_t>(6, size);
    int64_t plain = std::min<int64_t>(ReadLittleEndian(data, 2), size - plainStart);
    int64_t cipherHeader = plainStart + plain;
    // Starts are capped at the size because append throws when its position lies beyond the end.
    int64_t cipherStart = std::min<int64_t>(cipherHeader + 6, size);
    int64_t cipher = std::min<int64_t>(ReadLittleEndian(data, cipherHeader + 2), size - cipherStart);
    int64_t trailerHeader = cipherStart + cipher;
    int64_t trailerStart = std::min<int64_t>(trailerHeader + 6, size);
    int64_t trailer = trailerHeader + 6 <= size
                          ? std::min<int64_t>(ReadLittleEndian(data, trailerHeader + 2), size - trailerStart)
                          : 0;
    std::string unwrapped;
    unwrapped.reserve(static_cast<size_t>(plain + cipher + trailer));
    unwrapped.append(data, static_cast<size_t>(plainStart), static_cast<size_t>(plain));
    unwrapped.append(data, static_cast<size_t>(cipherStart), static_cast<size_t>(cipher));
    unwrapped.append(data, static_cast<size_t>(trailerStart), static_cast<size_t>(trailer));
    data = std::move(unwrapped);
    plainTextLength = plain;
    cipherTextLength = cipher;
    nullSegmentLength = trailer;
    return true;
}

void TPDFType1FontFileData::Split()
{
    int64_t size = static_cast<int64_t>(FData.size());
    size_t found = FData.find("eexec");
    if (found != std::string::npos) {
        // The clear text ends with the character after the word (the line end); a CR LF
        // line end stays whole, so that a binary encrypted part starts at its first byte.
        int64_t end = std::min<int64_t>(static_cast<int64_t>(found) + 6, size);
        if (end < size && FData[static_cast<size_t>(end) - 1] == '\r' && FData[static_cast<size_t>(end)] == '\n')
            ++end;
        // What the clear text gains the encrypted part loses, so the trailer's start does not
        // move. With the word at 100 and CR LF at 105 and 106, end is 107, and stated lengths of
        // 106 and 500 become 107 and 499.
        FCipherTextLength += FPlainTextLength - end;
        FPlainTextLength = end;
        // A stated trailer that holds more than zeros is the encrypted part under a wrong
        // length (Length2 and Length3 mixed up): it is found in the data instead.
        int64_t trailerStart = std::clamp<int64_t>(FPlainTextLength + FCipherTextLength, 0, size);
        if (FNullSegmentLength > 0 &&
            !IsTrailerText(std::string_view(FData).substr(static_cast<size_t>(trailerStart),
                                                          static_cast<size_t>(std::min(FNullSegmentLength, size - trailerStart))))) {
            // The zero trailer length set here also sends the code on to the search below.
            FCipherTextLength += FNullSegmentLength;
            FNullSegmentLength = 0;
        }

        if (FNullSegmentLength == 0) {
            size_t mark = FData.rfind("cleartomark");
            if (mark != std::string::npos && static_cast<int64_t>(mark) >= FPlainTextLength) {
                int64_t start = static_cast<int64_t>(mark);
                // The word and the character before it, then every zero or white space before.
                if (start > FPlainTextLength)
                    --start;
                while (start > FPlainTextLength && IsTrailerCharacter(FData[static_cast<size_t>(start) - 1]))
                    --start;
                // The word has 11 letters. With 107 bytes of clear text, the word at 1000 and an
                // unbroken run of zeros and white space from 469 to 999, the trailer is 1011 - 469
                // = 542 bytes and the encrypted part 362.
                FNullSegmentLength = static_cast<int64_t>(mark) + 11 - start;
                // The encrypted part ends where the trailer begins.
                FCipherTextLength = start - FPlainTextLength;
            }
        }
    }
    // Whatever the lengths said, the three parts lie within the data.
    FPlainTextLength = std::clamp<int64_t>(FPlainTextLength, 0, size);
    // Each length is clamped to what the parts before it leave, so the order matters; the substr
    // calls that use these lengths rely on it to stay in range.
    FCipherTextLength = std::clamp<int64_t>(FCipherTextLength, 0, size - FPlainTextLength);
    FNullSegmentLength = std::clamp<int64_t>(FNullSegmentLength, 0, size - FPlainTextLength - FCipherTextLength);
}

// The caller must hold FLock.
void TPDFType1FontFileData::EnsureActualData()
{
    if (FHasActualData)
        return;
    // The original data goes in first, as the result to keep when Parse gives no program.
    FActualData = FData;
    FActualPlainTextLength = FPlainTextLength;
    FGlyphMapping.reset();
    TPDFType1FontClassicFontProgramPtr program = TPDFType1FontClassicFontProgram::Parse(FFont.BaseFontName, *this);
    // Set only after Parse returns: an exception leaves the flag unset, and the next call parses
    // again.
    FHasActualData = true;
    if (!program)
        return;
    // Validate can change the program's font box and name, so it runs before the clear text is
    // written.
    program->Validate(&FFont);
    FGlyphMapping = std::make_unique<TType1FontGlyphMapping>(program->GetGlyphMapping(FFont.ShouldUseEmbeddedFontEncoding));
    std::string clearText = program->ToPostScript();
    FActualPlainTextLength = static_cast<int64_t>(clearText.size());
    FActualData = std::move(clearText);
    FActualData.append(FData, static_cast<size_t>(FPlainTextLength),
                       static_cast<size_t>(FCipherTextLength + FNullSegmentLength));
}

const std::string& TPDFType1FontFileData::GetActualData()
{
    std::lock_guard lock(FLock);
    EnsureActualData();
    // The reference is used after the lock is released, which works because EnsureActualData
    // leaves the string alone once FHasActualData is set.
    return FActualData;
}

int64_t TPDFType1FontFileData::GetActualPlainTextLength()
{
    std::lock_guard lock(FLock);
    EnsureActualData();
    return FActualPlainTextLength;
}

const TType1FontGlyphMapping* TPDFType1FontFileData::GetGlyphMapping()
{
    std::lock_guard lock(FLock);
    EnsureActualData();
    // Null when the run gave no program. This object keeps ownership and Clear destroys the
    // mapping, so the pointer must not be used after that.
    return FGlyphMapping.get();
}

std::string_view TPDFType1FontFileData::GetCipherText() const
{
    // The view points into FData and must not outlive this object.
    return std::string_view(FData).substr(static_cast<size_t>(FPlainTextLength), static_cast<size_t>(FCipherTextLength));
}

std::string_view TPDFType1FontFileData::GetNullSegment() const
{
    return std::string_view(FData).substr(static_cast<size_t>(FPlainTextLength + FCipherTextLength),
                                          static_cast<size_t>(FNullSegmentLength));
}

void TPDFType1FontFileData::Clear()
{
    std::lock_guard lock(FLock);
    FGlyphMapping.reset();
}

} // namespace quillan
