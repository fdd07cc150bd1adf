/*
 * Turns the dictionary of a font with simple encodings into what is needed to measure and draw it:
 * an encoding, a width for each code and the embedded program. The reading methods fill that
 * state, and the widths come last among them, because they are laid out by the first and last code
 * and may be looked up through the encoding's glyph names. At drawing time the update methods
 * rewrite a list of codes in place into glyph indices or character values, depending on which kind
 * of program was found. What can be known only by parsing a Type 1 or CFF program is worked out on
 * first demand and then kept.
 */
#include "PDFSimpleFonts.h"
#include "pdf/common/PDFUnicode.h"
#include "pdf/common/PDFWarnings.h"

#include "pdf/base/PDFDocumentRepository.h"

#include "pdf/fontfiles/CompactFontProgram.h"
#include "FontFileHelper.h"
#include "PDFCharacterMapping.h"
#include "pdf/fontfiles/PDFGlyphNames.h"
#include "PDFStandardFontMetrics.h"
#include "pdf/fontfiles/Type1FontClassicProgram.h"
#include "pdf/fontfiles/Type1FontFileData.h"
#include "pdf/common/PDFExceptions.h"

#include <algorithm>
#include <optional>

namespace quillan {

namespace {

// The encoding a font gets when its dictionary names none: the font's own built-in table
// for the two symbol faces, the standard encoding for everything else.
TPDFPtr<TPDFSimpleFontEncoding> DefaultEncoding(const std::string& baseFont)
{
    // The comparison is exact, so a name such as "Symbol,Bold" gets the standard encoding.
    if (baseFont == "Symbol")
        return MakePDF<TPDFSymbolEncoding>();
    if (baseFont == "ZapfDingbats")
        return MakePDF<TPDFZapfDingbatsEncoding>();
    return MakePDF<TPDFStandartEncoding>();
}

// The simple encoding of a name; names that are not encodings give the standard one.
// composite tells that the name belongs to a Type 0 encoding.
TPDFPtr<TPDFSimpleFontEncoding> EncodingByName(const std::string& name, bool& composite)
{
    composite = false;
    // The answer is never null, so callers can use it unchecked. An unknown name and a composite
    // encoding both yield the standard encoding; composite is what tells the two apart, being true
    // only when an encoding was made but is not a simple one.
    TPDFCustomEncodingPtr encoding = PDFCreateEncoding(name);
    if (auto* simple = dynamic_cast<TPDFSimpleFontEncoding*>(encoding.Get()))
        return TPDFPtr<TPDFSimpleFontEncoding>(simple);
    composite = encoding != nullptr;
    return MakePDF<TPDFStandartEncoding>();
}

} // namespace

// ---------------------------------------------------------------------------------------
// TPDFSimpleFont

TPDFSimpleFont::TPDFSimpleFont() = default;
TPDFSimpleFont::~TPDFSimpleFont() = default;

void TPDFSimpleFont::UpdateType1FontProgramProperties() const
{
    // The getters below all pass through here, and the once flag makes the parse happen a single
    // time even when several threads ask. Catching the error inside the call matters: an exception
    // leaving call_once would keep the flag unset, and each later call would parse the bad program
    // again.
    std::call_once(FProgramPropertiesOnce, [this] {
        auto mapping = std::make_unique<TType1FontGlyphMapping>();
        const bool withEncoding = GetShouldUseEmbeddedFontEncoding();
        bool found = false;
        // A program that cannot be read maps nothing; registration then fails the same way
        // and the font is drawn with a substitute.
        try {
            // CFF data takes precedence; the classic Type 1 program is looked at only when there
            // is none.
            if (!GetCompactFontFileData().empty()) {
                TType1FontCompactFontProgramPtr program = TType1FontCompactFontProgram::Parse(GetCompactFontFileData());
                if (program) {
                    FSIDToGIDMapping = program->GetSIDToGIDMapping();
                    *mapping = program->GetGlyphMapping(withEncoding);
                    FCompactFontUnitsPerEm = TFontFileHelper::GetUnitsPerEm(program->FFontMatrix);
                    FHasCompactCharset = true;
                    found = true;
                }
            } else if (TPDFType1FontFileData* data = GetType1FontFileData()) {
                TPDFType1FontClassicFontProgramPtr program = TPDFType1FontClassicFontProgram::Parse(FBaseFont, *data);
                if (program) {
                    *mapping = program->GetGlyphMapping(withEncoding);
                    found = true;
                }
            }
        } catch (const std::exception& error) {
            PDFWarn("font", error);
            *mapping = TType1FontGlyphMapping();
            // The error may have come after the SID map was filled, so the partial results are
            // dropped together. Otherwise GetCharset could offer a map for a program that counts
            // as unreadable.
            FSIDToGIDMapping.clear();
            FHasCompactCharset = false;
            found = false;
        }
        // Stored even when nothing was parsed, which lets UpdateProgramGlyphs dereference the
        // pointer without a check.
        FProgramGlyphMapping = std::move(mapping);
        FUseGlyphIndexes = found;
    });
}

bool TPDFSimpleFont::GetUseGlyphIndexes() const
{
    UpdateType1FontProgramProperties();
    return FUseGlyphIndexes;
}

// Null when the program is not CFF or could not be read, and TPDFOpenTypeFontRegistrator then
// registers nothing. The pointer refers to a member, so it is good only while the font lives.
const std::map<uint16_t, uint16_t>* TPDFSimpleFont::GetCharset()
{
    UpdateType1FontProgramProperties();
    return FHasCompactCharset ? &FSIDToGIDMapping : nullptr;
}

uint16_t TPDFSimpleFont::GetCompactFontUnitsPerEm()
{
    UpdateType1FontProgramProperties();
    return FCompactFontUnitsPerEm;
}

// Each entry comes in as a code and leaves as a glyph index, by way of a glyph name. If
// Differences names code 65 "Alpha" and the program has "Alpha" at index 12, the entry 65 becomes
// 12, whatever name the program's own encoding gives to 65.
void TPDFSimpleFont::UpdateProgramGlyphs(std::vector<uint16_t>& glyphs) const
{
    UpdateType1FontProgramProperties();
    const TType1FontGlyphMapping& mapping = *FProgramGlyphMapping;
    const TPDFSimpleFontEncoding* encoding = GetSimpleEncoding();
    const bool differences = encoding && encoding->HasDifferences();
    for (uint16_t& glyph : glyphs) {
        std::optional<std::string> name;
        // Without an encoding from the program, the font's PDF encoding, which already includes
        // Differences, supplies the name.
        if (!mapping.FEncoding)
            name = GetGlyphName(glyph);
        else {
            // The program's own encoding names the glyph unless Differences says otherwise.
            if (differences)
                if (auto found = encoding->FDifferences.find(glyph & 0xFF); found != encoding->FDifferences.end())
                    name = found->second;
            if (!name)
                if (auto found = mapping.FEncoding->find(static_cast<uint8_t>(glyph & 0xFF));
                    found != mapping.FEncoding->end())
                    name = found->second;
        }
        // A code without a name and a name the program lacks both end at glyph 0, the missing
        // glyph.
        auto index = name ? mapping.FMapping.find(*name) : mapping.FMapping.end();
        glyph = index == mapping.FMapping.end() ? 0 : index->second;
    }
}

void TPDFSimpleFont::ReadFontProperties(TPDFReaderDictionary* dictionary)
{
    TPDFCustomFont::ReadFontProperties(dictionary);
    // Clamping comes before the cast, since converting a double outside the range of int32_t is
    // undefined. Missing entries give 0 and 255, the full range of one byte.
    FFirstChar = static_cast<int32_t>(PDFFontClampToInteger(PDFFontGetNumber(dictionary, "FirstChar", 0), INT32_MIN, INT32_MAX));
    FLastChar = static_cast<int32_t>(PDFFontClampToInteger(PDFFontGetNumber(dictionary, "LastChar", 255), INT32_MIN, INT32_MAX));
}

int64_t TPDFSimpleFont::GetCodeSpan() const
{
    // Widened to 64 bits first, because the extremes of two 32-bit values would overflow. Codes 32
    // to 126 give 95; a last code below the first, such as 5 after 10, gives -4 and is raised to
    // 0.
    int64_t span = static_cast<int64_t>(FLastChar) - FFirstChar + 1;
    return std::clamp<int64_t>(span, 0, PDFMaxFontCodeCount);
}

std::string TPDFSimpleFont::GetGlyphName(uint32_t code) const
{
    const TPDFSimpleFontEncoding* encoding = GetSimpleEncoding();
    return encoding ? encoding->GetGlyphName(code) : std::string(".notdef");
}

// The font's character mapping has priority; without one the text is derived from the glyph name.
// The bytes are joined with the first as the highest, so a single byte 0x41 is code 65.
std::string TPDFSimpleFont::GetUnicodeText(const std::vector<uint8_t>& code, uint16_t glyph) const
{
    if (FCharacterMapping)
        return TPDFCustomFont::GetUnicodeText(code, glyph);
    uint32_t value = 0;
    for (uint8_t byte : code)
        value = (value << 8) | byte;
    const std::string name = GetGlyphName(value);
    uint16_t unicode = 0;
    // When neither the name nor the alternative spelling has a Unicode value, the code itself
    // serves as the character, cut to 16 bits: an unknown name at code 0x41 reads as "A".
    if (!PDFGlyphNameToUnicode(name, unicode) && !(name == "Zdotaccent" && PDFGlyphNameToUnicode("Zdot", unicode)))
        unicode = static_cast<uint16_t>(value);
    return PDFUTF16ToUTF8(std::u16string(1, static_cast<char16_t>(unicode)));
}

// Accepts a name, a dictionary, or anything else including nothing, which gets the default for the
// base font. All branches set an encoding, so SetEncoding is never handed null.
void TPDFSimpleFont::ReadEncoding(TPDFBase* value)
{
    TPDFBasePtr resolved = Resolve(value);
    TPDFPtr<TPDFSimpleFontEncoding> encoding;
    if (resolved && resolved->GetObjectType() == otName) {
        bool composite = false;
        encoding = EncodingByName(static_cast<TPDFName*>(resolved.Get())->FValue, composite);
        // A CMap name cannot split a simple font's bytes into codes.
        if (composite)
            FIsReadable = false;
    } else if (resolved && resolved->GetObjectType() == otDictionary) {
        auto* dictionary = static_cast<TPDFDictionary*>(resolved.Get());
        TPDFBase* base = PDFFontGetValue(dictionary, "BaseEncoding");
        // A base given as a dictionary is unwrapped one level, to the name inside it. If that is
        // not a name either, the default for the base font is used.
        if (base && base->GetObjectType() == otDictionary)
            base = PDFFontGetValue(static_cast<TPDFDictionary*>(base), "BaseEncoding");
        bool composite = false;
        if (base && base->GetObjectType() == otName)
            encoding = EncodingByName(static_cast<TPDFName*>(base)->FValue, composite);
        else
            encoding = DefaultEncoding(FBaseFont);
        TPDFBase* differences = PDFFontGetValue(dictionary, "Differences");
        if (differences && differences->GetObjectType() == otArray) {
            TPDFCustomRepository* repository = FRepository;
            // The repository of the dictionary that holds the array is preferred; the font's own
            // is the fallback.
            if (auto* reader = dynamic_cast<TPDFReaderDictionary*>(dictionary); reader && reader->GetRepository())
                repository = reader->GetRepository();
            encoding->ReadDifferences(static_cast<TPDFArray*>(differences), repository);
        }
    } else
        encoding = DefaultEncoding(FBaseFont);
    SetEncoding(encoding.Get());
}

// Widths come from the first source that applies: a Widths array with entries, the fixed 600 of
// Courier, or the metrics of a standard font. Entry i belongs to code FFirstChar + i. With none of
// these the list stays empty and no width is added.
void TPDFSimpleFont::ReadWidths(TPDFDictionary* dictionary)
{
    FActualWidths.clear();
    TPDFBase* widths = PDFFontGetValue(dictionary, "Widths");
    if (widths && widths->GetObjectType() == otArray && static_cast<TPDFArray*>(widths)->Count() > 0) {
        auto* array = static_cast<TPDFArray*>(widths);
        int count = static_cast<int>(std::min<int64_t>(array->Count(), PDFMaxFontCodeCount));
        FActualWidths.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            double width = 0;
            // Anything but a number is no width at all.
            if (!PDFFontTryGetNumber(PDFFontResolveValue(dictionary, array->Elements(i)), width))
                width = PDFInvalidValue;
            // A bad element still takes its place, since dropping it would shift the widths of all
            // the codes after it.
            FActualWidths.push_back(width);
        }
    } else if (IsCourierFont())
        FActualWidths.assign(static_cast<size_t>(GetCodeSpan()), 600.0);
    else if (PDFHasStandardWidths(FBaseFont)) {
        int64_t span = GetCodeSpan();
        FActualWidths.reserve(static_cast<size_t>(span));
        for (int64_t i = 0; i < span; ++i) {
            double width = 0;
            // A glyph the metrics do not know gets 0, which the loop at the end passes over in
            // favour of the missing width.
            if (!PDFGetStandardWidth(FBaseFont, GetGlyphName(static_cast<uint32_t>(FFirstChar + i) & 0xFF), width))
                width = 0;
            FActualWidths.push_back(width);
        }
    }
    if (FActualWidths.empty())
        return;
    // The shorter of the declared range and the list sets the end. Codes 32 to 126 with 200 widths
    // stop at entry 94; with 10 widths they stop at entry 9, code 41. A last code below the first
    // makes this negative, and no width is added.
    int64_t last = std::min<int64_t>(static_cast<int64_t>(FLastChar) - FFirstChar,
                                     static_cast<int64_t>(FActualWidths.size()) - 1);
    for (int64_t i = 0; i <= last; ++i) {
        int64_t code = FFirstChar + i;
        // A width of 0 or less (or a missing one) leaves the code to the missing width.
        const double width = FActualWidths[static_cast<size_t>(i)];
        // Negative widths count only for a font with signed widths, where the marker for a
        // non-number has to be ruled out explicitly.
        const bool usable = width > 0 || (GetHasSignedWidths() && width < 0 && width != PDFInvalidValue);
        // A negative first code is skipped without losing step: from -2, entry 2 is the width of
        // code 0.
        if (code >= 0 && code <= UINT32_MAX && usable)
            AddWidth(static_cast<uint32_t>(code), FActualWidths[static_cast<size_t>(i)]);
    }
}

double TPDFSimpleFont::GetMissingWidth() const
{
    return FFontDescriptor ? FFontDescriptor->FMissingWidth : 0;
}

// ---------------------------------------------------------------------------------------
// TPDFType1Font

bool TPDFType1Font::IsCourierFont() const
{
    // The answer makes ReadWidths give all codes 600 when the dictionary brings no widths of its
    // own.
    return FBaseFont == "Courier" || FBaseFont == "Courier-Bold" || FBaseFont == "Courier-Oblique" ||
           FBaseFont == "Courier-BoldOblique" || FBaseFont == "CourierNew";
}

void TPDFType1Font::ReadFontDescriptor(TPDFDictionary* descriptor)
{
    if (descriptor) {
        TPDFSimpleFont::ReadFontDescriptor(descriptor);
        return;
    }
    // Without a descriptor in the file, a standard font gets a built-in one and from then on
    // counts as having a descriptor. For other names nothing changes.
    if (TPDFPtr<TPDFDictionary> standard = PDFCreateStandardFontDescriptor(FBaseFont)) {
        FFontDescriptor->Read(standard.Get());
        FHasFontDescriptor = true;
    }
}

// FontFile decides alone once its stream can be read: FontFile3 is not tried afterwards, even if
// the lengths are missing or parsing fails.
void TPDFType1Font::ReadFontProgram()
{
    TPDFDictionary* descriptor = GetFontDescriptorDictionary();
    if (!descriptor)
        return;
    std::string data;
    TPDFPtr<TPDFDictionary> streamDictionary;
    if (ReadStreamData(descriptor, "FontFile", data, &streamDictionary)) {
        // The Type 1 reader needs the three part lengths; a program without them, or one
        // shorter than they say, is shown with a substitute rather than failing the page.
        std::optional<int64_t> lengths[3];
        const char* keys[3] = {"Length1", "Length2", "Length3"};
        for (int i = 0; i < 3; ++i) {
            double length = 0;
            if (PDFFontTryGetNumber(PDFFontGetValue(streamDictionary.Get(), keys[i]), length))
                lengths[i] = PDFFontClampToInteger(length, INT32_MIN, INT32_MAX);
        }
        // Only a missing length is refused. A length of 0 passes, so a program whose Length3 is 0
        // still reaches the parser.
        if (data.empty() || !lengths[0] || !lengths[1] || !lengths[2])
            return;
        FontProgramFound();
        FType1FontFileData = PDFAbsorbError(
            "font",
            [&] { return TPDFType1FontFileData::Parse(GetFontProgramOwner(), std::move(data), lengths[0], lengths[1], lengths[2]); },
            nullptr);
        return;
    }
    if (ReadStreamData(descriptor, "FontFile3", data, &streamDictionary) && !data.empty()) {
        if (PDFFontGetName(streamDictionary.Get(), "Subtype") == "OpenType") {
            // The CFF part has to be taken out before the next line moves the bytes away.
            FCompactFontFileData = TFontFileHelper::GetCFFData(data);
            FOpenTypeFontFileData = std::move(data);
        } else
            FCompactFontFileData = TFontFileHelper::GetValidCFFData(std::move(data));
        FontProgramFound();
    }
}

TPDFType1Font::TPDFType1Font() = default;
TPDFType1Font::~TPDFType1Font() = default;

bool TPDFType1Font::GetType1FontProgram(std::string& clearText, std::string& encrypted, std::string& trailer)
{
    // A program whose glyphs cannot be found by name would draw nothing: a substitute is
    // drawn instead.
    if (!FType1FontFileData || !GetUseGlyphIndexes())
        return false;
    // The clear text rebuilt from the parsed program names the registered face.
    const std::string& actual = FType1FontFileData->GetActualData();
    const int64_t clearLength = FType1FontFileData->GetActualPlainTextLength();
    // A negative length is raised to 0 and gives an empty text, which makes the method answer
    // false; one beyond the end is cut by substr.
    clearText = std::string_view(actual).substr(0, static_cast<size_t>(std::max<int64_t>(clearLength, 0)));
    encrypted = FType1FontFileData->GetCipherText();
    trailer = FType1FontFileData->GetNullSegment();
    // The trailer may be empty, but the other two parts are required. The output strings are
    // already overwritten when this is false.
    return !clearText.empty() && !encrypted.empty();
}

// ---------------------------------------------------------------------------------------
// TPDFTrueTypeFont

bool TPDFTrueTypeFont::IsCourierFont() const
{
    // TrueType names put the style after a comma, unlike the hyphenated names in the Type 1 list.
    return FBaseFont == "CourierNew" || FBaseFont == "CourierNew,Bold" || FBaseFont == "CourierNew,Italic" ||
           FBaseFont == "CourierNew,BoldItalic";
}

void TPDFTrueTypeFont::ReadFontProgram()
{
    TPDFDictionary* descriptor = GetFontDescriptorDictionary();
    if (!descriptor)
        return;
    std::string data;
    TPDFPtr<TPDFDictionary> streamDictionary;
    if (ReadStreamData(descriptor, "FontFile2", data) && !data.empty()) {
        // The original bytes stay in the font beside the patched copy, because UpdateGlyphs later
        // checks whether they exist to judge if the font is symbolic.
        FFontFileData = std::move(data);
        FontProgramFound();
        PatchFontFileData(FFontFileData);
        return;
    }
    if (ReadStreamData(descriptor, "FontFile3", data, &streamDictionary) && !data.empty()) {
        std::string subtype = PDFFontGetName(streamDictionary.Get(), "Subtype");
        if (subtype == "OpenType") {
            FOpenTypeFontFileData = std::move(data);
            FontProgramFound();
            // OpenType with CFF outlines is registered as CFF; glyph outlines are patched.
            FCompactFontFileData = TFontFileHelper::GetCFFData(FOpenTypeFontFileData);
            // With a CFF part present nothing is patched, and UpdateGlyphs takes the glyph indices
            // from the CFF program.
            if (FCompactFontFileData.empty())
                PatchFontFileData(FOpenTypeFontFileData);
        } else if (subtype == "Type1C") {
            // A CFF program: kept as it came, and registered wrapped into OpenType.
            FType1FontFileData = std::move(data);
            FCompactFontFileData = TFontFileHelper::GetValidCFFData(FType1FontFileData);
            FontProgramFound();
        }
        // Any other program cannot be a TrueType font's: it is ignored and the font is drawn
        // with a substitute.
    }
}

void TPDFTrueTypeFont::PatchFontFileData(const TFontFileBytes& data)
{
    // A program that cannot be patched leaves the font to a substitute.
    TFontFileInfo info;
    try {
        info = TFontFileHelper::GetFontFileInfo(*this, data);
    } catch (const std::exception& error) {
        PDFWarn("font", error);
        info = {};
    }
    FPatchedFontFileData = std::move(info.Data);
    // The tables below describe the patched file, so they are taken over only together with it.
    // Otherwise codes would be translated for a face that is never registered.
    if (FPatchedFontFileData.empty())
        return;
    FEmbeddedFontEncoding = std::move(info.Encoding);
    FGlyphMapping = std::move(info.GlyphMapping);
    FGlyphRanges = std::move(info.GlyphRanges);
}

// Tries the most specific knowledge first: the CFF program, then the table made while patching,
// then the symbol area, and last the glyph names. Entries come in as codes and are overwritten.
void TPDFTrueTypeFont::UpdateGlyphs(std::vector<uint16_t>& glyphs)
{
    // A CFF program is registered wrapped into OpenType and drawn by glyph index.
    if (!FCompactFontFileData.empty()) {
        UpdateProgramGlyphs(glyphs);
        return;
    }
    if (!FEmbeddedFontEncoding.empty()) {
        // The table is indexed by code, and a code past its end gives glyph 0: with 256 entries,
        // code 300 becomes 0.
        for (uint16_t& glyph : glyphs)
            glyph = glyph < FEmbeddedFontEncoding.size() ? FEmbeddedFontEncoding[glyph] : 0;
        return;
    }
    uint32_t flags = FFontDescriptor ? FFontDescriptor->FFlags : 0;
    // The symbolic flag alone is not enough: a font without a FontFile2 program whose encoding is
    // WinAnsi is handled by glyph names instead.
    bool symbolic = (flags & PDFFontFlagSymbolic) &&
                    (!FFontFileData.empty() || !dynamic_cast<const TPDFWinAnsiEncoding*>(FEncoding.Get()));
    bool nonSymbolic = (flags & PDFFontFlagNonSymbolic) != 0;
    // A font that sets both flags does not stop here; it goes through the names below and is moved
    // to the symbol area afterwards.
    if (symbolic && !nonSymbolic) {
        // Codes of a symbolic font are looked up in the cmap's symbol area (0xF000 + code)
        // unless a cmap segment serves the code itself.
        for (uint16_t& glyph : glyphs) {
            if (glyph <= 31)
                continue;
            // A range holds its first code in the upper 16 bits and its last in the lower:
            // 0x0020007E covers 0x20 to 0x7E. With that range code 0x41 stays as it is; with only
            // 0xF020F0FF it becomes 0xF041.
            auto covers = [](uint32_t range, uint32_t value) { return (range >> 16) <= value && value <= (range & 0xFFFF); };
            bool direct = std::any_of(FGlyphRanges.begin(), FGlyphRanges.end(),
                                      [&](uint32_t range) { return covers(range, glyph); });
            // When no ranges are known the symbol area is assumed.
            bool symbolArea = FGlyphRanges.empty() || std::any_of(FGlyphRanges.begin(), FGlyphRanges.end(), [&](uint32_t range) {
                                  return covers(range, (glyph + 0xF000u) & 0xFFFF);
                              });
            if (!direct && symbolArea)
                glyph = static_cast<uint16_t>(glyph + 0xF000);
        }
        return;
    }
    for (uint16_t& glyph : glyphs) {
        std::string name = GetGlyphName(glyph);
        uint16_t value = 0;
        if (!FGlyphMapping.empty()) {
            // The program's own name table comes before the Unicode value of the name. An entry
            // whose name is found in neither keeps its code.
            if (auto found = FGlyphMapping.find(name); found != FGlyphMapping.end())
                glyph = found->second;
            else if (PDFGlyphNameToUnicode(name, value))
                glyph = value;
        } else if (PDFGlyphNameToUnicode(name, value))
            glyph = value;
        // Symbolic is still true here only when the nonsymbolic flag is set too. Code 0x41 named
        // "A" becomes 0x0041 by its name and then 0xF041.
        if (symbolic && glyph > 31)
            glyph = static_cast<uint16_t>(glyph + 0xF000);
    }
}

// A substitute face is addressed by Unicode, so the embedded program's tables play no part. With
// WinAnsi, code 0x80 is named "Euro" and becomes 0x20AC. A name without a Unicode value leaves the
// code unchanged.
void TPDFTrueTypeFont::UpdateSubstituteGlyphs(std::vector<uint16_t>& glyphs, const TPDFCustomEncoding* encoding)
{
    const auto* simple = dynamic_cast<const TPDFSimpleFontEncoding*>(encoding);
    for (uint16_t& glyph : glyphs) {
        std::string name = simple ? simple->GetGlyphName(glyph) : std::string(".notdef");
        uint16_t value = 0;
        if (PDFGlyphNameToUnicode(name, value))
            glyph = value;
    }
}

} // namespace quillan
