#pragma once

#include "CompactFontIndex.h"
#include "Type1FontProgram.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quillan {

enum TType1FontPredefinedEncodingID : uint8_t { peStandardEncoding = 0, peExpertEncoding = 1 };

// The encoding of a name-keyed CFF program: codes of glyphs, and supplements that give
// further codes to glyphs by SID.
class TType1FontEncoding {
public:
    virtual ~TType1FontEncoding() = default;

    // Offsets 0 and 1 select the Standard and Expert encodings; any other offset is read
    // there. None for an unknown format.
    static std::unique_ptr<TType1FontEncoding> Parse(TCompactFontFormatStream& stream, double offset);

    // Code to glyph name, through the charset's SID-to-glyph mapping and the strings.
    virtual TType1FontCodeToNameMap GetEncodingMap(const TType1FontSIDToGIDMap& sidToGID,
                                                   const TCompactFontFormatStringIndex& strings) const = 0;
    // The bytes Write produces; none for a predefined encoding.
    virtual int64_t DataLength() const = 0;
    virtual void Write(TPDFBytesStream& stream) const = 0;
    // The Standard encoding, which a program has when it names none.
    virtual bool IsDefault() const { return false; }
    virtual bool IsPredefined() const { return false; }
    // The predefined encoding's ID, or the format.
    virtual int GetID() const = 0;
    int64_t Offset() const { return FOffset; }

    int64_t FOffset = 0;
};

class TType1FontPredefinedEncoding : public TType1FontEncoding {
public:
    explicit TType1FontPredefinedEncoding(TType1FontPredefinedEncodingID id) : FID(id) {}

    TType1FontCodeToNameMap GetEncodingMap(const TType1FontSIDToGIDMap& sidToGID,
                                           const TCompactFontFormatStringIndex& strings) const override;
    int64_t DataLength() const override { return 0; }
    void Write(TPDFBytesStream& /*stream*/) const override {}
    bool IsDefault() const override { return FID == peStandardEncoding; }
    bool IsPredefined() const override { return true; }
    int GetID() const override { return FID; }

    TType1FontPredefinedEncodingID FID;
};

struct TType1FontEncodingSupplement {
    uint8_t Code = 0;
    uint16_t SID = 0;
};

class TType1FontCustomEncoding : public TType1FontEncoding {
public:
    TType1FontCodeToNameMap GetEncodingMap(const TType1FontSIDToGIDMap& sidToGID,
                                           const TCompactFontFormatStringIndex& strings) const override;
    int64_t DataLength() const override;
    void Write(TPDFBytesStream& stream) const override;

    std::vector<TType1FontEncodingSupplement> FSupplementData;

protected:
    // (glyph, code) in the order listed.
    virtual std::vector<std::pair<uint32_t, uint32_t>> GetGlyphCodes() const = 0;
    virtual int64_t GetFormatDataLength() const = 0;
    virtual void WriteFormatData(TPDFBytesStream& stream) const = 0;
};

// Format 0: one code per glyph from glyph 1.
class TType1FontArrayEncoding : public TType1FontCustomEncoding {
public:
    int GetID() const override { return 0; }

    std::vector<uint8_t> FArray;

protected:
    std::vector<std::pair<uint32_t, uint32_t>> GetGlyphCodes() const override;
    int64_t GetFormatDataLength() const override { return 1 + static_cast<int64_t>(FArray.size()); }
    void WriteFormatData(TPDFBytesStream& stream) const override;
};

struct TType1FontEncodingRange {
    uint8_t First = 0;
    // Codes after the first one.
    uint8_t Left = 0;
};

// Format 1: ranges of consecutive codes for consecutive glyphs from glyph 1.
class TType1FontRangeEncoding : public TType1FontCustomEncoding {
public:
    int GetID() const override { return 1; }

    std::vector<TType1FontEncodingRange> FRanges;

protected:
    std::vector<std::pair<uint32_t, uint32_t>> GetGlyphCodes() const override;
    int64_t GetFormatDataLength() const override { return 1 + 2 * static_cast<int64_t>(FRanges.size()); }
    void WriteFormatData(TPDFBytesStream& stream) const override;
};

} // namespace quillan
