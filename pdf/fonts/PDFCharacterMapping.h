#pragma once

#include "PDFFontEncoding.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

class TPDFCharacterMapping;
using TPDFCharacterMappingPtr = std::shared_ptr<const TPDFCharacterMapping>;

// What a search for one code found.
struct TPDFCharacterMappingSearchResult {
    // Bytes the code takes in the string; 0 when not even its first byte could be placed.
    uint32_t CodeLength = 0;
    // A mapping matched the code (otherwise Value is empty and CID is the notdef CID).
    bool Mapped = false;
    // The mapping gives a CID (cidchar, cidrange, notdef) rather than text.
    bool IsCID = false;
    uint32_t CID = 0;
    // The Unicode text, as UTF-16 units, of a text mapping (bfchar, bfrange).
    std::u16string Value;
};

TPDFCharacterMappingSearchResult PDFCharacterMappingSearchResult(std::u16string value, uint32_t length);

// One code-space range: a code of Length bytes belongs to it when each of its bytes lies
// between the corresponding bytes of Low and High.
struct TPDFCodeSpaceRange {
    uint8_t Length = 0;
    std::array<uint8_t, 4> Low{};
    std::array<uint8_t, 4> High{};
};

// A CMap: which byte sequences form codes (the code-space ranges) and what each code maps to
// (CIDs or Unicode text). Built once by the CMap reader and immutable afterwards, so one map
// (a predefined CMap, say) can be shared by every font and thread that uses it.
//
// Mappings are kept as ranges, never expanded per code: a range over millions of four-byte
// codes costs what its line in the CMap costs. When several mappings cover a code the last
// one read wins, as writers that patch a range with later entries expect; mappings of a CMap
// named by usecmap come after all of the CMap's own.
class TPDFCharacterMapping {
public:
    static constexpr uint32_t MaxCodeLength = 4;
    // Every code of a shown string is matched against the code space, so its size is kept
    // small; real CMaps need a handful of ranges. Ranges past this (own and inherited
    // together) are ignored.
    static constexpr size_t MaxCodeSpaceRanges = 64;

    // ---- Building (used by the CMap reader)

    void AddCodeSpaceRange(const TPDFCodeSpaceRange& range);
    // A CID mapping for the codes first..last of length bytes: first maps to cid, the next
    // to cid + 1 and so on. Returns false when the range is empty (last below first).
    bool AddCIDRange(uint32_t length, uint32_t first, uint32_t last, uint32_t cid);
    // A text mapping: first maps to text, each further code to the same text with its last
    // UTF-16 unit increased by one more.
    bool AddTextRange(uint32_t length, uint32_t first, uint32_t last, std::u16string text);
    // A text mapping with one text per code, in order; texts must cover the whole range.
    bool AddTextArray(uint32_t length, uint32_t first, uint32_t last, std::vector<std::u16string> texts);
    // The CID shown for codes inside the code space that nothing maps (notdefchar,
    // notdefrange).
    bool AddNotDefRange(uint32_t length, uint32_t first, uint32_t last, uint32_t cid);
    // Mappings and code space of a CMap this one builds on (usecmap).
    void SetUseCMap(TPDFCharacterMappingPtr parent);
    void SetName(std::string name) { FName = std::move(name); }
    void SetVertical(bool vertical) { FVertical = vertical; }

    // ---- Reading

    const std::string& GetName() const { return FName; }
    bool IsVertical() const { return FVertical; }
    bool HasCodeSpace() const { return !FCodeSpace.empty(); }
    const std::vector<TPDFCodeSpaceRange>& GetCodeSpace() const { return FCodeSpace; }
    // The longest code a mapping or the code space knows, in bytes.
    uint32_t GetMaxCodeLength() const { return FMaxCodeLength; }
    bool IsEmpty() const;

    // The code starting at position, and what it maps to. With code-space ranges the code's
    // length comes from them (shortest matching range first); a sequence no range matches
    // takes the length of the shortest range its first byte could start, else that of the
    // shortest range (never more bytes than remain).
    // Without code-space ranges the mappings themselves delimit codes: the shortest mapped
    // code at the position wins; an unmapped sequence takes the bytes that still lead
    // towards some mapped code (0 when the first byte leads nowhere).
    TPDFCharacterMappingSearchResult FindCode(const std::vector<uint8_t>& bytes, size_t position) const;
    TPDFCharacterMappingSearchResult FindCode(std::string_view bytes, size_t position) const;

    // The mapping of one complete code (its bytes, big-endian); Mapped is false when nothing
    // maps it.
    TPDFCharacterMappingSearchResult Lookup(std::string_view code) const;

    // Splits a shown string into codes and gives each its glyph: the CID of a CID mapping or
    // the first UTF-16 unit of a text mapping. An unmapped code inside the code space shows
    // the notdef CID (0 unless a notdef mapping says otherwise); an unmapped byte of a CMap
    // without code space shows glyph 32. glyphOffsets holds one adjustment per byte and a
    // final one (or nothing); it is replaced by one per code and the final one.
    TPDFStringData GetStringData(const std::vector<uint8_t>& bytes, std::vector<double>& glyphOffsets) const;

    // The Unicode text (UTF-8) of one code for text extraction. An unmapped code of two or
    // more bytes whose first byte is not 0 is taken as UTF-16 itself; other unmapped codes
    // give the empty text. A CID mapping gives the character whose value is the CID.
    std::string MapCode(std::string_view code) const;

    // A ToUnicode CMap for glyph indices (two-byte codes) mapped to UTF-8 texts.
    static std::string CreateCharacterMappingData(const std::map<uint16_t, std::string>& charMap,
                                                  std::string_view fontName);

private:
    enum TTargetKind : uint8_t { tkCID, tkText, tkTextArray, tkNotDef };
    struct TTarget {
        TTargetKind Kind = tkCID;
        uint32_t CID = 0;
        std::u16string Text;
        std::vector<std::u16string> Texts;
    };
    // A run of codes of one length mapped by one target; Origin is the first code of the
    // mapping the run was cut from (so the offset into the target stays right).
    struct TInterval {
        uint32_t Low = 0;
        uint32_t High = 0;
        uint32_t Origin = 0;
        uint32_t Target = 0;
    };
    using TIntervalMap = std::map<uint32_t, TInterval>;

    bool AddTarget(uint32_t length, uint32_t first, uint32_t last, TTarget target);
    // Maps [low, high] to the target, over whatever earlier mappings held there.
    static void Paint(TIntervalMap& map, uint32_t low, uint32_t high, uint32_t target);
    static const TInterval* FindInterval(const TIntervalMap& map, uint32_t code);
    // Whether a code of prefixLength bytes begins some mapped code of a greater length.
    bool LeadsToMappedCode(uint32_t prefix, uint32_t prefixLength) const;
    uint32_t MatchCodeSpace(const uint8_t* bytes, size_t available) const;
    TPDFCharacterMappingSearchResult LookupCode(uint32_t length, uint32_t code) const;
    uint32_t NotDefCID(uint32_t length, uint32_t code) const;
    TPDFCharacterMappingSearchResult Find(const uint8_t* bytes, size_t size, size_t position) const;

    std::string FName;
    bool FVertical = false;
    std::vector<TPDFCodeSpaceRange> FCodeSpace;
    std::vector<TTarget> FTargets;
    std::array<TIntervalMap, MaxCodeLength> FMappings;
    std::array<TIntervalMap, MaxCodeLength> FNotDefs;
    TPDFCharacterMappingPtr FUseCMap;
    uint32_t FMaxCodeLength = 0;
};

} // namespace quillan
