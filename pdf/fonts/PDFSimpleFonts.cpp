#include "PDFSimpleFonts.h"

#include "pdf/base/PDFDocumentRepository.h"

#include "PDFGlyphNames.h"
#include "PDFStandardFontMetrics.h"

#include <algorithm>

namespace quillan {

namespace {

// The encoding a font gets when its dictionary names none: the font's own built-in table
// for the two symbol faces, the standard encoding for everything else.
TPDFPtr<TPDFSimpleFontEncoding> DefaultEncoding(const std::string& baseFont)
{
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
    TPDFCustomEncodingPtr encoding = PDFCreateEncoding(name);
    if (auto* simple = dynamic_cast<TPDFSimpleFontEncoding*>(encoding.Get()))
        return TPDFPtr<TPDFSimpleFontEncoding>(simple);
    composite = encoding != nullptr;
    return MakePDF<TPDFStandartEncoding>();
}

} // namespace

// ---------------------------------------------------------------------------------------
// TPDFSimpleFont

void TPDFSimpleFont::ReadFontProperties(TPDFReaderDictionary* dictionary)
{
    TPDFCustomFont::ReadFontProperties(dictionary);
    FFirstChar = static_cast<int32_t>(PDFFontClampToInteger(PDFFontGetNumber(dictionary, "FirstChar", 0), INT32_MIN, INT32_MAX));
    FLastChar = static_cast<int32_t>(PDFFontClampToInteger(PDFFontGetNumber(dictionary, "LastChar", 255), INT32_MIN, INT32_MAX));
}

int64_t TPDFSimpleFont::GetCodeSpan() const
{
    int64_t span = static_cast<int64_t>(FLastChar) - FFirstChar + 1;
    return std::clamp<int64_t>(span, 0, PDFMaxFontCodeCount);
}

std::string TPDFSimpleFont::GetGlyphName(uint32_t code) const
{
    const TPDFSimpleFontEncoding* encoding = GetSimpleEncoding();
    return encoding ? encoding->GetGlyphName(code) : std::string(".notdef");
}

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
            if (auto* reader = dynamic_cast<TPDFReaderDictionary*>(dictionary); reader && reader->GetRepository())
                repository = reader->GetRepository();
            encoding->ReadDifferences(static_cast<TPDFArray*>(differences), repository);
        }
    } else
        encoding = DefaultEncoding(FBaseFont);
    SetEncoding(encoding.Get());
}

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
            FActualWidths.push_back(width);
        }
    } else if (IsCourierFont())
        FActualWidths.assign(static_cast<size_t>(GetCodeSpan()), 600.0);
    else if (PDFHasStandardWidths(FBaseFont)) {
        int64_t span = GetCodeSpan();
        FActualWidths.reserve(static_cast<size_t>(span));
        for (int64_t i = 0; i < span; ++i) {
            double width = 0;
            if (!PDFGetStandardWidth(FBaseFont, GetGlyphName(static_cast<uint32_t>(FFirstChar + i) & 0xFF), width))
                width = 0;
            FActualWidths.push_back(width);
        }
    }
    if (FActualWidths.empty())
        return;
    int64_t last = std::min<int64_t>(static_cast<int64_t>(FLastChar) - FFirstChar,
                                     static_cast<int64_t>(FActualWidths.size()) - 1);
    for (int64_t i = 0; i <= last; ++i) {
        int64_t code = FFirstChar + i;
        // A width of 0 or less (or a missing one) leaves the code to the missing width.
        if (code >= 0 && code <= UINT32_MAX && FActualWidths[static_cast<size_t>(i)] > 0)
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
    return FBaseFont == "Courier" || FBaseFont == "Courier-Bold" || FBaseFont == "Courier-Oblique" ||
           FBaseFont == "Courier-BoldOblique" || FBaseFont == "CourierNew";
}

void TPDFType1Font::ReadFontDescriptor(TPDFDictionary* descriptor)
{
    if (descriptor) {
        TPDFSimpleFont::ReadFontDescriptor(descriptor);
        return;
    }
    if (TPDFPtr<TPDFDictionary> standard = PDFCreateStandardFontDescriptor(FBaseFont))
        FFontDescriptor->Read(standard.Get());
}

void TPDFType1Font::ReadFontProgram()
{
    TPDFDictionary* descriptor = GetFontDescriptorDictionary();
    if (!descriptor)
        return;
    std::string data;
    TPDFPtr<TPDFDictionary> streamDictionary;
    if (ReadStreamData(descriptor, "FontFile", data, &streamDictionary)) {
        // The Type 1 reader needs the three part lengths; a program without them cannot be
        // split, so the font is shown with a substitute rather than failing the page.
        double lengths[3] = {-1, -1, -1};
        const char* keys[3] = {"Length1", "Length2", "Length3"};
        bool complete = true;
        for (int i = 0; i < 3; ++i)
            complete = complete && PDFFontTryGetNumber(PDFFontGetValue(streamDictionary.Get(), keys[i]), lengths[i]);
        if (complete && !data.empty()) {
            FType1FontFileData = std::move(data);
            FType1Length1 = static_cast<int32_t>(PDFFontClampToInteger(lengths[0], 0, INT32_MAX));
            FType1Length2 = static_cast<int32_t>(PDFFontClampToInteger(lengths[1], 0, INT32_MAX));
            FType1Length3 = static_cast<int32_t>(PDFFontClampToInteger(lengths[2], 0, INT32_MAX));
            FontProgramFound();
        }
        return;
    }
    if (ReadStreamData(descriptor, "FontFile3", data, &streamDictionary) && !data.empty()) {
        // CFF programs are validated and searched for an embedded table by the CFF reader.
        if (PDFFontGetName(streamDictionary.Get(), "Subtype") == "OpenType")
            FOpenTypeFontFileData = std::move(data);
        else
            FCompactFontFileData = std::move(data);
        FontProgramFound();
    }
}

// ---------------------------------------------------------------------------------------
// TPDFTrueTypeFont

bool TPDFTrueTypeFont::IsCourierFont() const
{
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
    // The program is patched for registration by the font-file layer.
    if (ReadStreamData(descriptor, "FontFile2", data) && !data.empty()) {
        FFontFileData = std::move(data);
        FontProgramFound();
        return;
    }
    if (ReadStreamData(descriptor, "FontFile3", data, &streamDictionary) && !data.empty()) {
        std::string subtype = PDFFontGetName(streamDictionary.Get(), "Subtype");
        if (subtype == "OpenType") {
            FOpenTypeFontFileData = std::move(data);
            FontProgramFound();
        } else if (subtype == "Type1C") {
            FType1FontFileData = std::move(data);
            FontProgramFound();
        }
        // Any other program cannot be a TrueType font's: it is ignored and the font is drawn
        // with a substitute.
    }
}

void TPDFTrueTypeFont::UpdateGlyphs(std::vector<uint16_t>& glyphs)
{
    if (!FEmbeddedFontEncoding.empty()) {
        for (uint16_t& glyph : glyphs)
            glyph = glyph < FEmbeddedFontEncoding.size() ? FEmbeddedFontEncoding[glyph] : 0;
        return;
    }
    uint32_t flags = FFontDescriptor ? FFontDescriptor->FFlags : 0;
    bool symbolic = (flags & PDFFontFlagSymbolic) &&
                    (!FFontFileData.empty() || !dynamic_cast<const TPDFWinAnsiEncoding*>(FEncoding.Get()));
    bool nonSymbolic = (flags & PDFFontFlagNonSymbolic) != 0;
    if (symbolic && !nonSymbolic) {
        // Codes of a symbolic font are looked up in the cmap's symbol area (0xF000 + code)
        // unless a cmap segment serves the code itself.
        for (uint16_t& glyph : glyphs) {
            if (glyph <= 31)
                continue;
            auto covers = [](uint32_t range, uint32_t value) { return (range >> 16) <= value && value <= (range & 0xFFFF); };
            bool direct = std::any_of(FGlyphRanges.begin(), FGlyphRanges.end(),
                                      [&](uint32_t range) { return covers(range, glyph); });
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
            if (auto found = FGlyphMapping.find(name); found != FGlyphMapping.end())
                glyph = found->second;
            else if (PDFGlyphNameToUnicode(name, value))
                glyph = value;
        } else if (PDFGlyphNameToUnicode(name, value))
            glyph = value;
        if (symbolic && glyph > 31)
            glyph = static_cast<uint16_t>(glyph + 0xF000);
    }
}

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
