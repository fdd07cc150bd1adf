#include "PDFDocumentParser.h"

#include "pdf/common/PDFExceptions.h"
#include "PDFToken.h"

#include <algorithm>
#include <limits>
#include <set>

namespace quillan {

namespace {

bool IsDigit(uint8_t byte)
{
    return byte >= '0' && byte <= '9';
}

bool IsObjectNumber(int64_t number)
{
    return number >= 0 && number <= std::numeric_limits<int32_t>::max();
}

// Finds a keyword with the byte-at-a-time matcher; npos when absent.
int64_t FindWithToken(std::string_view data, std::string_view keyword)
{
    TPDFToken token(keyword);
    for (size_t i = 0; i < data.size(); ++i) {
        if (token.Compare(static_cast<uint8_t>(data[i])))
            return static_cast<int64_t>(i + 1 - keyword.size());
    }
    return -1;
}

} // namespace

TPDFVersion TPDFDocumentParser::ReadVersion()
{
    int64_t header = FindWithToken(GetData(), "%PDF-");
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
        if (line.empty() || line.front() != '%')
            TPDFUtils::Abort();
    }
}

int64_t TPDFDocumentParser::ReadCrossReferencesOffset()
{
    std::string_view data = GetData();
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
    if (!IsDigit(first) && first != '+' && first != '-' && first != '.')
        return PDFInvalidValue;
    TPDFBasePtr number = numberParser.DoReadObject();
    if (!number || number->GetObjectType() != otInteger)
        return PDFInvalidValue;
    return static_cast<TPDFInteger*>(number.Get())->FIntegerValue;
}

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
        FSectionFreeNumbers.clear();
        if (ReadClassicTable()) {
            if (!FindToken("trailer"))
                return nullptr;
            TPDFPtr<TPDFReaderDictionary> trailer = ReadTrailerDictionaryAt(GetCurrentPosition());
            TPDFBase* hybrid = trailer ? trailer->GetObject("XRefStm") : nullptr;
            if (hybrid && hybrid->GetObjectType() == otInteger) {
                // The stream only adds to a table that was read fine, so damage there costs
                // the compressed objects alone.
                try {
                    ReadTrailerStream(static_cast<TPDFInteger*>(hybrid)->FIntegerValue - FPositionOffset, true);
                } catch (const std::exception&) {
                }
            }
            return trailer;
        }
    }
    return ReadTrailerStream(offset - FPositionOffset);
}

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
    if (!SkipSpaces(true))
        TPDFUtils::Abort();
    uint64_t offset = readDigits(10);
    uint64_t generation = readDigits(5);
    uint8_t type = FCurrent;
    if (!ReadNext())
        TPDFUtils::Abort();
    if (FCurrent == '\r' || FCurrent == ' ') {
        if (!ReadNext() || (FCurrent != '\r' && FCurrent != '\n'))
            TPDFUtils::Abort();
    }
    ReadNext();

    if ((type != 'f' && type != 'n') || !IsObjectNumber(number))
        return;
    auto entry = MakePDF<TPDFReference>(static_cast<int32_t>(number), static_cast<int32_t>(generation & 0x7FFFFFFF));
    if (type == 'f') {
        entry->FIsFree = true;
        FSectionFreeNumbers.push_back(entry->FNumber);
    } else {
        entry->FIsSlot = true;
        entry->FOffset = static_cast<int64_t>(offset) - FPositionOffset;
    }
    FRepository->Add(entry->FNumber, entry, false);
}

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
        if (!(width >= 0 && width <= 16))
            TPDFUtils::Abort();
        widths[i] = static_cast<int>(width);
    }

    std::vector<std::pair<int64_t, int64_t>> subsections;
    if (TPDFArray* index = trailer->GetArray("Index")) {
        if (index->Count() % 2 == 0) {
            for (int i = 0; i < index->Count(); i += 2) {
                subsections.emplace_back(static_cast<int64_t>(TPDFUtils::ConvertToDouble(index->Elements(i))),
                                         static_cast<int64_t>(TPDFUtils::ConvertToDouble(index->Elements(i + 1))));
            }
        }
    } else {
        int32_t size = trailer->GetInteger("Size", PDFInvalidValue);
        if (size == PDFInvalidValue || size <= 0)
            TPDFUtils::Abort();
        subsections.emplace_back(0, size);
    }

    const size_t entryWidth = static_cast<size_t>(widths[0] + widths[1] + widths[2]);
    if (entryWidth == 0)
        return trailer;
    std::string data = stream->GetUncompressedData();
    size_t position_ = 0;
    auto readField = [&](int width) {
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
            if (data.size() - position_ < entryWidth)
                throw EPDFException("Error Message");
            uint64_t entryType = widths[0] == 0 ? 1 : readField(widths[0]);
            uint64_t field2 = readField(widths[1]);
            uint64_t field3 = readField(widths[2]);
            int64_t number = first + i;
            if (!IsObjectNumber(number))
                continue;
            TPDFBasePtr entry;
            if (entryType == 0) {
                auto free = MakePDF<TPDFReference>(static_cast<int32_t>(number), static_cast<int32_t>(field3 & 0x7FFFFFFF));
                free->FIsFree = true;
                entry = free;
            } else if (entryType == 1) {
                auto slot = MakePDF<TPDFReference>(static_cast<int32_t>(number), static_cast<int32_t>(field3 & 0x7FFFFFFF));
                slot->FIsSlot = true;
                slot->FOffset = static_cast<int64_t>(field2 & 0x7FFFFFFFFFFFFFFF);
                entry = slot;
            } else if (entryType == 2 && IsObjectNumber(static_cast<int64_t>(field2))) {
                entry = MakePDF<TPDFStreamElement>(static_cast<int32_t>(field2), static_cast<int32_t>(field3 & 0x7FFFFFFF));
            } else {
                continue;
            }
            bool replace = entryType != 0 && replaceable.count(static_cast<int32_t>(number)) > 0;
            FRepository->Add(static_cast<int32_t>(number), entry, replace);
        }
    }
    return trailer;
}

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
        if (FindObjectHeader(bodyStart, bodyLimit) != npos) {
            // Another object starts before this one's endobj: the object is a stream whose
            // endobj is missing, so it ends at its endstream.
            int64_t endStream = Find("endstream", bodyStart);
            if (endStream == npos || FindObjectHeader(bodyStart, endStream) != npos)
                return false;
            end = endStream + 9;
        } else {
            end = endObject == npos ? FDataLength : endObject + 6;
        }

        auto entry = MakePDF<TPDFReference>(static_cast<int32_t>(number), static_cast<int32_t>(generation & 0x7FFFFFFF));
        entry->FIsSlot = true;
        entry->FOffset = position;
        FRepository->Add(entry->FNumber, entry, true);

        // Object and cross-reference streams name their type in the dictionary before "stream".
        int64_t streamKeyword = Find("stream", bodyStart);
        std::string_view head = GetData().substr(static_cast<size_t>(bodyStart),
                                                 static_cast<size_t>(std::min(end, streamKeyword == npos ? end : streamKeyword) - bodyStart));
        if (head.find("/ObjStm") != std::string_view::npos)
            FObjectStreams.emplace_back(entry->FNumber, position);
        else if (head.find("/XRef") != std::string_view::npos)
            FCrossReferenceStreams.push_back(entry->FNumber);

        SetCurrentPosition(end);
        return true;
    } catch (const EPDFAbortException&) {
        return false;
    }
}

void TPDFDocumentParser::FindObjects()
{
    FRepository->RemoveAllButStreamElements();
    FTrailerPositions.clear();
    FObjectStreams.clear();
    FCrossReferenceStreams.clear();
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
            position = ReadObjectSlot(start, resumePosition) ? GetCurrentPosition() : std::max(start + 1, resumePosition);
        } else {
            position = start + 1;
        }
    }
    // Newest first: an element once added is not replaced.
    for (auto it = FObjectStreams.rbegin(); it != FObjectStreams.rend(); ++it)
        AddStreamElementsOf(it->first, it->second);
}

void TPDFDocumentParser::AddStreamElementsOf(int32_t objectStreamNumber, int64_t offset)
{
    try {
        // Read aside rather than resolved: the repository keeps only what it parses once the
        // document's decryption is known.
        TPDFPtr<TPDFStream> stream = PDFCast<TPDFStream>(ReadObject(offset));
        if (!stream)
            return;
        stream->FNumber = objectStreamNumber;
        stream->FEncryptionInfo = FRepository->GetEncryptionService();
        int32_t count = stream->GetDictionary()->GetInteger("N", PDFInvalidValue);
        if (count == PDFInvalidValue || count <= 0)
            return;
        std::string data = stream->GetUncompressedData();
        TPDFBaseParser header(data, 0);
        for (int32_t index = 0; index < count; ++index) {
            TPDFBasePtr number = header.DoReadObject();
            TPDFBasePtr objectOffset = header.DoReadObject();
            if (!number || !objectOffset || number->GetObjectType() != otInteger)
                break;
            int32_t objectNumber = static_cast<TPDFInteger*>(number.Get())->FIntegerValue;
            if (objectNumber > 0)
                FRepository->Add(objectNumber, MakePDF<TPDFStreamElement>(objectStreamNumber, index), false);
        }
    } catch (const std::exception&) {
        // A damaged object stream simply contributes nothing.
    }
}

TPDFPtr<TPDFReaderDictionary> TPDFDocumentParser::ChooseRebuiltTrailer()
{
    // The newest trailer that names a catalog: trailers first, then cross-reference streams.
    for (auto it = FTrailerPositions.rbegin(); it != FTrailerPositions.rend(); ++it) {
        try {
            TPDFPtr<TPDFReaderDictionary> trailer = ReadTrailerDictionaryAt(*it);
            if (trailer && trailer->Contains("Root"))
                return trailer;
        } catch (const EPDFAbortException&) {
        }
    }
    for (auto it = FCrossReferenceStreams.rbegin(); it != FCrossReferenceStreams.rend(); ++it) {
        try {
            TPDFPtr<TPDFDictionary> dictionary = FRepository->GetDictionary(*it);
            auto trailer = PDFCast<TPDFReaderDictionary>(dictionary);
            if (trailer && trailer->Contains("Root"))
                return trailer;
        } catch (const std::exception&) {
        }
    }
    return nullptr;
}

TPDFPtr<TPDFReaderDictionary> TPDFDocumentParser::Rebuild()
{
    FindObjects();
    return ChooseRebuiltTrailer();
}

} // namespace quillan
