/*
 * Hands out one-byte codes for characters on request and describes them in a font dictionary.
 * Glyph appends to a list whose order defines the codes, and Fill turns that list into the
 * encoding and widths. Fill must therefore follow the last Glyph call, or characters added later
 * are absent from the dictionary. PDFWriteFieldGlyphs writes the coded glyphs, changing font
 * between runs.
 */
#include "PDFFieldFallbackFont.h"

#include "pdf/base/PDFReaderDictionary.h"
#include "platform/PDFFontEngine.h"
#include "platform/PDFFontRegistry.h"

#include <cstdio>

namespace quillan {

namespace {

// An installed family with a wide repertoire (Latin, Greek, Cyrillic and more); the renderer
// substitutes the same face for a font of this name that the file does not embed.
constexpr const char* FallbackFamily = "DejaVu Sans";
constexpr const char* FallbackBaseFont = "DejaVuSans";

// The glyph name by which a renderer finds a character in any Unicode-mapped face.
std::string GlyphName(char32_t character)
{
    char name[16];
    // U+20AC becomes uni20AC and U+1F600 becomes u01F600.
    std::snprintf(name, sizeof name, character <= 0xFFFF ? "uni%04X" : "u%06X", unsigned(character));
    return name;
}

} // namespace

TPDFFieldFallbackFont::TPDFFieldFallbackFont() : FFace(TCanvasFontRegistry::Instance().FindFace(FallbackFamily, 400, false))
{
}

TPDFFieldFallbackFont::~TPDFFieldFallbackFont() = default;

std::optional<TPDFFieldGlyph> TPDFFieldFallbackFont::Glyph(char32_t character)
{
    // Codes start at 1 and list positions at 0, hence the minus one. A repeated character keeps
    // its first code, even when the list is full.
    if (auto found = FCodes.find(character); found != FCodes.end())
        return TPDFFieldGlyph{character, found->second, FCharacters[found->second - 1u].second, true};
    // A code must fit in one byte and 0 is never given out, which leaves 255.
    if (!FFace || FCharacters.size() >= 255 || character < 0x20)
        return std::nullopt;
    const double advance = FFace->GetCharacterAdvance(character);
    if (advance < 0)
        return std::nullopt;
    FCharacters.emplace_back(character, advance);
    const auto code = static_cast<uint8_t>(FCharacters.size());
    FCodes[character] = code;
    return TPDFFieldGlyph{character, code, advance, true};
}

void TPDFFieldFallbackFont::Fill(TPDFReaderDictionary& font) const
{
    font.Add("Type", static_cast<TPDFBase*>(new TPDFName("Font")));
    font.Add("Subtype", static_cast<TPDFBase*>(new TPDFName("Type1")));
    font.Add("BaseFont", static_cast<TPDFBase*>(new TPDFName(FallbackBaseFont)));
    if (FCharacters.empty())
        return;
    auto* differences = new TPDFArray();
    // The leading number is the code of the first name; the names after it take consecutive codes,
    // matching the list order.
    differences->Add(int32_t(1));
    auto* widths = new TPDFArray();
    for (const auto& [character, width] : FCharacters) {
        differences->Add(static_cast<TPDFBase*>(new TPDFName(GlyphName(character))));
        // Widths are in thousandths of the font size: an advance of 0.6 is stored as 600.
        widths->Add(width * 1000);
    }
    auto* encoding = new TPDFDictionary();
    encoding->Add("Type", static_cast<TPDFBase*>(new TPDFName("Encoding")));
    encoding->Add("Differences", static_cast<TPDFBase*>(differences));
    font.Add("Encoding", static_cast<TPDFBase*>(encoding));
    font.Add("FirstChar", int32_t(1));
    font.Add("LastChar", static_cast<int32_t>(FCharacters.size()));
    font.Add("Widths", static_cast<TPDFBase*>(widths));
}

void PDFWriteFieldGlyphs(TPDFCommandConstructor& c, const std::vector<TPDFFieldGlyph>& glyphs, std::string_view fontName,
                         double size)
{
    // Assumes the caller has already selected the field's font at this size; a line without
    // fallback glyphs writes no Tf.
    bool fallback = false;
    for (size_t first = 0; first < glyphs.size();) {
        size_t next = first;
        std::string codes;
        // Gathers the longest run in one font, so each run needs a single Tj.
        for (; next < glyphs.size() && glyphs[next].Fallback == glyphs[first].Fallback; ++next)
            codes += char(glyphs[next].Code);
        if (glyphs[first].Fallback != fallback) {
            fallback = glyphs[first].Fallback;
            c.Name(fallback ? TPDFFieldFallbackFont::ResourceName : fontName).Number(size).Operator("Tf");
        }
        c.HexString(codes).Operator("Tj");
        first = next;
    }
    // Restores the field's font when the line ends in a fallback run, so the next line can start
    // with the same assumption.
    if (fallback)
        c.Name(fontName).Number(size).Operator("Tf");
}

} // namespace quillan
