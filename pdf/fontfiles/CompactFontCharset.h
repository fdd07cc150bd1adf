#pragma once

#include "CompactFontIndex.h"
#include "Type1FontProgram.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace quillan {

enum TType1FontPredefinedCharsetID : uint8_t { pcISOAdobe = 0, pcExpert = 1, pcExpertSubset = 2 };

// The charset of a CFF program: the SID (CID in a CID-keyed program) of every glyph after
// glyph 0, which is always ".notdef" and not listed.
class TType1FontCustomCharset {
public:
    virtual ~TType1FontCustomCharset() = default;

    // Offsets 0, 1 and 2 select the predefined charsets; any other offset is read there for
    // glyphCount glyphs (the CharStrings count, glyph 0 included). None for an unknown format.
    static std::unique_ptr<TType1FontCustomCharset> Parse(TCompactFontFormatStream& stream, double offset,
                                                          int glyphCount);

    // SID to glyph index in listing order from glyph 1; of two glyphs with one SID the later
    // wins. Built on first request.
    const TType1FontSIDToGIDMap& GetSIDToGIDMapping() const;
    // The format (0, 1, 2), or the predefined charset's ID.
    virtual int GetID() const = 0;
    int64_t GetOffset() const { return FOffset; }
    // The bytes Write produces; none for a predefined charset.
    virtual int64_t GetDataLength() const = 0;
    virtual void Write(TPDFBytesStream& stream) const = 0;
    // The ISOAdobe charset, which a program has when it names none.
    virtual bool IsDefault() const { return false; }
    virtual bool IsPredefined() const { return false; }

    int64_t FOffset = 0;

protected:
    // The SIDs of glyphs 1, 2, ... in order.
    virtual std::vector<uint16_t> GetSIDs() const = 0;

private:
    mutable std::once_flag FMappingOnce;
    mutable TType1FontSIDToGIDMap FCIDToGIDMapping;
};

// Format 0: one SID per glyph.
class TType1FontArrayCharset : public TType1FontCustomCharset {
public:
    int GetID() const override { return 0; }
    int64_t GetDataLength() const override { return 2 * static_cast<int64_t>(FCharset.size()) + 1; }
    void Write(TPDFBytesStream& stream) const override;

    std::vector<uint16_t> FCharset;

protected:
    std::vector<uint16_t> GetSIDs() const override { return FCharset; }
};

struct TType1FontCharsetRange {
    uint16_t First = 0;
    // Glyphs after the first one.
    uint16_t Remain = 0;
};

// Ranges of consecutive SIDs.
class TType1FontCustomRangeCharset : public TType1FontCustomCharset {
public:
    std::vector<TType1FontCharsetRange> FRanges;

protected:
    std::vector<uint16_t> GetSIDs() const override;
};

// Format 1: 8-bit counts.
class TType1FontByteRangeCharset : public TType1FontCustomRangeCharset {
public:
    int GetID() const override { return 1; }
    int64_t GetDataLength() const override { return 3 * static_cast<int64_t>(FRanges.size()) + 1; }
    void Write(TPDFBytesStream& stream) const override;
};

// Format 2: 16-bit counts.
class TType1FontWordRangeCharset : public TType1FontCustomRangeCharset {
public:
    int GetID() const override { return 2; }
    int64_t GetDataLength() const override { return 4 * static_cast<int64_t>(FRanges.size()) + 1; }
    void Write(TPDFBytesStream& stream) const override;
};

// ISOAdobe, Expert or ExpertSubset, limited to the program's glyphs.
class TType1FontPredefinedCharset : public TType1FontCustomCharset {
public:
    TType1FontPredefinedCharset(TType1FontPredefinedCharsetID id, int glyphCount) : FID(id), FGlyphCount(glyphCount) {}

    int GetID() const override { return FID; }
    int64_t GetDataLength() const override { return 0; }
    void Write(TPDFBytesStream& /*stream*/) const override {}
    bool IsDefault() const override { return FID == pcISOAdobe; }
    bool IsPredefined() const override { return true; }

    TType1FontPredefinedCharsetID FID;
    // Glyphs of the program, glyph 0 included; the charset covers no glyph beyond.
    int FGlyphCount;

protected:
    std::vector<uint16_t> GetSIDs() const override;
};

} // namespace quillan
