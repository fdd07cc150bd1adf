#pragma once

#include "PDFPredictableStreamFilter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

// Variable-width LZW of 9 to 12 bit codes, most significant bit first, with the clear-table
// code 256 and the end-of-data code 257.
class TLZWDecoder {
public:
    // earlyChange: the code width grows one code before the table needs it.
    explicit TLZWDecoder(bool earlyChange = true);

    void Decode(std::string_view data, std::string& result);

private:
    static constexpr unsigned ClearTableCode = 256;
    static constexpr unsigned EndOfDataCode = 257;
    static constexpr unsigned FirstFreeIndex = 258;
    static constexpr unsigned FirstWidth = 9;
    static constexpr unsigned WidthLimit = 12;
    // Codes never exceed 12 bits, so entries past this index could never be used; the
    // table stops growing there and its memory stays fixed.
    static constexpr unsigned TableLimit = 1u << WidthLimit;

    // Entries are stored whole, one after another in FSequences, so that a code's bytes
    // are copied in one piece. The table stops at 4096 entries and each entry is at most
    // one byte longer than the one before it, so this storage stays below 8 MiB.
    struct TEntry {
        uint32_t Offset;
        uint32_t Length;
    };

    void ResetTable();
    void AddEntry(unsigned previous, uint8_t lastByte);

    bool FEarlyChange;
    unsigned FWidth = FirstWidth;
    unsigned FNextFree = FirstFreeIndex;
    std::vector<TEntry> FTable;
    std::string FSequences;
};

class TPDFLZWStreamFilter : public TPDFPredictableStreamFilter {
public:
    static constexpr std::string_view ClassName = "LZWDecode";
    static constexpr std::string_view ClassShortName = "LZW";

    std::string_view GetName() const override { return ClassName; }
    std::string_view GetShortName() const override { return ClassShortName; }

protected:
    void DoInitialize(TPDFDictionary* dictionary) override;
    void PerformDecode(std::string_view data, std::string& result) override;

    bool FEarlyChange = true;
};

} // namespace quillan
