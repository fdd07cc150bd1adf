/*
 * Reads the structure of a PDF: its version, its cross-reference sections and, on a second path,
 * the objects found by scanning the bytes. ReadVersion has to run before the sections are read,
 * because it sets FPositionOffset, the shift taken from offsets stated in the file.
 * ReadCrossReferenceChain goes from the newest section to the oldest through ReadTrailer and puts
 * locations into FRepository. Rebuild scans with FindObjects instead, which fills the lists of
 * trailers, streams and page objects; ChooseRebuiltTrailer and RecoverDocumentRoot then work from
 * those lists and the repository.
 */
#include "PDFDocumentParser.h"

#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFWarnings.h"
#include "PDFCrossReferenceTable.h"
#include "PDFToken.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace quillan {

namespace {

bool IsDigit(uint8_t byte)
{
    return byte >= '0' && byte <= '9';
}

// Object numbers are held as int32_t, so this test has to pass before a 64-bit number is cast
// down; a larger one would wrap to the number of another object.
bool IsObjectNumber(int64_t number)
{
    return number >= 0 && number <= std::numeric_limits<int32_t>::max();
}

// A number of a cross-reference stream's Index as an integer; values beyond any object
// number (or not a number at all) are kept far out of range instead of overflowing.
int64_t ClampedInteger(double value)
{
    // Two clamped values can still be added: a first number plus a row index below the count stays
    // under 8.0e18, within the int64_t limit of about 9.2e18.
    constexpr double Limit = 4.0e18;
    if (!(value > -Limit && value < Limit))
        return value > 0 ? static_cast<int64_t>(Limit) : -static_cast<int64_t>(Limit);
    return static_cast<int64_t>(value);
}

// Finds a keyword with the byte-at-a-time matcher; npos when absent.
int64_t FindWithToken(std::string_view data, std::string_view keyword)
{
    TPDFToken token(keyword);
    for (size_t i = 0; i < data.size(); ++i) {
        // The matcher reports a keyword on its last byte, so the start is i + 1 minus the length:
        // five bytes that end at i = 14 start at 10.
        if (token.Compare(static_cast<uint8_t>(data[i])))
            return static_cast<int64_t>(i + 1 - keyword.size());
    }
    return -1;
}

} // namespace

TPDFVersion TPDFDocumentParser::ReadVersion()
{
    int64_t header = FindWithToken(GetData(), "%PDF-");
    // With ten bytes in front of the header the shift is -10, and an offset of 500 in the file is
    // read at 500 - (-10) = 510. Without a header the shift is 0 and the lines are read from the
    // first byte.
    FPositionOffset = header < 0 ? 0 : -header;
    SetCurrentPosition(header < 0 ? 0 : header);
    for (;;) {
        int64_t lineStart = GetCurrentPosition();
        int64_t lineEnd = lineStart;
        while (lineEnd < FDataLength && FData[lineEnd] != '\r' && FData[lineEnd] != '\n')
            ++lineEnd;
        std::string_view line = GetData().substr(static_cast<size_t>(lineStart), static_cast<size_t>(lineEnd - lineStart));
        SetCurrentPosition(lineEnd);
        while (!GetEOF() && (FCurrent == '\r' || FCurrent == '\n'))
            ReadNext();
        // Only the three characters after the marker are compared, and a version that is not in
        // the list, such as 2.0, is taken as 1.7.
        if (line.starts_with("%PDF-")) {
            static constexpr std::pair<std::string_view, TPDFVersion> Versions[] = {
                {"1.7", v1_7}, {"1.6", v1_6}, {"1.5", v1_5}, {"1.4", v1_4},
                {"1.3", v1_3}, {"1.2", v1_2}, {"1.1", v1_1}, {"1.0", v1_0}};
            std::string_view text = line.substr(5);
            for (const auto& [name, version] : Versions) {
                if (text.starts_with(name))
                    return version;
            }
            return v1_7;
        }
        // Other comment lines are passed over, while an empty line or any other content aborts.
        // The end of the data gives an empty line too, so the loop ends there.
        if (line.empty() || line.front() != '%')
            TPDFUtils::Abort();
    }
}

// Uses the first end marker in the last 30 bytes, else the last one anywhere, else none, and looks
// for startxref and its number in a window of at most 50 bytes. PDFInvalidValue means that the
// window holds no startxref followed by an integer. The method aborts when the data has neither an
// end marker nor a startxref.
int64_t TPDFDocumentParser::ReadCrossReferencesOffset()
{
    std::string_view data = GetData();
    // Data under 31 bytes has no tail of its own: the first search starts at the end, finds
    // nothing and leaves the work to rfind.
    int64_t tailStart = FDataLength < 31 ? FDataLength : FDataLength - 30;
    int64_t markerEnd = npos;
    size_t found = data.find("%%EOF", static_cast<size_t>(tailStart));
    if (found != std::string_view::npos) {
        markerEnd = static_cast<int64_t>(found) + 5;
    } else if ((found = data.rfind("%%EOF")) != std::string_view::npos) {
        markerEnd = static_cast<int64_t>(found) + 5;
    }

    std::string_view window;
    if (markerEnd != npos) {
        // The window ends with the marker, so the keyword written before it falls inside: for a
        // marker that ends at 1000 the window starts at 950.
        int64_t start = std::max<int64_t>(0, markerEnd - 50);
        window = data.substr(static_cast<size_t>(start), static_cast<size_t>(markerEnd - start));
    } else {
        int64_t keyword = Find("startxref", 0);
        if (keyword == npos)
            TPDFUtils::Abort();
        window = data.substr(static_cast<size_t>(keyword), 50);
    }

    int64_t keyword = FindWithToken(window, "startxref");
    if (keyword < 0)
        return PDFInvalidValue;
    TPDFBaseParser numberParser(window, keyword + 9);
    if (!numberParser.SkipSpaces(true))
        return PDFInvalidValue;
    uint8_t first = numberParser.GetCurrent();
    // Tested first so that the object parser starts only on something that can be a number; the
    // type test after it drops a number such as 12.5.
    if (!IsDigit(first) && first != '+' && first != '-' && first != '.')
        return PDFInvalidValue;
    TPDFBasePtr number = numberParser.DoReadObject();
    if (!number || number->GetObjectType() != otInteger)
        return PDFInvalidValue;
    return static_cast<TPDFInteger*>(number.Get())->FIntegerValue;
}

// Entries of the newest section are added first and later ones are added without replacing, so the
// newest entry for a number stays. Each trailer's Prev gives the next offset; a Prev that is
// missing or not an integer, or a section that yields no trailer, ends the chain. The newest
// trailer is returned even when an older section yields none; null means that there was no usable
// offset or that the first section gave no trailer.
TPDFPtr<TPDFReaderDictionary> TPDFDocumentParser::ReadCrossReferenceChain()
{
    int64_t offset = ReadCrossReferencesOffset();
    if (offset == PDFInvalidValue || offset <= 0)
        return nullptr;
    TPDFPtr<TPDFReaderDictionary> newest;
    // A Prev that leads back to a section already read would loop for ever.
    std::set<int64_t> visited;
    while (visited.insert(offset).second) {
        TPDFPtr<TPDFReaderDictionary> trailer = ReadTrailer(offset);
        if (!newest)
            newest = trailer;
        if (!trailer)
            break;
        TPDFBase* previous = trailer->GetObject("Prev");
        if (!previous || previous->GetObjectType() != otInteger)
            break;
        offset = static_cast<TPDFInteger*>(previous)->FIntegerValue;
    }
    return newest;
}

TPDFPtr<TPDFReaderDictionary> TPDFDocumentParser::ReadTrailer(int64_t offset)
{
    int64_t position = offset - FPositionOffset;
    SetCurrentPosition(position);
    bool found = SkipSpaces(true) && IsKeywordAt("xref");
    // An offset that lands a little past the table is corrected. With xref at 995 and a stated
    // offset of 1000 the step back is 5, and FPositionOffset grows by 5. The new shift stays in
    // force, so the entries of this table and the sections read after it move by the same amount.
    if (!found && offset >= 31) {
        for (int64_t back = 1; back <= 30 && !found; ++back) {
            SetCurrentPosition(position - back);
            if (SkipSpaces(true) && IsKeywordAt("xref")) {
                found = true;
                FPositionOffset += back;
            }
        }
    }
    if (found) {
        SetCurrentPosition(FCurrentPosition + 4);
        // The list belongs to one table only: it tells the hybrid stream of this same section
        // which numbers the table left free.
        FSectionFreeNumbers.clear();
        // When the table breaks off, the same offset is tried as a stream below. Entries added
        // before the break stay in the repository.
        if (ReadClassicTable()) {
            if (!FindToken("trailer"))
                return nullptr;
            TPDFPtr<TPDFReaderDictionary> trailer = ReadTrailerDictionaryAt(GetCurrentPosition());
            TPDFBase* hybrid = trailer ? trailer->GetObject("XRefStm") : nullptr;
            if (hybrid && hybrid->GetObjectType() == otInteger) {
                // The stream only adds to a table that was read fine, so damage there costs
                // the compressed objects alone.
                PDFProbe([&] { ReadTrailerStream(static_cast<TPDFInteger*>(hybrid)->FIntegerValue - FPositionOffset, true); });
            }
            return trailer;
        }
    }
    return ReadTrailerStream(offset - FPositionOffset);
}

// A subsection is a first number and a count, followed by that many entries: "0 6" numbers them 0
// to 5. The loop ends at the first thing that is not a digit, normally the trailer keyword. A
// count that goes beyond the data ends in an abort from ReadClassicEntry, and the whole table then
// counts as unreadable.
bool TPDFDocumentParser::ReadClassicTable()
{
    try {
        while (SkipSpaces(true) && IsDigit(FCurrent)) {
            int64_t first = ReadNumber();
            int64_t count = ReadNumber();
            for (int64_t i = 0; i < count; ++i)
                ReadClassicEntry(first + i);
        }
        return true;
    } catch (const EPDFAbortException&) {
        return false;
    }
}

void TPDFDocumentParser::ReadClassicEntry(int64_t number)
{
    if (!SkipSpaces(true))
        TPDFUtils::Abort();
    uint64_t offset = 0;
    uint64_t generation = 0;
    uint8_t type = 0;
    // The quick reader moves the position only when it succeeds, so the general rules start at the
    // same byte and set both numbers anew.
    if (!ReadPlainClassicEntry(offset, generation, type)) {
        auto readDigits = [this](int count) {
            uint64_t value = 0;
            for (int i = 0; i < count; ++i) {
                value = value * 10 + TPDFUtils::ByteToHexDigit(FCurrent);
                if (!ReadNext())
                    TPDFUtils::Abort();
            }
            if (FCurrent != ' ' || !ReadNext())
                TPDFUtils::Abort();
            return value;
        };
        offset = readDigits(10);
        generation = readDigits(5);
        type = FCurrent;
        if (!ReadNext())
            TPDFUtils::Abort();
        // A carriage return or a space needs a second line-end byte after it. Any other byte is
        // taken as the whole line end, so entries of 19 bytes are read as well.
        if (FCurrent == '\r' || FCurrent == ' ') {
            if (!ReadNext() || (FCurrent != '\r' && FCurrent != '\n'))
                TPDFUtils::Abort();
        }
        ReadNext();
    }

    // Tested only after the entry has been consumed, so that a skipped entry still leaves the
    // position at the next one.
    if ((type != 'f' && type != 'n') || !IsObjectNumber(number))
        return;
    TPDFLocation location;
    location.FSecond = static_cast<int32_t>(generation & 0x7FFFFFFF);
    if (type == 'f') {
        location.FKind = lkFree;
        FSectionFreeNumbers.push_back(static_cast<int32_t>(number));
    } else {
        // The stated offset becomes a position in the data by the same shift that led to the
        // table, including a correction made in ReadTrailer.
        location.FKind = lkSlot;
        location.FValue = static_cast<int64_t>(offset) - FPositionOffset;
    }
    FRepository->AddLocation(static_cast<int32_t>(number), location, false);
}

bool TPDFDocumentParser::ReadPlainClassicEntry(uint64_t& offset, uint64_t& generation, uint8_t& type)
{
    // Nearly every entry is twenty bytes of decimal digits, spaces, a type and an end of line;
    // those are read in one step, anything else byte by byte with the general rules.
    constexpr int64_t EntrySize = 20;
    // At least one byte has to follow the entry; one that ends together with the data is left to
    // the general rules.
    if (FDataLength - FCurrentPosition < EntrySize + 1)
        return false;
    const uint8_t* entry = FData + FCurrentPosition;
    uint64_t value = 0;
    // Bytes 0 to 9 are the offset, 11 to 15 the generation and 17 the type, with spaces at 10 and
    // 16. At the first space the offset is complete and the sum starts again for the generation.
    for (int i = 0; i < 18; ++i) {
        if (i == 10 || i == 16) {
            if (entry[i] != ' ')
                return false;
            if (i == 10) {
                offset = value;
                value = 0;
            }
            continue;
        }
        if (i == 17)
            break;
        if (!IsDigit(entry[i]))
            return false;
        value = value * 10 + (entry[i] - '0');
    }
    generation = value;
    type = entry[17];
    const uint8_t first = entry[18];
    const uint8_t second = entry[19];
    int64_t length;
    // The line end decides the length: "0000000017 00000 n" followed by a carriage return and a
    // line feed takes 20 bytes, followed by a lone line feed 19. A wrong step here would misalign
    // all the entries that follow.
    if (first == '\r' || first == ' ') {
        if (second != '\r' && second != '\n')
            return false;
        length = EntrySize;
    } else {
        length = 19;
    }
    SetCurrentPosition(FCurrentPosition + length);
    return true;
}

// Where the dictionary ends is not known beforehand, so the parser is given everything up to the
// next startxref, or up to the end of the data when there is none.
TPDFPtr<TPDFReaderDictionary> TPDFDocumentParser::ReadTrailerDictionaryAt(int64_t position)
{
    int64_t end = Find("startxref", position);
    if (end == npos)
        end = FDataLength;
    TPDFStructureParser parser(FRepository);
    TPDFPtr<TPDFDictionary> dictionary =
        parser.ReadDictionary(GetData().substr(static_cast<size_t>(position), static_cast<size_t>(end - position)));
    return PDFCast<TPDFReaderDictionary>(dictionary);
}

// Reads the stream object at position and adds the entries it holds. A stream whose W or Type does
// not mark it as a cross-reference stream still yields its dictionary, with no entries added; null
// means that there is no such stream or dictionary. The flag is set for the stream that a classic
// trailer names in XRefStm, which may fill numbers its table lists as free.
TPDFPtr<TPDFReaderDictionary> TPDFDocumentParser::ReadTrailerStream(int64_t position, bool replaceSectionFreeEntries)
{
    TPDFPtr<TPDFStream> stream = PDFCast<TPDFStream>(ReadObject(position));
    if (!stream)
        return nullptr;
    auto trailer = PDFCast<TPDFReaderDictionary>(TPDFPtr<TPDFDictionary>(stream->GetDictionary()));
    if (!trailer)
        return nullptr;
    TPDFArray* widthArray = trailer->GetArray("W");
    TPDFBase* type = trailer->GetObject("Type");
    bool isCrossReference = type && type->GetObjectType() == otName && static_cast<TPDFName*>(type)->FValue == "XRef";
    if (!widthArray || widthArray->Count() != 3 || !isCrossReference)
        return trailer;

    int widths[3];
    for (int i = 0; i < 3; ++i) {
        double width = TPDFUtils::ConvertToDouble(widthArray->Elements(i));
        // Written as a negated range so that a NaN, for which both comparisons are false, aborts
        // too.
        if (!(width >= 0 && width <= 16))
            TPDFUtils::Abort();
        widths[i] = static_cast<int>(width);
    }

    std::vector<std::pair<int64_t, int64_t>> subsections;
    if (TPDFArray* index = trailer->GetArray("Index")) {
        // An Index with an odd number of elements leaves the list empty: no entry is read, yet the
        // trailer is returned. Without an Index the numbers run from 0 to Size - 1.
        if (index->Count() % 2 == 0) {
            for (int i = 0; i < index->Count(); i += 2) {
                subsections.emplace_back(ClampedInteger(TPDFUtils::ConvertToDouble(index->Elements(i))),
                                         ClampedInteger(TPDFUtils::ConvertToDouble(index->Elements(i + 1))));
            }
        }
    } else {
        int32_t size = trailer->GetInteger("Size", PDFInvalidValue);
        if (size == PDFInvalidValue || size <= 0)
            TPDFUtils::Abort();
        subsections.emplace_back(0, size);
    }

    const size_t entryWidth = static_cast<size_t>(widths[0] + widths[1] + widths[2]);
    // Leaving here also keeps the divisions by entryWidth below from dividing by zero.
    if (entryWidth == 0)
        return trailer;
    std::string data = stream->GetUncompressedData();
    // Data that ends inside an entry, short of the entries announced, has lost bytes
    // somewhere, and every entry after the loss would be read misaligned: such a stream
    // contributes no entry at all, so that the entries of other sections (or the rebuild)
    // stand instead of garbage. Whole entries that end early are kept up to the end.
    uint64_t rows = 0;
    for (const auto& [first, count] : subsections) {
        if (count > 0)
            rows += static_cast<uint64_t>(count);
        // With entries of 4 bytes, 11 announced and 42 bytes of data, 11 exceeds 42 / 4 = 10 and 2
        // bytes are left over, so the stream is refused before any entry is added. With 40 bytes
        // nothing is left over and the first ten are read.
        if (rows > data.size() / entryWidth && data.size() % entryWidth != 0)
            throw EPDFException("Error Message");
    }
    size_t position_ = 0;
    auto readField = [&](int width) {
        // The bytes are big-endian. In a field wider than eight bytes the leading ones are shifted
        // out and the last eight remain.
        uint64_t value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | static_cast<uint8_t>(data[position_++]);
        return value;
    };
    std::set<int32_t> replaceable;
    if (replaceSectionFreeEntries)
        replaceable.insert(FSectionFreeNumbers.begin(), FSectionFreeNumbers.end());

    for (const auto& [first, count] : subsections) {
        for (int64_t i = 0; i < count; ++i) {
            // Reached when whole entries run out before the announced count; those added before
            // the throw stay in the repository.
            if (data.size() - position_ < entryWidth)
                throw EPDFException("Error Message");
            // A first width of 0 means that the entries carry no type, and each is then read as in
            // use.
            uint64_t entryType = widths[0] == 0 ? 1 : readField(widths[0]);
            uint64_t field2 = readField(widths[1]);
            uint64_t field3 = readField(widths[2]);
            int64_t number = first + i;
            if (!IsObjectNumber(number))
                continue;
            TPDFLocation location;
            location.FSecond = static_cast<int32_t>(field3 & 0x7FFFFFFF);
            if (entryType == 0) {
                location.FKind = lkFree;
            } else if (entryType == 1) {
                location.FKind = lkSlot;
                location.FValue = static_cast<int64_t>(field2 & 0x7FFFFFFFFFFFFFFF);
            } else if (entryType == 2 && IsObjectNumber(static_cast<int64_t>(field2))) {
                // Here the second field is the number of the object stream and the third the index
                // inside it. A second field beyond the int64_t range turns negative in the cast
                // and fails the test, so the entry is skipped.
                location.FKind = lkElement;
                location.FValue = static_cast<int64_t>(field2);
            } else {
                continue;
            }
            // If the table lists 12 as free and the stream places it in object stream 7, the
            // stream's entry takes over. A free entry in the stream replaces nothing, and numbers
            // the table did not list as free are added without replacing.
            bool replace = entryType != 0 && replaceable.count(static_cast<int32_t>(number)) > 0;
            FRepository->AddLocation(static_cast<int32_t>(number), location, replace);
        }
    }
    return trailer;
}

// On success the position is set just after the keyword, ready for reading what follows it;
// otherwise it is not set.
bool TPDFDocumentParser::FindToken(std::string_view keyword)
{
    int64_t found = Find(keyword, GetCurrentPosition());
    if (found == npos)
        return false;
    SetCurrentPosition(found + static_cast<int64_t>(keyword.size()));
    return true;
}

std::string TPDFDocumentParser::ReadTrailerData()
{
    int64_t start = GetCurrentPosition();
    int64_t end = Find("startxref", start);
    if (end == npos)
        end = FDataLength;
    return std::string(GetData().substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

// Tries to read "number generation obj" at position and registers the definition. On success the
// current position is the end of the object, where FindObjects goes on. On failure the caller uses
// resumePosition, which lies after the first number once that has been read.
bool TPDFDocumentParser::ReadObjectSlot(int64_t position, int64_t& resumePosition)
{
    resumePosition = position + 1;
    try {
        SetCurrentPosition(position);
        int64_t number = ReadNumber();
        // A failed attempt resumes after the first number: the second one may be the start
        // of the next definition (as after "startxref 290 %%EOF").
        resumePosition = GetCurrentPosition();
        int64_t generation = ReadNumber();
        if (!IsObjectNumber(number) || !SkipSpaces(true) || !IsKeywordAt("obj"))
            return false;
        int64_t bodyStart = FCurrentPosition + 3;
        int64_t endObject = Find("endobj", bodyStart);
        int64_t bodyLimit = endObject == npos ? FDataLength : endObject;
        int64_t end;
        // In "5 0 obj ... endstream 6 0 obj ... endobj" the first endobj belongs to object 6.
        // Object 5 then ends after its endstream, and the scan meets object 6 next.
        if (FindObjectHeader(bodyStart, bodyLimit) != npos) {
            // Another object starts before this one's endobj: the object is a stream whose
            // endobj is missing, so it ends at its endstream.
            int64_t endStream = Find("endstream", bodyStart);
            // Without an endstream, or with another header in front of it, there is no telling
            // where this object ends. Giving up lets the scan find the inner definition by itself.
            if (endStream == npos || FindObjectHeader(bodyStart, endStream) != npos)
                return false;
            end = endStream + 9;
        } else {
            end = endObject == npos ? FDataLength : endObject + 6;
        }

        const int32_t objectNumber = static_cast<int32_t>(number);
        TPDFLocation location;
        location.FKind = lkSlot;
        location.FValue = position;
        location.FSecond = static_cast<int32_t>(generation & 0x7FFFFFFF);
        // The last definition in the file wins; during a repair an object handed out already
        // stays.
        FRepository->AddLocation(objectNumber, location,
                                 !FKeepResolved || TPDFCustomRepository::IsUnresolvedEntry(FRepository->PeekEntry(objectNumber)));

        // Object and cross-reference streams name their type in the dictionary before "stream".
        int64_t streamKeyword = Find("stream", bodyStart);
        // The text stops at the stream keyword, so that bytes of the stream's data cannot pass for
        // a type name.
        std::string_view head = GetData().substr(static_cast<size_t>(bodyStart),
                                                 static_cast<size_t>(std::min(end, streamKeyword == npos ? end : streamKeyword) - bodyStart));
        // These searches only sort the objects roughly: "/Page" also matches "/Pages" and
        // "/PageLabels", and NoteDocumentObject decides by the parsed dictionary. The index -1
        // passed there marks an object that stands in the file itself, not in an object stream.
        if (head.find("/ObjStm") != std::string_view::npos)
            FObjectStreams.emplace_back(objectNumber, position);
        else if (head.find("/XRef") != std::string_view::npos)
            FCrossReferenceStreams.push_back(objectNumber);
        else if (!FKeepResolved && (streamKeyword == npos || streamKeyword >= end) &&
                 (head.find("/Page") != std::string_view::npos || head.find("/Catalog") != std::string_view::npos)) {
            // A catalog names its Pages; page-tree nodes and pages name their Type.
            PDFProbe([&] { NoteDocumentObject(objectNumber, position, -1, ReadObject(position).Get()); });
        }

        // Set last, because the reads above work at other places and the caller takes its next
        // position from here.
        SetCurrentPosition(end);
        return true;
    } catch (const EPDFAbortException&) {
        return false;
    }
}

// Walks the data from start to end, by a whole object, a trailer keyword or a single byte at a
// time. With keepResolved only the unresolved entries are removed beforehand, and no catalog or
// page objects are noted. The lists are emptied first, or a second scan would add to those of the
// first. Object streams are opened after the walk, when it is known which definition of each
// number came last.
void TPDFDocumentParser::FindObjects(bool keepResolved)
{
    FKeepResolved = keepResolved;
    if (keepResolved)
        FRepository->RemoveUnresolvedEntries();
    else
        FRepository->RemoveAllButStreamElements();
    FTrailerPositions.clear();
    FObjectStreams.clear();
    FCrossReferenceStreams.clear();
    FDocumentObjects.clear();
    int64_t position = 0;
    while (position < FDataLength) {
        SetCurrentPosition(position);
        if (!SkipSpaces(true))
            break;
        int64_t start = GetCurrentPosition();
        if (IsKeywordAt("trailer")) {
            FTrailerPositions.push_back(start + 7);
            position = start + 7;
        } else if (IsDigit(FCurrent)) {
            int64_t resumePosition = start + 1;
            // Even a failed attempt moves on by at least one byte, so the walk ends on damaged
            // data as well.
            position = ReadObjectSlot(start, resumePosition) ? GetCurrentPosition() : std::max(start + 1, resumePosition);
        } else {
            position = start + 1;
        }
    }
    // Newest first: an element once added is not replaced by an older object stream.
    for (auto it = FObjectStreams.rbegin(); it != FObjectStreams.rend(); ++it)
        AddStreamElementsOf(it->first, it->second);
}

void TPDFDocumentParser::AddStreamElementsOf(int32_t objectStreamNumber, int64_t offset)
{
    // An object stream whose number was defined again later holds nothing current.
    const TPDFBase* current = FRepository->PeekEntry(objectStreamNumber);
    const bool isSlot = current && current->GetObjectType() == otIndirectReference;
    // The entry has to be a reference with this very offset or an object already resolved. If
    // object stream 7 is defined at 400 and again at 9000, the entry says 9000 and the call for
    // 400 returns here.
    if (!current || (isSlot && static_cast<const TPDFReference*>(current)->FOffset != offset) ||
        (!isSlot && TPDFCustomRepository::IsUnresolvedEntry(current)))
        return;
    try {
        // Read aside rather than resolved: the repository keeps only what it parses once the
        // document's decryption is known.
        TPDFPtr<TPDFStream> stream = PDFCast<TPDFStream>(ReadObject(offset));
        if (!stream)
            return;
        // Both are set by hand because the stream was read directly and not through the
        // repository, and before its data is asked for, since decrypting may need them.
        stream->FNumber = objectStreamNumber;
        stream->FEncryptionInfo = FRepository->GetEncryptionService();
        int32_t count = stream->GetDictionary()->GetInteger("N", PDFInvalidValue);
        int32_t first = stream->GetDictionary()->GetInteger("First", PDFInvalidValue);
        if (count == PDFInvalidValue || count <= 0)
            return;
        std::string data = stream->GetUncompressedData();
        TPDFBaseParser header(data, 0);
        struct TMember {
            int32_t Index;
            int32_t Number;
            int64_t Offset;
        };
        std::vector<TMember> members;
        // The header holds pairs of an object number and an offset counted from First: "11 0 12
        // 45" with First 20 puts object 11 at 20 and object 12 at 65. A malformed pair ends the
        // list. An offset that is not an integer is kept as -1, which the checks below treat as
        // not there.
        for (int32_t index = 0; index < count; ++index) {
            TPDFBasePtr number = header.DoReadObject();
            TPDFBasePtr objectOffset = header.DoReadObject();
            if (!number || !objectOffset || number->GetObjectType() != otInteger)
                break;
            members.push_back({index, static_cast<TPDFInteger*>(number.Get())->FIntegerValue,
                               objectOffset->GetObjectType() == otInteger
                                   ? int64_t{static_cast<TPDFInteger*>(objectOffset.Get())->FIntegerValue}
                                   : int64_t{-1}});
        }
        // A stream cut short (the file ends inside it) holds only the objects that lie whole in
        // what decodes: the members are read one after the other, so the first that is not
        // there ends the list.
        const int64_t size = static_cast<int64_t>(data.size());
        size_t present = members.size();
        if (first != PDFInvalidValue && first >= 0) {
            for (size_t i = 0; i < members.size(); ++i) {
                const int64_t start = int64_t{first} + members[i].Offset;
                const int64_t next = i + 1 < members.size() ? int64_t{first} + members[i + 1].Offset : size;
                // A member counts as whole only if the next one starts within the data. With First
                // 20, offsets 0, 45 and 90 and 100 bytes, the third would start at 110, so the
                // second may be cut and present becomes 1.
                if (members[i].Offset < 0 || start >= size || next > size) {
                    present = i;
                    break;
                }
            }
            if (present > 0) {
                // The last one that starts in the data may still end outside it.
                const auto lastIsRead = [&] {
                    TPDFPlainStructureParser parser(FRepository);
                    return parser.ReadObject(data, int64_t{first} + members[present - 1].Offset) != nullptr;
                };
                if (!PDFProbe(lastIsRead).value_or(false))
                    --present;
            }
        }
        members.resize(present);
        for (const TMember& member : members) {
            const int32_t objectNumber = member.Number;
            const int32_t index = member.Index;
            if (objectNumber <= 0)
                continue;
            // The object stream replaces a definition of its own written before it (an update
            // that moved the object into a stream), not one written after it.
            const TPDFBase* existing = FRepository->PeekEntry(objectNumber);
            // For a stream at 800, a slot at 300 gives way and a slot at 900 stays. A stream
            // element already held stays too, as it came from a stream further on in the file.
            bool replace = existing && existing->GetObjectType() == otIndirectReference &&
                           static_cast<const TPDFReference*>(existing)->FIsSlot &&
                           static_cast<const TPDFReference*>(existing)->FOffset < offset;
            FRepository->Add(objectNumber, MakePDF<TPDFStreamElement>(objectStreamNumber, index), replace);
        }
        // The objects noted below serve the rebuilding of the document root, which a repair that
        // keeps resolved objects skips; without a usable First the places of the members are
        // unknown.
        if (FKeepResolved || first == PDFInvalidValue || first < 0)
            return;
        // The catalog and the page tree are often stored in object streams.
        for (const TMember& member : members) {
            int64_t start = int64_t{first} + member.Offset;
            if (member.Offset < 0 || start >= static_cast<int64_t>(data.size()) ||
                !IsCurrentDefinition(member.Number, offset, member.Index))
                continue;
            // These 4096 bytes are only a filter that saves parsing each member. They may reach
            // into the next member, which does no harm because the parsed object's own type
            // decides.
            std::string_view text = std::string_view(data).substr(static_cast<size_t>(start), 4096);
            if (text.find("/Page") == std::string_view::npos && text.find("/Catalog") == std::string_view::npos)
                continue;
            PDFProbe([&] {
                TPDFPlainStructureParser parser(FRepository);
                NoteDocumentObject(member.Number, offset, member.Index, parser.ReadObject(data, start).Get());
            });
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about the stream, so it is passed on and not treated
        // as damage.
        throw;
    } catch (const std::exception&) {
        // A damaged object stream simply contributes nothing.
    }
}

// Records a catalog, a page-tree node or a page for RecoverDocumentRoot and ignores everything
// else. The link kept with it is the Pages reference of a catalog and the Parent reference of a
// node or page; PDFInvalidValue stands for a key that is missing or holds no reference.
void TPDFDocumentParser::NoteDocumentObject(int32_t number, int64_t position, int32_t index, TPDFBase* object)
{
    TPDFDictionary* dictionary = nullptr;
    if (object && object->GetObjectType() == otDictionary)
        dictionary = static_cast<TPDFDictionary*>(object);
    if (!dictionary)
        return;
    TPDFBase* type = nullptr;
    dictionary->TryGetObject("Type", type);
    std::string typeName = type && type->GetObjectType() == otName ? static_cast<TPDFName*>(type)->FValue : std::string();
    int32_t pages = PDFInvalidValue;
    int32_t parent = PDFInvalidValue;
    dictionary->TryGetReference("Pages", pages);
    dictionary->TryGetReference("Parent", parent);
    // A dictionary without a Type still passes as a catalog when it refers to Pages; one that also
    // has Kids is left out.
    if (typeName == "Catalog" || (typeName.empty() && pages != PDFInvalidValue && !dictionary->Contains("Kids")))
        FDocumentObjects.push_back({number, position, index, dokCatalog, pages});
    else if (typeName == "Pages")
        FDocumentObjects.push_back({number, position, index, dokPages, parent, dictionary->Contains("Kids")});
    else if (typeName == "Page")
        FDocumentObjects.push_back({number, position, index, dokPage, parent});
}

// Tells whether the repository still points at the definition that was scanned. An object in the
// file itself (index below 0) needs a slot at the same position; a member needs the same index and
// an object stream whose own entry has that position. Of object 5 defined at 100 and at 900, with
// the later one registered, only the one at 900 passes.
bool TPDFDocumentParser::IsCurrentDefinition(int32_t number, int64_t position, int32_t index) const
{
    const TPDFBase* entry = FRepository->PeekEntry(number);
    if (!entry)
        return false;
    if (index < 0) {
        return entry->GetObjectType() == otIndirectReference && static_cast<const TPDFReference*>(entry)->FIsSlot &&
               static_cast<const TPDFReference*>(entry)->FOffset == position;
    }
    if (entry->GetObjectType() != otStreamElement)
        return false;
    auto* element = static_cast<const TPDFStreamElement*>(entry);
    const TPDFBase* objectStream = FRepository->PeekEntry(element->FNumber);
    return element->FIndex == index && objectStream && objectStream->GetObjectType() == otIndirectReference &&
           static_cast<const TPDFReference*>(objectStream)->FOffset == position;
}

// Both lists are in file order and walked backwards. Null is returned when no trailer names a
// defined catalog; fallback then holds the first one met that could be read, so that its other
// keys are not lost. A trailer that cannot be read is passed over.
TPDFPtr<TPDFReaderDictionary> TPDFDocumentParser::ChooseRebuiltTrailer(TPDFPtr<TPDFReaderDictionary>& fallback)
{
    // The newest trailer whose catalog is defined: trailers first, then cross-reference streams.
    auto namesDefinedRoot = [this](const TPDFReaderDictionary& trailer) {
        int32_t root = PDFInvalidValue;
        if (!trailer.TryGetReference("Root", root))
            return false;
        // An entry marked free exists in the repository but defines no object, so it does not
        // count as a catalog.
        const TPDFBase* entry = FRepository->PeekEntry(root);
        return entry && !(entry->GetObjectType() == otIndirectReference && static_cast<const TPDFReference*>(entry)->FIsFree);
    };
    for (auto it = FTrailerPositions.rbegin(); it != FTrailerPositions.rend(); ++it) {
        try {
            TPDFPtr<TPDFReaderDictionary> trailer = ReadTrailerDictionaryAt(*it);
            if (trailer && !fallback)
                fallback = trailer;
            if (trailer && namesDefinedRoot(*trailer))
                return trailer;
        } catch (const EPDFAbortException&) {
        }
    }
    for (auto it = FCrossReferenceStreams.rbegin(); it != FCrossReferenceStreams.rend(); ++it) {
        const auto readTrailer = [&] { return PDFCast<TPDFReaderDictionary>(FRepository->GetDictionary(*it)); };
        TPDFPtr<TPDFReaderDictionary> trailer = PDFProbe(readTrailer).value_or(nullptr);
        if (trailer && !fallback)
            fallback = trailer;
        if (trailer && namesDefinedRoot(*trailer))
            return trailer;
    }
    return nullptr;
}

// Returns the given trailer when its catalog needs no repair, otherwise a new one, after putting
// lost page-tree nodes, a page root or a catalog back into the repository as needed. When there is
// nothing to build from or no number is left, it hands back trailer, or fallback if that is null,
// so the result can be null.
TPDFPtr<TPDFReaderDictionary> TPDFDocumentParser::RecoverDocumentRoot(TPDFPtr<TPDFReaderDictionary> trailer,
                                                                      TPDFPtr<TPDFReaderDictionary> fallback)
{
    // Only the scanned definitions that are still current count, in the order of the file.
    std::vector<TDocumentObject> objects;
    for (const TDocumentObject& object : FDocumentObjects) {
        if (IsCurrentDefinition(object.Number, object.Position, object.Index))
            objects.push_back(object);
    }
    std::stable_sort(objects.begin(), objects.end(), [](const TDocumentObject& a, const TDocumentObject& b) {
        // Members of one object stream share its position, so their index orders them. This order
        // later becomes the order of the pages in the Kids made below.
        return a.Position != b.Position ? a.Position < b.Position : a.Index < b.Index;
    });
    auto isDefined = [this](int32_t number) {
        const TPDFBase* entry = FRepository->PeekEntry(number);
        return entry && !(entry->GetObjectType() == otIndirectReference && static_cast<const TPDFReference*>(entry)->FIsFree);
    };
    std::map<int32_t, size_t> byNumber;
    for (size_t i = 0; i < objects.size(); ++i)
        byNumber.emplace(objects[i].Number, i);
    auto find = [&](int32_t number) -> const TDocumentObject* {
        auto found = byNumber.find(number);
        return found == byNumber.end() ? nullptr : &objects[found->second];
    };
    // A page-tree node whose Kids were lost holds no page: it is given again the pages and
    // nodes that name it as their Parent.
    auto isKidless = [&](int32_t number) {
        const TDocumentObject* found = find(number);
        // Only an object in the file itself qualifies, because its old definition is read again
        // from Position, which for a member would be the place of its object stream.
        return found && found->Kind == dokPages && !found->HasKids && found->Index < 0;
    };

    // The catalog: the trailer's, else the last one defined in the file, preferring one whose
    // page tree is there.
    int32_t catalog = PDFInvalidValue;
    int32_t pagesRoot = PDFInvalidValue;
    if (trailer)
        trailer->TryGetReference("Root", catalog);
    if (catalog != PDFInvalidValue) {
        const TDocumentObject* found = find(catalog);
        // A catalog that the scan did not recognise, or whose page tree is there or direct,
        // is trusted as it stands.
        if (!found || found->Kind != dokCatalog || found->Link == PDFInvalidValue ||
            (isDefined(found->Link) && !isKidless(found->Link)))
            return trailer;
        pagesRoot = found->Link;
    } else {
        // The first pass takes the last catalog whose page root is defined. The second accepts one
        // whose root is lost, since a new node can be stored under the number it names.
        for (int pass = 0; pass < 2 && catalog == PDFInvalidValue; ++pass) {
            for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
                if (it->Kind == dokCatalog && it->Link != PDFInvalidValue && (pass == 1 || isDefined(it->Link))) {
                    catalog = it->Number;
                    pagesRoot = it->Link;
                    break;
                }
            }
        }
    }

    TPDFPtr<TPDFReaderDictionary> result;
    auto makeTrailer = [&]() {
        // The trailer keeps what the damaged one still says (Encrypt, ID, Info).
        result = MakePDF<TPDFReaderDictionary>(FRepository);
        if (TPDFReaderDictionary* base = trailer ? trailer.Get() : fallback.Get()) {
            for (const auto& [key, value] : base->GetObjects()) {
                // Root is added by the code that calls this; Prev and XRefStm would lead back to
                // the old sections.
                if (key != "Root" && key != "Prev" && key != "XRefStm")
                    result->Add(key, value.Get());
            }
        }
    };
    std::map<int32_t, TPDFPtr<TPDFReaderDictionary>> made;
    auto addNode = [this, &made](int32_t number, std::string_view type) {
        auto node = MakePDF<TPDFReaderDictionary>(FRepository);
        made[number] = node;
        node->FNumber = number;
        node->FGeneration = 0;
        node->Add("Type", MakePDF<TPDFName>(std::string(type)));
        // The node takes over whatever entry the number had, so references already in the
        // document, such as the Parent of a page, now lead to it.
        FRepository->Add(number, node, true);
        return node;
    };
    auto reference = [](int32_t number) { return MakePDF<TPDFReference>(number, 0); };

    // Reached when the trailer named no catalog but the scan found one with its page root in
    // place: a new trailer is all that is needed.
    if (catalog != PDFInvalidValue && isDefined(pagesRoot) && !isKidless(pagesRoot)) {
        makeTrailer();
        result->Add("Root", reference(catalog));
        return result;
    }

    // The page tree: nodes whose definitions were lost are made again from the pages and
    // nodes that name them as their Parent, so that every page that survives is reachable.
    std::vector<int32_t> missingParents;
    std::map<int32_t, std::vector<int32_t>> kidsOf;
    std::vector<int32_t> tops;
    std::set<int32_t> seen;
    for (const TDocumentObject& object : objects) {
        if (object.Kind == dokCatalog || !seen.insert(object.Number).second)
            continue;
        // An object with no Parent, or one naming itself, is a top. One whose Parent is lost or
        // has no Kids goes to that parent's list; any other is left to the Kids of its parent. If
        // pages 5 and 6 name a lost node 3, kidsOf[3] becomes 5, 6 and missingParents gets 3 once.
        if (object.Link == PDFInvalidValue || object.Link == object.Number) {
            if ((object.Kind == dokPages || object.Kind == dokPage) && object.Number != pagesRoot)
                tops.push_back(object.Number);
        } else if (!isDefined(object.Link) || isKidless(object.Link)) {
            if (kidsOf.find(object.Link) == kidsOf.end())
                missingParents.push_back(object.Link);
            kidsOf[object.Link].push_back(object.Number);
        }
    }
    if (tops.empty() && missingParents.empty())
        return trailer ? trailer : fallback;
    // A lone page without a Parent next to a real tree is not a top of its own.
    if (!missingParents.empty() || std::count_if(tops.begin(), tops.end(), [&](int32_t n) { return find(n)->Kind == dokPages; }) > 0)
        std::erase_if(tops, [&](int32_t n) { return find(n)->Kind == dokPage; });
    for (int32_t parent : missingParents) {
        auto node = addNode(parent, "Pages");
        // Judged by the scanned objects and not by the repository, so the answer is the same
        // although addNode has just replaced the entry.
        const bool kept = isKidless(parent);
        if (kept) {
            // Read aside, as the scan reads: the node keeps what its pages inherit.
            TPDFBasePtr lost = PDFProbe([&] { return ReadObject(find(parent)->Position); }).value_or(nullptr);
            if (auto* dictionary = lost && lost->GetObjectType() == otDictionary ? static_cast<TPDFDictionary*>(lost.Get()) : nullptr) {
                // A PDF page takes these four from the nodes above it when it lacks its own, so
                // dropping them would change how the pages look.
                for (const char* key : {"MediaBox", "CropBox", "Resources", "Rotate"}) {
                    TPDFBase* value = nullptr;
                    if (dictionary->TryGetObject(key, value) && value)
                        node->Add(key, value);
                }
            }
        }
        auto kids = MakePDF<TPDFArray>();
        for (int32_t kid : kidsOf[parent])
            kids->Add(reference(kid).Get());
        node->Add("Kids", kids.Get());
        // A node kept is still reached from its own parent.
        if (parent != pagesRoot && !kept)
            tops.push_back(parent);
    }

    int32_t nextNumber = FRepository->GetMaxObjectNumber();
    // Numbers are handed out upwards from the highest in use. At 2147483647 none is left, and
    // PDFInvalidValue makes the code below give up instead of overflowing.
    auto unusedNumber = [&nextNumber]() { return nextNumber < std::numeric_limits<int32_t>::max() ? ++nextNumber : PDFInvalidValue; };
    // Three cases follow: the root was made again above, a single top can serve as the root, or a
    // new root has to gather the tops. In the last case a number the catalog already names is used
    // again, so the catalog itself stays as it is. With tops 4 and 9, a highest number of 20 and
    // no catalog, the root becomes 21 and the catalog 22.
    if (pagesRoot != PDFInvalidValue && kidsOf.count(pagesRoot)) {
        // The catalog's root was made again above; the other tops join it.
        TPDFArray* kids = made[pagesRoot]->GetArray("Kids");
        for (int32_t top : tops)
            kids->Add(reference(top).Get());
    } else if (tops.size() == 1 && pagesRoot == PDFInvalidValue) {
        pagesRoot = tops.front();
    } else {
        if (pagesRoot == PDFInvalidValue)
            pagesRoot = unusedNumber();
        if (pagesRoot == PDFInvalidValue)
            return trailer ? trailer : fallback;
        auto root = addNode(pagesRoot, "Pages");
        auto kids = MakePDF<TPDFArray>();
        for (int32_t top : tops)
            kids->Add(reference(top).Get());
        root->Add("Kids", kids.Get());
    }
    // A catalog is made only when neither the trailer nor the scan gave one; by now pagesRoot is
    // set in every case.
    if (catalog == PDFInvalidValue) {
        catalog = unusedNumber();
        if (catalog == PDFInvalidValue)
            return trailer ? trailer : fallback;
        auto node = addNode(catalog, "Catalog");
        node->Add("Pages", reference(pagesRoot).Get());
    }
    makeTrailer();
    result->Add("Root", reference(catalog));
    return result;
}

// The steps depend on each other: the scan fills the repository and the lists, the choice of a
// trailer reads them, and the recovery needs both results.
TPDFPtr<TPDFReaderDictionary> TPDFDocumentParser::Rebuild()
{
    FindObjects();
    TPDFPtr<TPDFReaderDictionary> fallback;
    TPDFPtr<TPDFReaderDictionary> trailer = ChooseRebuiltTrailer(fallback);
    // Also true when a trailer could be read but names no defined catalog. It is set before the
    // recovery, so a trailer that the recovery makes up does not count.
    FRebuildFoundTrailer = trailer || fallback;
    // If the recovery fails, the chosen trailer is returned as it was, which is null when none
    // qualified.
    return PDFProbe([&] { return RecoverDocumentRoot(trailer, fallback); }).value_or(trailer);
}

} // namespace quillan
