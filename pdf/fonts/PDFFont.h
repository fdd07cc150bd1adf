#pragma once

#include "PDFFontDescriptor.h"
#include "PDFFontEncoding.h"
#include "pdf/base/PDFReaderDictionary.h"
#include "pdf/common/PDFTransformationMatrix.h"
#include "pdf/document/PDFObject.h"
#include "pdf/document/PDFParsedContent.h"
#include "pdf/fontfiles/FontFileImage.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

class TPDFResources;
class TPDFCustomFont;
class TPDFType1FontFileData;
class TType1FontGlyphMapping;
struct TPDFFontProgramOwner;

// Told when a font is destroyed, so that caches keyed by the font can drop it.
class IPDFFontListener {
public:
    virtual ~IPDFFontListener() = default;
    virtual void FontDestroyed(TPDFCustomFont* font) = 0;
};

// How a glyph stands in vertical writing, in thousandths of text space: Advance is the
// displacement along y from one glyph to the next (negative: down the column), OriginX and
// OriginY the position vector from the glyph's horizontal origin to its vertical origin.
struct TPDFVerticalMetrics {
    double Advance = -1000;
    double OriginX = 500;
    double OriginY = 880;
};

// The most codes (or CIDs) whose widths one font stores: codes of simple fonts are bytes and
// CIDs are 16-bit, so larger spans in a damaged dictionary are cut here.
constexpr int64_t PDFMaxFontCodeCount = 65536;

// Base of every font read from a font dictionary. One object per font dictionary and
// document; shared by every page that uses it.
class TPDFCustomFont : public TPDFObject {
public:
    TPDFCustomFont();
    ~TPDFCustomFont() override;

    std::string GetTypeName() const override { return "Font"; }

    // The font of a font dictionary, or none when the dictionary is not a usable font. The
    // font is kept per document (by object number), so a dictionary shared by pages gives
    // one font. Call under the repository's lock.
    static TPDFPtr<TPDFCustomFont> Parse(TPDFObject* owner, TPDFReaderDictionary* dictionary);

    // Reads the font dictionary in the fixed order: properties, font name, encoding,
    // widths, ToUnicode, descriptor, then the font program of the class.
    void ReadProperties(TPDFReaderDictionary* dictionary) override;

    virtual std::string GetSubTypeName() const = 0;
    // The dictionary the font was read from (the Type 0 dictionary for composite fonts).
    TPDFReaderDictionary* GetDictionary() const { return FDictionary.Get(); }
    // The dictionary holding widths and descriptor: the descendant for composite fonts.
    virtual TPDFDictionary* GetFontDictionary() const { return FDictionary.Get(); }
    TPDFDictionary* GetFontDescriptorDictionary() const;

    TPDFCustomEncoding* GetEncoding() const { return FEncoding.Get(); }
    // Whether strings are set in vertical writing: the encoding is a vertical CMap.
    bool GetIsVertical() const { return FEncoding && FEncoding->IsVertical(); }
    void SetEncoding(TPDFCustomEncoding* encoding) { PDFChangeValue(encoding, FEncoding); }
    TPDFFontDescriptor* GetFontDescriptor() const { return FFontDescriptor.Get(); }

    // 1/1000 for ordinary fonts: widths are in thousandths of text space.
    virtual double GetWidthFactor() const { return 0.001; }
    virtual double GetHeightFactor() const { return GetWidthFactor(); }
    // Whether the values made by UpdateGlyphs are glyph indices (else character codes).
    virtual bool GetUseGlyphIndexes() const { return false; }
    // Replaces each code or CID by the value to hand to the platform for drawing.
    virtual void UpdateGlyphs(std::vector<uint16_t>& /*glyphs*/) {}

    // One cumulative position per glyph along the baseline, starting from 0, in unscaled
    // text space. scalingFactor: text width factor times horizontal scaling / 100;
    // fontSize: the absolute font size.
    // Word spacing applies to the single-byte code 32 only, whatever the font kind.
    void GetGlyphPositions(const TPDFStringData& data, std::vector<double>& positions, double scalingFactor,
                           double wordSpacing, double characterSpacing, double fontSize);
    // The width a glyph without a width of its own gets.
    virtual double GetMissingWidth() const = 0;

    // The width of a code (simple fonts) or CID (composite fonts) in glyph units, when the
    // font records one.
    bool TryGetWidth(uint32_t code, double& width) const;
    const std::map<uint32_t, double>& GetWidths() const { return FWidths; }
    // A new list of the recorded widths, in ascending code order.
    std::vector<std::pair<uint32_t, double>> CreateGlyphWidths() const { return {FWidths.begin(), FWidths.end()}; }

    // Names and style, as the platform layer describes the font.
    const std::string& GetBaseFontName() const { return FBaseFont; }
    const std::string& GetFontName() const { return FName; }
    const std::string& GetSubsetName() const { return FSubsetName; }
    const std::string& GetID() const { return FID; }
    // The registration name when a font program was found, else BaseFont.
    const std::string& GetRegistrationName() const { return FRegistrationName.empty() ? FBaseFont : FRegistrationName; }
    int32_t GetBoldWeight() const { return 700; }
    virtual int32_t GetWeight() const;
    bool GetItalic() const;
    bool GetForceBold() const;
    uint8_t GetPitchAndFamily() const;
    TRectF GetFontBBox() const;
    // Average width over descriptor height (0 without a descriptor); for substitutes.
    double GetWidthToHeightFactor();
    bool GetShouldUseEmbeddedFontEncoding() const { return FEncoding && FEncoding->ShouldUseEmbeddedFontEncoding(); }
    // Whether descriptor metrics were read (from the dictionary, or a standard face's).
    bool HasFontDescriptor() const { return FHasFontDescriptor; }

    // The embedded programs as registration takes them; empty when the font has none.
    // The patched TrueType file.
    virtual std::string_view GetTrueTypeFontFileData() const { return {}; }
    // The same file as the parts the platform reads it from, without joining them.
    virtual TFontFileImage GetTrueTypeFontFileImage() const { return {}; }
    // The CFF program as embedded, and as it is to be registered.
    virtual std::string_view GetCompactFontFileData() const { return {}; }
    virtual std::string_view GetActualCompactFontFileData() const { return GetCompactFontFileData(); }
    // SID (or CID) to glyph index of the embedded CFF program; none without one.
    virtual const std::map<uint16_t, uint16_t>* GetCharset() { return nullptr; }
    // Whether the font embeds a Type 1 program (FontFile), and its three parts: clear text,
    // encrypted part (binary or hexadecimal) and trailer (empty when missing).
    virtual bool HasType1FontProgram() const { return false; }
    virtual bool GetType1FontProgram(std::string& /*clearText*/, std::string& /*encrypted*/, std::string& /*trailer*/)
    {
        return false;
    }
    // Charset entries + 1 (the .notdef glyph), or 1 without a charset.
    int32_t GetGlyphCount();
    // The em of the CFF program's outlines (the inverse of its font matrix scale).
    virtual uint16_t GetCompactFontUnitsPerEm() { return FCompactFontUnitsPerEm; }
    // What the font program readers take from the font.
    TPDFFontProgramOwner GetFontProgramOwner() const;

    // The ToUnicode mapping, or none (no ToUnicode entry, or one that could not be read).
    TPDFCharacterMappingPtr GetCharacterMapping() const { return FCharacterMapping; }
    // The Unicode text (UTF-8) of one shown code, for text extraction: the ToUnicode
    // mapping's text when the font has one; otherwise what the font kind knows of the code
    // (its glyph name for simple fonts, its CID for composite fonts). code holds the code's
    // bytes and glyph its value in TPDFStringData.Glyphs.
    virtual std::string GetUnicodeText(const std::vector<uint8_t>& code, uint16_t glyph) const;

    // False when reading showed the dictionary cannot serve as a font.
    bool GetIsReadable() const { return FIsReadable; }

    void AddListener(IPDFFontListener* listener);
    void RemoveListener(IPDFFontListener* listener);

    // Adds the width unless the code has one already.
    void AddWidth(uint32_t code, double width) { FWidths.emplace(code, width); }

    // Set BaseFont and split the subset tag off it.
    void SetBaseFont(std::string baseFont);

    double FAverageWidth = 0;
    std::string FBaseFont;
    TPDFCustomEncodingPtr FEncoding;
    std::string FID;
    TPDFFontDescriptorPtr FFontDescriptor;
    std::string FName;
    std::string FRegistrationName;
    std::string FSubsetName;
    std::map<uint32_t, double> FWidths;

protected:
    virtual void ReadFontProperties(TPDFReaderDictionary* dictionary);
    void ReadFontName();
    virtual void ReadEncoding(TPDFBase* encoding) = 0;
    virtual void ReadWidths(TPDFDictionary* dictionary) = 0;
    void ReadToUnicode();
    virtual void ReadFontDescriptor(TPDFDictionary* descriptor);
    // The font program and whatever else the class reads last.
    virtual void ReadFontProgram() {}
    // Marks that a font program was found: it gets a registration name.
    void FontProgramFound() { FRegistrationName = FID; }
    // The decoded data of a stream stored under key in the dictionary (references
    // followed); false when there is no stream.
    bool ReadStreamData(TPDFDictionary* dictionary, std::string_view key, std::string& data,
                        TPDFPtr<TPDFDictionary>* streamDictionary = nullptr) const;
    // The value seen through a reference, resolved by the font's repository.
    TPDFBasePtr Resolve(TPDFBase* value) const;
    // The stream a value stands for (a stream, or the dictionary of one), references followed.
    TPDFPtr<TPDFStream> ResolveStream(TPDFBase* value) const;

    TPDFPtr<TPDFReaderDictionary> FDictionary;
    TPDFCharacterMappingPtr FCharacterMapping;
    bool FIsReadable = true;
    bool FHasFontDescriptor = false;
    mutable uint16_t FCompactFontUnitsPerEm = 1000;

private:
    std::mutex FCacheLock;
    std::mutex FListenerLock;
    std::vector<IPDFFontListener*> FListeners;
};

using TPDFCustomFontPtr = TPDFPtr<TPDFCustomFont>;

// The font classes keyed by the Subtype they read. Process-wide and thread-safe.
class TPDFFontFactory {
public:
    using TFactory = std::function<TPDFCustomFontPtr()>;
    static TPDFFontFactory& Instance();
    void Register(std::string subtype, TFactory factory);
    // Empty when no class reads that subtype.
    TFactory TryGetClass(std::string_view subtype) const;

private:
    mutable std::mutex FLock;
    std::map<std::string, TFactory, std::less<>> FClasses;
};

// Fonts with one byte per code: Type 1, TrueType, Type 3.
class TPDFSimpleFont : public TPDFCustomFont {
public:
    TPDFSimpleFontEncoding* GetSimpleEncoding() const { return dynamic_cast<TPDFSimpleFontEncoding*>(FEncoding.Get()); }
    // Without ToUnicode: the Unicode value of the code's glyph name, else the code itself.
    std::string GetUnicodeText(const std::vector<uint8_t>& code, uint16_t glyph) const override;
    // The glyph name of a code through the encoding; ".notdef" without one.
    std::string GetGlyphName(uint32_t code) const;
    virtual bool IsCourierFont() const { return false; }
    // Whether a negative width is a width: only where the font's own matrix may turn glyph
    // space round (Type 3), so that glyphs drawn mirrored still advance.
    virtual bool GetHasSignedWidths() const { return false; }
    bool GetUseGlyphIndexes() const override;
    const std::map<uint16_t, uint16_t>* GetCharset() override;
    uint16_t GetCompactFontUnitsPerEm() override;

    double GetMissingWidth() const override;

    TPDFSimpleFont();
    ~TPDFSimpleFont() override;

    // The widths as read, one per code from FFirstChar.
    std::vector<double> FActualWidths;
    int32_t FFirstChar = 0;
    int32_t FLastChar = 255;
    // Whether UpdateGlyphs gives glyph indices of the registered program: true once a CFF or
    // Type 1 program was read. Filled lazily with the two fields below.
    mutable bool FUseGlyphIndexes = false;
    // Glyph name -> glyph index of the registered program, and the program's own encoding.
    mutable std::unique_ptr<TType1FontGlyphMapping> FProgramGlyphMapping;
    mutable std::map<uint16_t, uint16_t> FSIDToGIDMapping;

protected:
    // Reads the embedded CFF or Type 1 program once, before its glyph mapping is needed.
    void UpdateType1FontProgramProperties() const;
    // Codes to glyph indices of the registered CFF or Type 1 program.
    void UpdateProgramGlyphs(std::vector<uint16_t>& glyphs) const;
    // The Type 1 program (FontFile), or none.
    virtual TPDFType1FontFileData* GetType1FontFileData() const { return nullptr; }

    void ReadFontProperties(TPDFReaderDictionary* dictionary) override;
    void ReadEncoding(TPDFBase* encoding) override;
    void ReadWidths(TPDFDictionary* dictionary) override;
    // The number of codes from FirstChar to LastChar, capped; 0 when LastChar < FirstChar.
    int64_t GetCodeSpan() const;

private:
    mutable std::once_flag FProgramPropertiesOnce;
    mutable bool FHasCompactCharset = false;
};

class TPDFType1Font : public TPDFSimpleFont {
public:
    std::string GetSubTypeName() const override { return "Type1"; }
    bool IsCourierFont() const override;
    std::string_view GetCompactFontFileData() const override { return FCompactFontFileData; }
    bool HasType1FontProgram() const override { return FType1FontFileData != nullptr; }
    bool GetType1FontProgram(std::string& clearText, std::string& encrypted, std::string& trailer) override;
    void UpdateGlyphs(std::vector<uint16_t>& glyphs) override { UpdateProgramGlyphs(glyphs); }

    TPDFType1Font();
    ~TPDFType1Font() override;

    // CFF bytes: a FontFile3 program, or the "CFF " table of an OpenType one.
    std::string FCompactFontFileData;
    std::string FOpenTypeFontFileData;
    // The Type 1 program of a FontFile stream.
    std::unique_ptr<TPDFType1FontFileData> FType1FontFileData;

protected:
    TPDFType1FontFileData* GetType1FontFileData() const override { return FType1FontFileData.get(); }
    // A Type 1 font without a descriptor borrows the standard face's one.
    void ReadFontDescriptor(TPDFDictionary* descriptor) override;
    void ReadFontProgram() override;
};

class TPDFMMType1Font : public TPDFType1Font {
public:
    std::string GetSubTypeName() const override { return "MMType1"; }
};

// A font dictionary without Subtype: read as Type 1.
class TPDFUnknownFont : public TPDFType1Font {
public:
    std::string GetSubTypeName() const override { return {}; }
};

class TPDFTrueTypeFont : public TPDFSimpleFont {
public:
    std::string GetSubTypeName() const override { return "TrueType"; }
    bool IsCourierFont() const override;
    // A CFF program is drawn by glyph index, as in Type 1 fonts.
    bool GetUseGlyphIndexes() const override
    {
        return !FEmbeddedFontEncoding.empty() || TPDFSimpleFont::GetUseGlyphIndexes();
    }
    void UpdateGlyphs(std::vector<uint16_t>& glyphs) override;
    // For drawing with a substitute system font: each code becomes the Unicode value of its
    // glyph name through the encoding (the code itself when the name means nothing).
    static void UpdateSubstituteGlyphs(std::vector<uint16_t>& glyphs, const TPDFCustomEncoding* encoding);
    std::string_view GetTrueTypeFontFileData() const override { return FPatchedFontFileData; }
    TFontFileImage GetTrueTypeFontFileImage() const override { return FPatchedFontFileData; }
    std::string_view GetCompactFontFileData() const override { return FCompactFontFileData; }

    // Filled by the font-file layer when the program is patched.
    std::vector<uint16_t> FEmbeddedFontEncoding;
    TFontFileBytes FFontFileData;
    std::map<std::string, uint16_t, std::less<>> FGlyphMapping;
    std::vector<uint32_t> FGlyphRanges;
    TFontFileBytes FOpenTypeFontFileData;
    // Shares the tables that patching left as they were with the program it was made from.
    TFontFileImage FPatchedFontFileData;
    std::string FType1FontFileData;
    // The CFF program of a "Type1C" FontFile3 or of an OpenType one with CFF outlines.
    std::string FCompactFontFileData;

protected:
    void ReadFontProgram() override;
    // Patches a TrueType program for registration and keeps what glyph mapping needs.
    void PatchFontFileData(const TFontFileBytes& data);
};

// Glyphs drawn by content procedures; glyph space mapped to text space by FMatrix.
class TPDFType3Font : public TPDFSimpleFont {
public:
    TPDFType3Font();
    ~TPDFType3Font() override;

    std::string GetSubTypeName() const override { return "Type3"; }
    double GetWidthFactor() const override { return FWidthFactor; }
    double GetHeightFactor() const override { return FHeightFactor; }
    bool GetHasSignedWidths() const override { return true; }
    // The procedure for a glyph name, parsed on its first use, or none. Procedures are not
    // parsed while the font loads: a procedure may select another Type 3 font, and loading
    // must not chase such chains.
    TPDFParsedContentPtr GetCharProc(std::string_view glyphName, IPDFContentParser& parser);
    // The same, for a font without resources of its own: the procedure is read with the
    // resources of the content showing the glyph, and not kept (another page has others).
    TPDFParsedContentPtr ParseCharProc(std::string_view glyphName, IPDFContentParser& parser,
                                       TPDFResources* resources);
    TPDFResources* GetResources() const { return FResources; }

    // The glyph procedures' streams by glyph name.
    std::map<std::string, TPDFPtr<TPDFStream>, std::less<>> FCharProcs;
    TRectF FFontBBox;
    TPDFTransformationMatrix FMatrix{0.001, 0, 0, 0.001, 0, 0};
    double FWidthFactor = 0.001;
    double FHeightFactor = 0.001;
    // Not owned: the document's shared resources table keeps it (a font listed in its own
    // resources would otherwise keep itself alive).
    TPDFResources* FResources = nullptr;

private:
    // Resources read without a document have no table to keep them.
    TPDFPtr<TPDFResources> FUnsharedResources;
    // Procedures parsed so far; fonts are shared by pages drawn on several threads.
    std::mutex FParsedCharProcsLock;
    std::map<std::string, TPDFParsedContentPtr, std::less<>> FParsedCharProcs;

protected:
    void ReadFontProperties(TPDFReaderDictionary* dictionary) override;
    void ReadFontProgram() override;
};

// Type 0 fonts: the descendant CIDFont gives widths, descriptor and program.
class TPDFCompositeFont : public TPDFCustomFont {
public:
    TPDFDictionary* GetFontDictionary() const override { return FDescendant.Get(); }
    int32_t GetWeight() const override;
    bool GetUseGlyphIndexes() const override { return !FIsIdentityEncoding; }
    void UpdateGlyphs(std::vector<uint16_t>& glyphs) override;
    double GetMissingWidth() const override;

    // The descendant font dictionary of a Type 0 dictionary, or none.
    static TPDFPtr<TPDFDictionary> GetDescendantDictionary(const TPDFDictionary* dictionary);

    // Without ToUnicode: the CID through the character collection's CID-to-Unicode map when
    // the collection is a known one, else the code's bytes read as UTF-16.
    std::string GetUnicodeText(const std::vector<uint8_t>& code, uint16_t glyph) const override;
    // The CID-to-Unicode map of the font's character collection (CIDSystemInfo), loaded on
    // first use; none for collections without one (Adobe-Identity and the like).
    TPDFCharacterMappingPtr GetCIDToUnicode() const;
    // For drawing with an installed family instead of the font's program: the Unicode
    // character of each code (the CID through the collection's map, else the ToUnicode
    // text's first character), 0 where neither knows it.
    std::vector<uint32_t> GetSubstituteCharacters(const TPDFStringData& data) const;

    // A CID's metrics in vertical writing: its W2 entry, else DW2 with the position vector's
    // x at half the CID's width.
    TPDFVerticalMetrics GetVerticalMetrics(uint32_t cid) const;
    // What GetGlyphPositions gives along the baseline, down the column: one cumulative
    // distance per glyph from 0, each glyph's vertical displacement and the TJ adjustment after
    // it (positive moves down) scaled by the size, less the character spacing and, after the
    // single-byte code 32, the word spacing.
    void GetVerticalGlyphPositions(const TPDFStringData& data, std::vector<double>& positions, double scalingFactor,
                                   double wordSpacing, double characterSpacing, double fontSize) const;

    // The character collection of the descendant's CIDSystemInfo ("Adobe", "Japan1", ...).
    std::string FRegistry;
    std::string FOrdering;

    std::string FCIDBaseFont;
    // Glyph index by CID; empty for the identity.
    std::vector<uint16_t> FCIDToGIDMap;
    int32_t FDefaultWidth = 1000;
    // DW2: the default position vector's y and vertical displacement.
    double FDefaultVerticalOriginY = 880;
    double FDefaultVerticalAdvance = -1000;
    // W2, by CID.
    std::map<uint32_t, TPDFVerticalMetrics> FVerticalMetrics;
    std::map<uint16_t, uint16_t> FEmbeddedCIDToGIDMapping;
    bool FIsIdentityEncoding = false;
    std::string FCompactFontFileData;
    TFontFileBytes FFontFileData;
    TFontFileBytes FOpenTypeFontFileData;
    // The CFF program after its top dictionary was rewritten; empty when it needed none.
    std::string FActualCompactFontFileData;

    std::string_view GetCompactFontFileData() const override { return FCompactFontFileData; }
    std::string_view GetActualCompactFontFileData() const override
    {
        return FActualCompactFontFileData.empty() ? GetCompactFontFileData() : FActualCompactFontFileData;
    }
    const std::map<uint16_t, uint16_t>* GetCharset() override
    {
        return FHasCompactCharset ? &FEmbeddedCIDToGIDMapping : nullptr;
    }

protected:
    void ReadFontProperties(TPDFReaderDictionary* dictionary) override;
    void ReadEncoding(TPDFBase* encoding) override;
    // W and DW, and the vertical metrics W2 and DW2.
    void ReadWidths(TPDFDictionary* dictionary) override;
    void ReadFontDescriptor(TPDFDictionary* descriptor) override;
    void ReadFontProgram() override;
    void ReadGlyphMap();
    virtual void ReadFontFileData(TPDFDictionary* descriptor) = 0;
    // Reads the CFF program: its charset, whether it is CID-keyed, and its top dictionary
    // rewritten when the platform needs that. A program that cannot be read leaves the font
    // to a substitute.
    void UpdateCharset();

    TPDFPtr<TPDFDictionary> FDescendant;
    bool FHasCompactCharset = false;

private:
    mutable std::once_flag FCIDToUnicodeOnce;
    mutable TPDFCharacterMappingPtr FCIDToUnicode;
};

class TPDFCIDType0Font : public TPDFCompositeFont {
public:
    std::string GetSubTypeName() const override { return "CIDFontType0"; }
    bool GetUseGlyphIndexes() const override { return true; }

    std::string FType1FontFileData;

protected:
    void ReadFontFileData(TPDFDictionary* descriptor) override;
};

class TPDFCIDType2Font : public TPDFCompositeFont {
public:
    std::string GetSubTypeName() const override { return "CIDFontType2"; }
    // A CFF program is registered wrapped into OpenType, where CIDs become glyph indices
    // through its charset: drawn by glyph index like a TrueType program.
    bool GetUseGlyphIndexes() const override { return true; }
    std::string_view GetTrueTypeFontFileData() const override { return FPatchedFontFileData; }
    TFontFileImage GetTrueTypeFontFileImage() const override { return FPatchedFontFileData; }

    TFontFileImage FPatchedFontFileData;

protected:
    void ReadFontFileData(TPDFDictionary* descriptor) override;
    // The CFF table of the data when it has one, else the TrueType program patched for
    // registration.
    void PatchFontFileData(const TFontFileBytes& data);
};

// A stand-in for a font that a content stream names but its resources do not hold: no
// dictionary, no widths, the standard encoding.
TPDFCustomFontPtr PDFCreateSubstituteFont();

// Registers the font classes by subtype and the builder of Font resources.
void PDFRegisterFontClasses();

} // namespace quillan
