#pragma once

#include "pdf/fontfiles/PDFEncodingTables.h"
#include "pdf/base/PDFReaderDictionary.h"
#include "pdf/document/PDFObject.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

class TPDFCharacterMapping;
using TPDFCharacterMappingPtr = std::shared_ptr<const TPDFCharacterMapping>;

// One shown string, decoded: one entry per character code.
struct TPDFStringData {
    // The bytes of each code.
    std::vector<std::vector<uint8_t>> CharacterCodes;
    // The code itself for simple fonts, the CID for composite fonts.
    std::vector<uint16_t> Glyphs;
    // One more than there are codes: element 0 is the TJ adjustment before the first code,
    // element i + 1 the one after code i, in thousandths of text space (positive moves left).
    std::vector<double> Offsets;
};

// How a font's character codes are read from a string.
class TPDFCustomEncoding : public TPDFObject {
public:
    // Splits the bytes into codes. glyphOffsets holds one adjustment per byte plus a final
    // one (or nothing); encodings that regroup bytes may replace it with per-code values.
    virtual TPDFStringData GetStringData(const std::vector<uint8_t>& bytes, std::vector<double>& glyphOffsets);
    // Whether glyph selection should follow the font program's own encoding.
    virtual bool ShouldUseEmbeddedFontEncoding() const { return false; }
    virtual bool IsVertical() const { return false; }
};

using TPDFCustomEncodingPtr = TPDFPtr<TPDFCustomEncoding>;

// One byte per code; glyph names from a base table corrected by Differences.
class TPDFSimpleFontEncoding : public TPDFCustomEncoding {
public:
    // The base table of the class; none means every code is ".notdef".
    virtual const TPDFGlyphNameTable* GetBaseTable() const { return nullptr; }

    // The glyph name of the code's low byte: Differences, else the base table, else
    // ".notdef".
    std::string GetGlyphName(uint32_t code) const;
    // The name from the base table only, or empty.
    std::string GetBaseGlyphName(uint32_t code) const;
    bool HasDifferences() const { return !FDifferences.empty(); }
    // Walks a Differences array: an integer sets the current code, a name is stored for it
    // and moves to the next code. Codes outside a byte are kept but never shown.
    void ReadDifferences(const TPDFArray* differences, TPDFCustomRepository* repository);

    std::map<int32_t, std::string> FDifferences;
};

class TPDFStandartEncoding : public TPDFSimpleFontEncoding {
public:
    std::string GetTypeName() const override { return "StandartEncoding"; }
    const TPDFGlyphNameTable* GetBaseTable() const override;
    // Only the plain standard encoding leaves glyph choice to the font program.
    bool ShouldUseEmbeddedFontEncoding() const override { return GetTypeName() == "StandartEncoding"; }
};

class TPDFDocEncoding : public TPDFStandartEncoding {
public:
    std::string GetTypeName() const override { return "PDFDocEncoding"; }
};

class TPDFMacRomanEncoding : public TPDFSimpleFontEncoding {
public:
    std::string GetTypeName() const override { return "MacRomanEncoding"; }
    const TPDFGlyphNameTable* GetBaseTable() const override;
};

class TPDFWinAnsiEncoding : public TPDFSimpleFontEncoding {
public:
    std::string GetTypeName() const override { return "WinAnsiEncoding"; }
    const TPDFGlyphNameTable* GetBaseTable() const override;
};

class TPDFSymbolEncoding : public TPDFSimpleFontEncoding {
public:
    std::string GetTypeName() const override { return "Symbol"; }
    const TPDFGlyphNameTable* GetBaseTable() const override;
};

class TPDFZapfDingbatsEncoding : public TPDFSimpleFontEncoding {
public:
    std::string GetTypeName() const override { return "ZapfDingbats"; }
    const TPDFGlyphNameTable* GetBaseTable() const override;
};

// Encodings of Type 0 fonts: codes are CIDs or are mapped to CIDs.
class TPDFCompositeFontEncoding : public TPDFCustomEncoding {
public:
    // The Encoding entry of a Type 0 font: missing gives Identity-H, a name the identity or
    // predefined encoding, a stream an embedded CMap. Never none.
    static TPDFPtr<TPDFCompositeFontEncoding> Parse(TPDFBase* value, TPDFCustomRepository* repository, int depth = 0);

    // The CMap that splits strings into codes and maps them to CIDs; none for the identity
    // encodings (two bytes per code, the code being the CID) and for CMaps that could not
    // be read.
    virtual TPDFCharacterMappingPtr GetCharacterMapping() const { return nullptr; }

    // UseCMap chains deeper than this are cut: a CMap that uses itself must not loop.
    static constexpr int MaxUseCMapDepth = 8;
};

// Two bytes per code, big-endian, the code being the CID.
class TPDFCustomIdentityEncoding : public TPDFCompositeFontEncoding {
public:
    TPDFStringData GetStringData(const std::vector<uint8_t>& bytes, std::vector<double>& glyphOffsets) override;
};

class TPDFHorizontalIdentityEncoding : public TPDFCustomIdentityEncoding {
public:
    std::string GetTypeName() const override { return "Identity-H"; }
};

class TPDFVerticalIdentityEncoding : public TPDFCustomIdentityEncoding {
public:
    std::string GetTypeName() const override { return "Identity-V"; }
    bool IsVertical() const override { return true; }
};

// An embedded CMap stream: its code-space ranges split strings into codes of one to four
// bytes and its mappings give the CIDs; the UseCMap entry (a predefined name or another
// stream) supplies what the stream itself does not map. A stream that cannot be read leaves
// no mapping, and codes are then taken as two-byte identity codes (the common
// Identity-derived case), so that text still advances.
class TPDFCustomCompositeFontEncoding : public TPDFCustomIdentityEncoding {
public:
    // Reads the CMapName, the UseCMap encoding and the CMap program of the stream.
    void ReadStream(TPDFStream* stream, TPDFCustomRepository* repository, int depth);
    TPDFStringData GetStringData(const std::vector<uint8_t>& bytes, std::vector<double>& glyphOffsets) override;
    bool IsVertical() const override;
    TPDFCharacterMappingPtr GetCharacterMapping() const override { return FCharacterMapping; }

    TPDFPtr<TPDFCompositeFontEncoding> FBaseEncoding;
    TPDFCharacterMappingPtr FCharacterMapping;
    std::string FName;
};

// A CMap known by name (90ms-RKSJ-H, UniGB-UCS2-H, ...), read from the system's CMap files.
// When no file of that name is installed its codes are counted (two bytes each) but not
// decoded.
class TPDFPredefinedCompositeFontEncoding : public TPDFCompositeFontEncoding {
public:
    explicit TPDFPredefinedCompositeFontEncoding(std::string name = {});
    std::string GetTypeName() const override { return FName; }
    TPDFStringData GetStringData(const std::vector<uint8_t>& bytes, std::vector<double>& glyphOffsets) override;
    // The CMap's writing mode; without the CMap, the vertical names only, so that a
    // horizontal CMap never turns text on its side.
    bool IsVertical() const override;
    TPDFCharacterMappingPtr GetCharacterMapping() const override { return FCharacterMapping; }

    static const std::vector<std::string_view>& GetHorizontalNames();
    static const std::vector<std::string_view>& GetVerticalNames();
    static bool IsPredefinedName(std::string_view name);

    std::string FName;
    TPDFCharacterMappingPtr FCharacterMapping;
};

// The encoding classes keyed by their names. Creates a fresh instance; none when the name
// is not an encoding name.
TPDFCustomEncodingPtr PDFCreateEncoding(std::string_view name);
bool PDFIsEncodingName(std::string_view name);

// Registers the encoding classes and the predefined CMaps by name.
void PDFRegisterEncodingClasses();

} // namespace quillan
