#pragma once

#include "PDFObjectParser.h"
#include "PDFReaderDictionary.h"

namespace quillan {

enum TPDFVersion : uint8_t { v1_0, v1_1, v1_2, v1_3, v1_4, v1_5, v1_6, v1_7 };

// Reads the file's structure: header, cross-reference sections and trailers, and the rebuild
// scan for files whose cross-reference data cannot be used.
class TPDFDocumentParser : public TPDFObjectParser {
public:
    using TPDFObjectParser::TPDFObjectParser;

    // Finds the header; junk before it shifts every offset of the file.
    TPDFVersion ReadVersion();
    void SaveStartPosition() { FStartPosition = GetCurrentPosition(); }
    void RestoreStartPosition() { SetCurrentPosition(FStartPosition); }
    // The offset after "startxref", or PDFInvalidValue when none can be read.
    int64_t ReadCrossReferencesOffset();
    // Reads the cross-reference section at the offset into the repository; its trailer or none.
    TPDFPtr<TPDFReaderDictionary> ReadTrailer(int64_t offset);
    // Follows the chain from "startxref" through every Prev, each section read once, and
    // returns the newest trailer (none when there is no usable cross-reference data).
    TPDFPtr<TPDFReaderDictionary> ReadCrossReferenceChain();

    // The rebuild: drops every entry but the object-stream elements, scans the file for object
    // definitions, and returns the trailer found (or none). When no trailer names a catalog
    // that leads to a page tree (the tail of the file is cut off, or the trailer is damaged),
    // the catalog and the page tree are found among the objects themselves, and the parts of
    // them that are lost are made up from what survives; the trailer returned then names them.
    TPDFPtr<TPDFReaderDictionary> Rebuild();
    // Whether the last rebuild found a trailer in the file (its keys are kept even when the
    // catalog it names had to be found another way).
    bool GetRebuildFoundTrailer() const { return FRebuildFoundTrailer; }
    // The scan. With keepResolved the objects parsed already stay as they are (a repair while
    // the document is in use): only the cross-reference entries are replaced.
    void FindObjects(bool keepResolved = false);
    // The position after the next occurrence of the keyword from the current position, or
    // false when it is absent (the position is then unchanged).
    bool FindToken(std::string_view keyword);
    // The bytes from the current position up to "startxref" (or the end of the file).
    std::string ReadTrailerData();

    int64_t FPositionOffset = 0;
    int64_t FStartPosition = 0;

private:
    bool ReadClassicTable();
    void ReadClassicEntry(int64_t number);
    // Reads an entry written in the usual twenty bytes; false (nothing read) for any other form.
    bool ReadPlainClassicEntry(uint64_t& offset, uint64_t& generation, uint8_t& type);
    // Reads a cross-reference stream at a file position; its dictionary is the trailer.
    // Entries replace the free entries of the classic table of the same section (hybrid files
    // hide their compressed objects from older readers that way).
    TPDFPtr<TPDFReaderDictionary> ReadTrailerStream(int64_t position, bool replaceSectionFreeEntries = false);
    TPDFPtr<TPDFReaderDictionary> ReadTrailerDictionaryAt(int64_t position);
    // Reads an object definition during the rebuild; false when none starts here, with the
    // position the scan goes on from.
    bool ReadObjectSlot(int64_t position, int64_t& resumePosition);
    // Makes the objects of a found object stream reachable when nothing else defines them.
    void AddStreamElementsOf(int32_t objectStreamNumber, int64_t offset);
    // The newest trailer whose Root has a definition; otherwise the newest trailer at all
    // (through fallback, for its Encrypt, ID and Info), and none.
    TPDFPtr<TPDFReaderDictionary> ChooseRebuiltTrailer(TPDFPtr<TPDFReaderDictionary>& fallback);
    // Notes a scanned catalog or page-tree object (parsed aside, nothing is cached).
    void NoteDocumentObject(int32_t number, int64_t position, int32_t index, TPDFBase* object);
    // Makes up what is missing of the catalog and the page tree; the trailer to use.
    TPDFPtr<TPDFReaderDictionary> RecoverDocumentRoot(TPDFPtr<TPDFReaderDictionary> trailer,
                                                      TPDFPtr<TPDFReaderDictionary> fallback);
    // Whether the scanned definition is the one the repository now holds for its number.
    bool IsCurrentDefinition(int32_t number, int64_t position, int32_t index) const;

    enum TDocumentObjectKind : uint8_t { dokCatalog, dokPages, dokPage };
    struct TDocumentObject {
        int32_t Number;
        int64_t Position; // of the definition, or of the object stream holding it
        int32_t Index;    // in the object stream, -1 for a definition of its own
        TDocumentObjectKind Kind;
        int32_t Link;     // Pages of a catalog, Parent of a page-tree node or page
        bool HasKids = true; // false for a page-tree node whose Kids are lost
    };

    // Numbers the classic table being read marked free.
    std::vector<int32_t> FSectionFreeNumbers;
    // What the rebuild scan passed: positions after "trailer" keywords, and the objects that
    // are object streams or cross-reference streams.
    std::vector<int64_t> FTrailerPositions;
    std::vector<std::pair<int32_t, int64_t>> FObjectStreams;
    std::vector<int32_t> FCrossReferenceStreams;
    std::vector<TDocumentObject> FDocumentObjects;
    bool FKeepResolved = false;
    bool FRebuildFoundTrailer = false;
};

} // namespace quillan
