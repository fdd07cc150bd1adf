/*
 * Turns a loaded document and its changes into the bytes of a PDF file. Write chooses between two
 * paths that share WriteObjects, which appends objects to the output and notes their offsets, and
 * WriteTrailerEntries. The incremental path takes its numbers from the change list and appends to
 * the original bytes; the whole-file path takes them from the repository, where the changes are
 * already installed. Objects come first in both, because the cross-reference section needs their
 * offsets and the closing startxref needs the offset of that section. FPositionOffset converts
 * between positions in the data and offsets as the file states them.
 */
#include "PDFDocumentWriter.h"
#include "pdf/base/PDFSyntaxWriter.h"

#include "PDFDocumentChanges.h"
#include "PDFObjectWriter.h"
#include "pdf/base/PDFEncryption.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFWarnings.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFDocumentInformation.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace quillan {

namespace {

// Trailer keys that describe one section and are written anew for each.
bool IsSectionKey(const std::string& key)
{
    static const char* const Keys[] = {"Prev", "XRefStm", "Size", "Type", "W", "Index", "Filter", "DecodeParms", "Length", "DL"};
    return std::any_of(std::begin(Keys), std::end(Keys), [&](const char* k) { return key == k; });
}

bool IsWhiteSpace(char c)
{
    return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}

// Streams that describe the file's structure: a whole file gets its own.
bool IsStructureStream(TPDFBase* object)
{
    if (!object || object->GetObjectType() != otStream)
        return false;
    TPDFDictionary* dictionary = static_cast<TPDFStream*>(object)->GetDictionary();
    TPDFBase* type = dictionary ? dictionary->GetObject("Type") : nullptr;
    if (!type || type->GetObjectType() != otName)
        return false;
    const std::string& name = static_cast<TPDFName*>(type)->FValue;
    return name == "XRef" || name == "ObjStm";
}

int ByteWidth(uint64_t value)
{
    // The fewest bytes that hold the value, at least one: 70000 needs 3. The test on width comes
    // first, as a shift by 64 bits would be undefined.
    int width = 1;
    while (width < 8 && (value >> (8 * width)) != 0)
        ++width;
    return width;
}

// Calls visit(first, end) for each run of consecutive object numbers in the sorted entries.
template <class TEntries, class TVisit>
void ForEachRun(const TEntries& entries, TVisit visit)
{
    // Numbers 3, 4, 5, 9 give visit(0, 3) and visit(3, 4), so end is one past the run. Entries
    // must be ascending, or a run breaks early.
    for (size_t i = 0; i < entries.size();) {
        size_t end = i + 1;
        while (end < entries.size() && entries[end].Number == entries[end - 1].Number + 1)
            ++end;
        visit(i, end);
        i = end;
    }
}

void AppendBigEndian(std::string& out, uint64_t value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xFF);
}

} // namespace

TPDFDocumentWriter::TPDFDocumentWriter(TPDFDocument& document, const TPDFDocumentChanges& changes)
    : FDocument(document), FChanges(changes)
{
    if (!document.GetIsLoaded() || !document.GetRepository())
        throw EPDFException("No document is loaded.");
    FPositionOffset = document.GetRepository()->GetParser().FPositionOffset;
}

std::string TPDFDocumentWriter::Write()
{
    return CanWriteIncrementally() ? WriteIncrementalUpdate() : WriteWholeFile();
}

bool TPDFDocumentWriter::CanWriteIncrementally()
{
    int64_t offset = 0;
    bool isStream = false;
    return !FDocument.GetIsRebuilt() && FDocument.GetTrailer() && FindLastSection(offset, isStream);
}

bool TPDFDocumentWriter::FindLastSection(int64_t& offset, bool& isStream) const
{
    TPDFDocumentRepository* repository = FDocument.GetRepository();
    std::lock_guard lock(repository->GetLock());
    TPDFDocumentParser& parser = repository->GetParser();
    offset = parser.ReadCrossReferencesOffset();
    if (offset == PDFInvalidValue || offset <= 0)
        return false;
    const std::string_view data = repository->GetFileData();
    // With 12 bytes of junk before the header FPositionOffset is -12, so a stated offset of 500 is
    // byte 512 of the data. The caller gets the stated value, which goes into Prev unchanged.
    int64_t position = offset - FPositionOffset;
    if (position < 0 || position >= int64_t(data.size()))
        return false;
    while (position < int64_t(data.size()) && IsWhiteSpace(data[size_t(position)]))
        ++position;
    // Whatever does not begin with the word xref is taken for a cross-reference stream; its syntax
    // is not checked here.
    isStream = data.compare(size_t(position), 4, "xref") != 0;
    return true;
}

int32_t TPDFDocumentWriter::GetTrailerSize() const
{
    TPDFReaderDictionary* trailer = FDocument.GetTrailer();
    TPDFBase* size = trailer ? trailer->GetObject("Size") : nullptr;
    // A missing, non-integer or negative Size counts as 0, and the entries written then decide the
    // new size.
    return size && size->GetObjectType() == otInteger ? std::max(0, static_cast<TPDFInteger*>(size)->FIntegerValue) : 0;
}

int32_t TPDFDocumentWriter::GetEncryptionDictionaryNumber() const
{
    TPDFReaderDictionary* trailer = FDocument.GetTrailer();
    int32_t number = PDFInvalidValue;
    // Only an Encrypt entry that is a reference has a number; a dictionary standing directly in
    // the trailer is written with it in the clear.
    if (trailer && trailer->TryGetReference("Encrypt", number))
        return number;
    return PDFInvalidValue;
}

void TPDFDocumentWriter::WriteTrailerEntries(std::string& out, const TPDFReaderDictionary* trailer) const
{
    if (!trailer)
        return;
    // The trailer and the section's stream are read without decryption, so they are written
    // in the clear.
    TPDFObjectWriter writer;
    for (const auto& [key, value] : trailer->GetObjects()) {
        if (IsSectionKey(key))
            continue;
        PDFWriteName(out, key);
        out += ' ';
        // This writer has no encryption, so no object number is needed.
        writer.WriteObject(out, value.Get(), PDFInvalidValue);
        out += ' ';
    }
}

void TPDFDocumentWriter::WriteObjects(std::string& out, const std::vector<int32_t>& numbers, std::vector<TEntry>& entries,
                                      bool skipUnreadable) const
{
    TPDFDocumentRepository* repository = FDocument.GetRepository();
    TPDFObjectWriter writer(FDocument.GetEncryptionInfo());
    const int32_t encryptionNumber = GetEncryptionDictionaryNumber();
    for (int32_t number : numbers) {
        TPDFBasePtr object;
        try {
            std::lock_guard lock(repository->GetLock());
            object = repository->ResolveObject(number);
        } catch (const EPDFException& error) {
            // A whole file leaves out what cannot be read of the damaged one.
            if (!skipUnreadable)
                throw;
            PDFWarn("object", error);
            continue;
        }
        const bool freeEntry = !object || (object->GetObjectType() == otIndirectReference && static_cast<TPDFReference*>(object.Get())->FIsFree);
        if (freeEntry || object->GetObjectType() == otObjectStream || IsStructureStream(object.Get())) {
            // A number given up (an object removed): free from now on.
            if (!skipUnreadable && freeEntry)
                entries.push_back({number, 1, 0, true});
            continue;
        }
        // 65535 is the generation of the free list's head and the largest that fits the two bytes
        // of a stream entry, so anything outside 0 to 65534 becomes 0.
        const int32_t generation = PDFIsIntegerValid(object->FGeneration) && object->FGeneration >= 0 && object->FGeneration < 65535
                                       ? object->FGeneration
                                       : 0;
        // The object is built aside, so that one that fails halfway leaves nothing in out and no
        // entry.
        std::string body;
        try {
            writer.WriteIndirectObject(body, number, generation, object.Get(), number == encryptionNumber);
        } catch (const EPDFException& error) {
            if (!skipUnreadable)
                throw;
            PDFWarn("object", error);
            continue;
        }
        // The offset is taken before the body is appended: with 512 bytes in out and an
        // FPositionOffset of -12 the entry says 500.
        entries.push_back({number, generation, int64_t(out.size()) + FPositionOffset, false});
        out += body;
    }
}

void TPDFDocumentWriter::WriteClassicTable(std::string& out, const std::vector<TEntry>& entries, bool withFreeHead)
{
    out += "xref\n";
    std::vector<TEntry> all = entries;
    if (withFreeHead)
        all.insert(all.begin(), TEntry{0, 65535, 0, true});
    std::sort(all.begin(), all.end(), [](const TEntry& a, const TEntry& b) { return a.Number < b.Number; });
    ForEachRun(all, [&](size_t first, size_t end) {
        out += std::to_string(all[first].Number) + " " + std::to_string(end - first) + "\n";
        for (size_t k = first; k < end; ++k) {
            char line[32];
            // Each line must be exactly 20 bytes, as readers find an entry by multiplying: 10
            // digits, a space, 5 digits, a space, the letter and CR LF. Offset 512 in use gives
            // 0000000512 00000 n.
            std::snprintf(line, sizeof line, "%010lld %05d %c\r\n", static_cast<long long>(all[k].Offset),
                          all[k].Generation, all[k].Free ? 'f' : 'n');
            out += line;
        }
    });
}

std::string TPDFDocumentWriter::WriteIncrementalUpdate()
{
    int64_t previous = 0;
    bool isStream = false;
    // This method can be called without Write, so the conditions are tested again; the call also
    // fills previous and isStream.
    if (FDocument.GetIsRebuilt() || !FDocument.GetTrailer() || !FindLastSection(previous, isStream))
        throw EPDFException("The document cannot be updated in place: its cross-reference data is damaged.");
    TPDFReaderDictionary* trailer = FDocument.GetTrailer();

    std::string out(FDocument.GetRepository()->GetFileData());
    // The first new object must not run on from the last line of the original.
    if (!out.empty() && out.back() != '\n' && out.back() != '\r')
        out += '\n';
    const std::vector<int32_t> numbers = FChanges.GetChangedNumbers();
    std::vector<TEntry> entries;
    WriteObjects(out, numbers, entries, false);

    // Size is one above the highest number. It starts from the old value, so it does not shrink
    // when only low numbers were changed.
    int32_t size = GetTrailerSize();
    for (const TEntry& entry : entries)
        size = std::max(size, entry.Number + 1);

    if (!isStream) {
        const int64_t tableOffset = int64_t(out.size()) + FPositionOffset;
        WriteClassicTable(out, entries, false);
        out += "trailer\n<</Size " + std::to_string(size) + " ";
        WriteTrailerEntries(out, trailer);
        out += "/Prev " + std::to_string(previous) + ">>\nstartxref\n" + std::to_string(tableOffset) + "\n%%EOF\n";
        return out;
    }

    // A cross-reference stream lists itself too.
    const int32_t streamNumber = size;
    size += 1;
    // Noted before the stream is appended, because its own entry, with this offset, is part of the
    // data it holds.
    const int64_t streamOffset = int64_t(out.size()) + FPositionOffset;
    entries.push_back({streamNumber, 0, streamOffset, false});
    std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.Number < b.Number; });
    uint64_t largest = 0;
    for (const TEntry& entry : entries)
        largest = std::max<uint64_t>(largest, uint64_t(std::max<int64_t>(entry.Offset, 0)));
    // One width serves all offsets, so the largest decides it.
    const int offsetWidth = ByteWidth(largest);
    std::string data;
    std::string index;
    ForEachRun(entries, [&](size_t first, size_t end) {
        // Numbers 3, 4 and 9 give the Index 3 2 9 1: first number and count of each run.
        index += std::to_string(entries[first].Number) + " " + std::to_string(end - first) + " ";
        for (size_t k = first; k < end; ++k) {
            // Type 0 is a free entry, type 1 an object at an offset; the three fields have the
            // widths given in W.
            data += char(entries[k].Free ? 0 : 1);
            AppendBigEndian(data, entries[k].Free ? 0 : uint64_t(entries[k].Offset), offsetWidth);
            AppendBigEndian(data, uint64_t(entries[k].Generation), 2);
        }
    });
    // Drops the last space; index cannot be empty, since the stream's own entry is there.
    index.pop_back();
    const std::string compressed = PDFFlateEncode(data);
    out += std::to_string(streamNumber) + " 0 obj\n<</Type /XRef /Size " + std::to_string(size) + " /Index [" + index +
           "] /W [1 " + std::to_string(offsetWidth) + " 2] ";
    WriteTrailerEntries(out, trailer);
    out += "/Prev " + std::to_string(previous) + " /Filter /FlateDecode /Length " + std::to_string(compressed.size()) +
           ">>\nstream\n" + compressed + "\nendstream\nendobj\nstartxref\n" + std::to_string(streamOffset) + "\n%%EOF\n";
    return out;
}

std::string TPDFDocumentWriter::WriteWholeFile()
{
    TPDFDocumentRepository* repository = FDocument.GetRepository();
    std::vector<int32_t> numbers;
    {
        std::lock_guard lock(repository->GetLock());
        for (int32_t number : repository->GetObjectNumbers())
            if (number > 0 && number < (int32_t(1) << 30))
                numbers.push_back(number);
    }
    const int version = std::clamp(int(FDocument.GetInformation().FVersion), 0, 7);
    std::string out = "%PDF-1." + std::to_string(version) + "\n%\xE2\xE3\xCF\xD3\n";
    const int64_t start = FPositionOffset;
    // A whole file starts at its header: no junk, no shift.
    FPositionOffset = 0;
    std::vector<TEntry> entries;
    WriteObjects(out, numbers, entries, true);
    // Put back, as a later incremental update from the same writer still needs the offset of the
    // original.
    FPositionOffset = start;
    int32_t size = 1;
    for (const TEntry& entry : entries)
        size = std::max(size, entry.Number + 1);
    // Every number up to the size has an entry; those without an object are free.
    std::vector<TEntry> table;
    // A merge that needs the entries in ascending order: entries 1 and 3 give 1 in use, 2 free, 3
    // in use.
    size_t next = 0;
    for (int32_t number = 1; number < size; ++number) {
        if (next < entries.size() && entries[next].Number == number)
            table.push_back(entries[next++]);
        else
            table.push_back({number, 0, 0, true});
    }
    const int64_t tableOffset = int64_t(out.size());
    WriteClassicTable(out, table, true);
    out += "trailer\n<</Size " + std::to_string(size) + " ";
    WriteTrailerEntries(out, FDocument.GetTrailer());
    // There is no Prev, as this one section stands alone.
    out += ">>\nstartxref\n" + std::to_string(tableOffset) + "\n%%EOF\n";
    return out;
}

} // namespace quillan
