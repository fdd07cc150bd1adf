#include "PDFFontTextMapper.h"

#include "PDFTextUnicode.h"
#include "pdf/fonts/FontFile.h"
#include "pdf/fonts/PDFCharacterMapping.h"
#include "pdf/fonts/PDFFont.h"
#include "pdf/fonts/PDFGlyphNames.h"
#include "pdf/fonts/Type1FontProgram.h"

#include <exception>

namespace quillan {

namespace {

constexpr char16_t ReplacementCharacter = 0xFFFD;

bool ParseHexDigits(std::string_view digits, uint32_t& value)
{
    value = 0;
    if (digits.empty() || digits.size() > 8)
        return false;
    for (char c : digits) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return true;
}

bool IsCharacterValue(uint32_t value)
{
    return value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
}

// One component of a glyph name (no underscores, no suffix).
std::u16string ComponentText(std::string_view name)
{
    std::u16string text;
    uint32_t value = 0;
    // uni followed by one or more groups of four digits: one character per group.
    if (name.size() >= 7 && name.substr(0, 3) == "uni" && (name.size() - 3) % 4 == 0) {
        for (size_t i = 3; i < name.size(); i += 4) {
            if (!ParseHexDigits(name.substr(i, 4), value) || !IsCharacterValue(value))
                return {};
            TPDFTextUnicode::AppendCodePoint(text, value);
        }
        return text;
    }
    if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u' && ParseHexDigits(name.substr(1), value) &&
        IsCharacterValue(value)) {
        TPDFTextUnicode::AppendCodePoint(text, value);
        return text;
    }
    uint16_t unicode = 0;
    if (PDFGlyphNameToUnicode(name, unicode) && IsCharacterValue(unicode))
        text += static_cast<char16_t>(unicode);
    return text;
}

uint64_t CacheKey(const std::vector<uint8_t>& code, uint16_t glyph)
{
    uint64_t key = code.size();
    for (size_t i = 0; i < code.size() && i < 4; ++i)
        key = (key << 8) | code[i];
    return (key << 16) | glyph;
}

} // namespace

TPDFFontTextMapper::TPDFFontTextMapper(TPDFCustomFont* font) : FFont(font) {}

TPDFFontTextMapper::~TPDFFontTextMapper() = default;

std::u16string TPDFFontTextMapper::GlyphNameToText(std::string_view name)
{
    if (name.empty() || name == ".notdef")
        return {};
    // "one.alt" and "f_i.liga" name variants of what stands before the dot.
    if (size_t dot = name.find('.'); dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    std::u16string text;
    while (!name.empty()) {
        size_t underscore = name.find('_');
        std::u16string part = ComponentText(name.substr(0, underscore));
        if (part.empty())
            return {};
        text += part;
        if (underscore == std::string_view::npos)
            break;
        name = name.substr(underscore + 1);
    }
    return text;
}

const std::u16string& TPDFFontTextMapper::GetText(const std::vector<uint8_t>& code, uint16_t glyph)
{
    const uint64_t key = CacheKey(code, glyph);
    auto found = FCache.find(key);
    if (found != FCache.end())
        return found->second;
    std::u16string text;
    try {
        text = MapCode(code, glyph);
    } catch (const std::exception&) {
        // A mapping that cannot be read leaves the code unknown.
        text.clear();
    }
    if (text.empty())
        text = std::u16string(1, ReplacementCharacter);
    return FCache.emplace(key, TPDFTextUnicode::SplitLigatures(std::move(text))).first->second;
}

std::u16string TPDFFontTextMapper::MapCode(const std::vector<uint8_t>& code, uint16_t glyph)
{
    if (!FFont)
        return {};
    if (TPDFCharacterMappingPtr mapping = FFont->GetCharacterMapping()) {
        TPDFCharacterMappingSearchResult found =
            mapping->Lookup(std::string_view(reinterpret_cast<const char*>(code.data()), code.size()));
        if (found.Mapped && !found.IsCID && !found.Value.empty())
            return std::move(found.Value);
    }
    if (dynamic_cast<TPDFSimpleFont*>(FFont)) {
        uint32_t value = 0;
        for (size_t i = 0; i < code.size() && i < 4; ++i)
            value = (value << 8) | code[i];
        return MapSimpleCode(value);
    }
    if (dynamic_cast<TPDFCompositeFont*>(FFont))
        return MapCompositeCode(glyph);
    return {};
}

std::u16string TPDFFontTextMapper::MapSimpleCode(uint32_t value)
{
    auto* font = static_cast<TPDFSimpleFont*>(FFont);
    const std::string name = GetSimpleGlyphName(value);
    std::u16string text = GlyphNameToText(name);
    if (!text.empty())
        return text;
    ReadProgram();
    if (auto glyph = FCodeGlyphs.find(value); glyph != FCodeGlyphs.end())
        if (text = MapProgramGlyph(glyph->second); !text.empty())
            return text;
    const bool printable = value >= 0x21 && value <= 0x7E;
    // A code the encoding leaves undefined in a font that names no glyph for it: such fonts
    // (symbolic TrueType subsets above all) place their glyphs at the ASCII codes.
    if ((name.empty() || name == ".notdef") && printable && !dynamic_cast<TPDFType3Font*>(font))
        return std::u16string(1, static_cast<char16_t>(value));
    // Names that are only their code's number ("a72" or "g72" for code 72), as some producers
    // of Type 3 fonts write them, keep the glyphs at their ASCII codes too.
    if (printable) {
        const size_t digits = name.find_first_of("0123456789");
        if (digits != std::string::npos && digits > 0 && digits + 3 >= name.size() &&
            name.find_first_not_of("0123456789", digits) == std::string::npos && std::stoul(name.substr(digits)) == value)
            return std::u16string(1, static_cast<char16_t>(value));
    }
    return {};
}

std::string TPDFFontTextMapper::GetSimpleGlyphName(uint32_t value) const
{
    // The glyph that is drawn: the name Differences gives, else the one of the embedded
    // program's own encoding when the program is drawn by it, else the encoding's.
    auto* font = static_cast<TPDFSimpleFont*>(FFont);
    const TPDFSimpleFontEncoding* encoding = font->GetSimpleEncoding();
    if (encoding && encoding->HasDifferences())
        if (auto found = encoding->FDifferences.find(static_cast<int32_t>(value & 0xFF)); found != encoding->FDifferences.end())
            return found->second;
    if (font->GetUseGlyphIndexes() && font->FProgramGlyphMapping && font->FProgramGlyphMapping->FEncoding) {
        const TType1FontCodeToNameMap& program = *font->FProgramGlyphMapping->FEncoding;
        if (auto found = program.find(static_cast<uint8_t>(value & 0xFF)); found != program.end())
            return found->second;
    }
    return font->GetGlyphName(value);
}

std::u16string TPDFFontTextMapper::MapCompositeCode(uint16_t cid)
{
    auto* font = static_cast<TPDFCompositeFont*>(FFont);
    if (TPDFCharacterMappingPtr collection = font->GetCIDToUnicode()) {
        const char code[2] = {static_cast<char>(cid >> 8), static_cast<char>(cid & 0xFF)};
        TPDFCharacterMappingSearchResult found = collection->Lookup(std::string_view(code, 2));
        if (found.Mapped && !found.IsCID && !found.Value.empty())
            return std::move(found.Value);
    }
    uint16_t glyphIndex = cid;
    if (!font->FCIDToGIDMap.empty())
        glyphIndex = cid < font->FCIDToGIDMap.size() ? font->FCIDToGIDMap[cid] : 0;
    return MapProgramGlyph(glyphIndex);
}

std::u16string TPDFFontTextMapper::MapProgramGlyph(uint16_t glyphIndex)
{
    ReadProgram();
    if (glyphIndex == 0)
        return {};
    auto found = FGlyphTexts.find(glyphIndex);
    return found == FGlyphTexts.end() ? std::u16string() : found->second;
}

void TPDFFontTextMapper::ReadProgram()
{
    if (FProgramRead)
        return;
    FProgramRead = true;
    std::string_view data;
    if (auto* trueType = dynamic_cast<TPDFTrueTypeFont*>(FFont))
        data = trueType->FFontFileData;
    else if (auto* composite = dynamic_cast<TPDFCIDType2Font*>(FFont))
        data = composite->FFontFileData;
    if (data.empty())
        return;
    try {
        TFontFile file(data);
        if (TFontFileCMapTable* cmap = file.GetCMapTable()) {
            for (const auto& record : cmap->FCMapTables) {
                const bool unicode = record->FPlatformId == 0 || (record->FPlatformId == 3 && (record->FEncodingId == 1 || record->FEncodingId == 10));
                if (unicode) {
                    // Read backwards: the first character of a glyph wins, so that a glyph
                    // listed under several characters gives the lowest.
                    for (uint32_t character = 0x20; character <= 0xFFFF; ++character) {
                        if (character >= 0xD800 && character <= 0xDFFF)
                            continue;
                        if (uint16_t glyph = record->MapCode(character); glyph != 0 && !FGlyphTexts.contains(glyph))
                            FGlyphTexts.emplace(glyph, std::u16string(1, static_cast<char16_t>(character)));
                    }
                } else if (FCodeGlyphs.empty() && (record->IsMicrosoftSymbol() || (record->FPlatformId == 1 && record->FEncodingId == 0))) {
                    for (uint32_t code = 0; code < 256; ++code) {
                        uint16_t glyph = record->MapCode(record->IsMicrosoftSymbol() ? 0xF000 + code : code);
                        if (glyph == 0 && record->IsMicrosoftSymbol())
                            glyph = record->MapCode(code);
                        if (glyph != 0)
                            FCodeGlyphs.emplace(code, glyph);
                    }
                }
            }
        }
        if (TFontFilePostTable* post = file.GetPostTable())
            for (size_t glyph = 1; glyph < post->FGlyphNames.size() && glyph <= 0xFFFF; ++glyph)
                if (!FGlyphTexts.contains(static_cast<uint16_t>(glyph)))
                    if (std::u16string text = GlyphNameToText(post->FGlyphNames[glyph]); !text.empty())
                        FGlyphTexts.emplace(static_cast<uint16_t>(glyph), std::move(text));
    } catch (const std::exception&) {
        // A damaged program adds nothing; the other sources still answer.
    }
}

} // namespace quillan
