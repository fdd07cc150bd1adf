#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

class TPDFDocument;
class TPDFDocumentChanges;
class TPDFReaderDictionary;

// The bytes of a changed document. Normally an incremental update: the original file byte
// for byte, then the new and changed objects, a cross-reference section of the same kind as
// the file's last one (table or stream) whose Prev leads back to it, and a trailer, so that
// what was signed stays signed. A file that was read by scanning it whole, or whose last
// section cannot be found, is written whole instead. An encrypted document is written with
// its own key.
class TPDFDocumentWriter {
public:
    TPDFDocumentWriter(TPDFDocument& document, const TPDFDocumentChanges& changes);

    // Picks the incremental update or the whole file as said above.
    std::string Write();
    std::string WriteIncrementalUpdate();
    std::string WriteWholeFile();
    // Whether Write gives an incremental update.
    bool CanWriteIncrementally();

private:
    struct TEntry {
        int32_t Number;
        int32_t Generation;
        int64_t Offset;
        bool Free;
    };

    // The offset "startxref" gives, and whether a cross-reference stream stands there;
    // false when none can be found.
    bool FindLastSection(int64_t& offset, bool& isStream) const;
    // The trailer's keys that a new trailer carries over: Root, Info, ID, Encrypt and the
    // rest, less those that describe the old section.
    void WriteTrailerEntries(std::string& out, const TPDFReaderDictionary* trailer) const;
    int32_t GetEncryptionDictionaryNumber() const;
    // Writes the objects and records their entries; offsets in the file's convention.
    void WriteObjects(std::string& out, const std::vector<int32_t>& numbers, std::vector<TEntry>& entries,
                      bool skipUnreadable) const;
    static void WriteClassicTable(std::string& out, const std::vector<TEntry>& entries, bool withFreeHead);
    int32_t GetTrailerSize() const;

    TPDFDocument& FDocument;
    const TPDFDocumentChanges& FChanges;
    // Added to a position in the data to give the offset the file states (the length of junk
    // before the header, negated).
    int64_t FPositionOffset = 0;
};

} // namespace quillan
