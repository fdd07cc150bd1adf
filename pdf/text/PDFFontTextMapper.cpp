#include "PDFFontTextMapper.h"
#include "pdf/common/PDFWarnings.h"
#include "pdf/common/PDFUnicode.h"

#include "PDFTextUnicode.h"
#include "pdf/fontfiles/FontFile.h"
#include "pdf/fonts/PDFCharacterMapping.h"
#include "pdf/fontfiles/PDFEncodingTables.h"
#include "pdf/fonts/PDFFont.h"
#include "pdf/fontfiles/PDFGlyphNames.h"
#include "pdf/fontfiles/Type1FontFileData.h"
#include "pdf/fontfiles/Type1FontProgram.h"
#include "pdf/fonts/PDFPredefinedCMaps.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <iterator>
#include <optional>

namespace quillan {

namespace {

// The answer for a code whose text is unknown, to be kept apart from the empty text of a glyph
// that is known to have none.
constexpr char16_t ReplacementCharacter = 0xFFFD;

// Takes 1 to 8 digits in either case; 8 digits just fill the 32 bits, so the value cannot
// overflow. The value is overwritten even when false is returned, so it may be used only after
// true.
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

// Unicode ends at U+10FFFF, and the surrogates U+D800 to U+DFFF are halves of UTF-16 pairs, not
// characters.
bool IsCharacterValue(uint32_t value)
{
    return value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
}

// Glyph names of the TeX mathematics fonts that the glyph list lacks, sorted by name. The
// sizes of a delimiter or operator are one character; the slash that negates a relation is its
// combining overlay, which recognition puts after the relation it is drawn over.
struct TTeXGlyphName {
    std::string_view Name;
    char16_t Character;
};

// TeXGlyphCharacter searches this table by halving, so a new name must go in at its place in byte
// order, where capitals come before small letters: "Rfractur" before "angbracketleft", and
// "parenleftBigg" before "parenleftbig".
constexpr TTeXGlyphName TeXGlyphNames[] = {
    {"Ifractur", 0x2111},
    {"Rfractur", 0x211C},
    {"angbracketleft", 0x27E8},
    {"angbracketleftBig", 0x27E8},
    {"angbracketleftBigg", 0x27E8},
    {"angbracketleftbig", 0x27E8},
    {"angbracketleftbigg", 0x27E8},
    {"angbracketright", 0x27E9},
    {"angbracketrightBig", 0x27E9},
    {"angbracketrightBigg", 0x27E9},
    {"angbracketrightbig", 0x27E9},
    {"angbracketrightbigg", 0x27E9},
    {"backslashBig", 0x005C},
    {"backslashBigg", 0x005C},
    {"backslashbig", 0x005C},
    {"backslashbigg", 0x005C},
    {"bardbl", 0x2016},
    {"braceleftBig", 0x007B},
    {"braceleftBigg", 0x007B},
    {"braceleftbig", 0x007B},
    {"braceleftbigg", 0x007B},
    {"bracerightBig", 0x007D},
    {"bracerightBigg", 0x007D},
    {"bracerightbig", 0x007D},
    {"bracerightbigg", 0x007D},
    {"bracketleftBig", 0x005B},
    {"bracketleftBigg", 0x005B},
    {"bracketleftbig", 0x005B},
    {"bracketleftbigg", 0x005B},
    {"bracketrightBig", 0x005D},
    {"bracketrightBigg", 0x005D},
    {"bracketrightbig", 0x005D},
    {"bracketrightbigg", 0x005D},
    {"ceilingleftBig", 0x2308},
    {"ceilingleftBigg", 0x2308},
    {"ceilingleftbig", 0x2308},
    {"ceilingleftbigg", 0x2308},
    {"ceilingrightBig", 0x2309},
    {"ceilingrightBigg", 0x2309},
    {"ceilingrightbig", 0x2309},
    {"ceilingrightbigg", 0x2309},
    {"contintegraldisplay", 0x222E},
    {"contintegraltext", 0x222E},
    {"coproductdisplay", 0x2210},
    {"coproducttext", 0x2210},
    {"floorleftBig", 0x230A},
    {"floorleftBigg", 0x230A},
    {"floorleftbig", 0x230A},
    {"floorleftbigg", 0x230A},
    {"floorrightBig", 0x230B},
    {"floorrightBigg", 0x230B},
    {"floorrightbig", 0x230B},
    {"floorrightbigg", 0x230B},
    {"hatwide", 0x02C6},
    {"hatwider", 0x02C6},
    {"hatwidest", 0x02C6},
    {"integraldisplay", 0x222B},
    {"integraltext", 0x222B},
    {"intersectiondisplay", 0x22C2},
    {"intersectiontext", 0x22C2},
    {"logicalanddisplay", 0x22C0},
    {"logicalandtext", 0x22C0},
    {"logicalordisplay", 0x22C1},
    {"logicalortext", 0x22C1},
    {"measuredangle", 0x2221},
    {"negationslash", 0x0338},
    {"notexistential", 0x2204},
    {"notparallel", 0x2226},
    {"owner", 0x220B},
    {"parenleftBig", 0x0028},
    {"parenleftBigg", 0x0028},
    {"parenleftbig", 0x0028},
    {"parenleftbigg", 0x0028},
    {"parenrightBig", 0x0029},
    {"parenrightBigg", 0x0029},
    {"parenrightbig", 0x0029},
    {"parenrightbigg", 0x0029},
    {"prime", 0x2032},
    {"productdisplay", 0x220F},
    {"producttext", 0x220F},
    {"radicalBig", 0x221A},
    {"radicalBigg", 0x221A},
    {"radicalbig", 0x221A},
    {"radicalbigg", 0x221A},
    {"rho1", 0x03F1},
    {"slashBig", 0x002F},
    {"slashBigg", 0x002F},
    {"slashbig", 0x002F},
    {"slashbigg", 0x002F},
    {"squaresolid", 0x25A0},
    {"subsetnoteql", 0x228A},
    {"summationdisplay", 0x2211},
    {"summationtext", 0x2211},
    {"tildewide", 0x02DC},
    {"tildewider", 0x02DC},
    {"tildewidest", 0x02DC},
    {"triangle", 0x25B3},
    {"uniondisplay", 0x22C3},
    {"uniontext", 0x22C3},
};

// Gives 0 for a name that is not in the table. The search stops at the first entry not less than
// the name, which may be a different one, hence the comparison.
char16_t TeXGlyphCharacter(std::string_view name)
{
    auto found = std::lower_bound(std::begin(TeXGlyphNames), std::end(TeXGlyphNames), name,
                                  [](const TTeXGlyphName& entry, std::string_view key) { return entry.Name < key; });
    return found != std::end(TeXGlyphNames) && found->Name == name ? found->Character : 0;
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
            PDFAppendUTF16(text, value);
        }
        return text;
    }
    if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u' && ParseHexDigits(name.substr(1), value) &&
        IsCharacterValue(value)) {
        PDFAppendUTF16(text, value);
        return text;
    }
    uint16_t unicode = 0;
    if (PDFGlyphNameToUnicode(name, unicode) && IsCharacterValue(unicode))
        text += static_cast<char16_t>(unicode);
    else if (char16_t character = TeXGlyphCharacter(name))
        text += character;
    return text;
}

// The characters of the ZapfDingbats glyphs a1 to a206, in the order of their numbers; 0
// where no glyph has the number.
constexpr uint16_t DingbatCharacters[] = {
    0x2701, 0x2702, 0x2704, 0x260E, 0x2706, 0x271D, 0x271E, 0x271F,
    0x2720, 0x2721, 0x261B, 0x261E, 0x270C, 0x270D, 0x270E, 0x270F,
    0x2711, 0x2712, 0x2713, 0x2714, 0x2715, 0x2716, 0x2717, 0x2718,
    0x2719, 0x271A, 0x271B, 0x271C, 0x2722, 0x2723, 0x2724, 0x2725,
    0x2726, 0x2727, 0x2605, 0x2729, 0x272A, 0x272B, 0x272C, 0x272D,
    0x272E, 0x272F, 0x2730, 0x2731, 0x2732, 0x2733, 0x2734, 0x2735,
    0x2736, 0x2737, 0x2738, 0x2739, 0x273A, 0x273B, 0x273C, 0x273D,
    0x273E, 0x273F, 0x2740, 0x2741, 0x2742, 0x2743, 0x2744, 0x2745,
    0x2746, 0x2747, 0x2748, 0x2749, 0x274A, 0x274B, 0x25CF, 0x274D,
    0x25A0, 0x274F, 0x2751, 0x25B2, 0x25BC, 0x25C6, 0x2756, 0x0000,
    0x25D7, 0x2758, 0x2759, 0x275A, 0x276F, 0x2771, 0x2772, 0x2773,
    0x2768, 0x2769, 0x276C, 0x276D, 0x276A, 0x276B, 0x2774, 0x2775,
    0x275B, 0x275C, 0x275D, 0x275E, 0x2761, 0x2762, 0x2763, 0x2764,
    0x2710, 0x2765, 0x2766, 0x2767, 0x2660, 0x2665, 0x2666, 0x2663,
    0x0000, 0x0000, 0x0000, 0x0000, 0x2709, 0x2708, 0x2707, 0x2460,
    0x2461, 0x2462, 0x2463, 0x2464, 0x2465, 0x2466, 0x2467, 0x2468,
    0x2469, 0x2776, 0x2777, 0x2778, 0x2779, 0x277A, 0x277B, 0x277C,
    0x277D, 0x277E, 0x277F, 0x2780, 0x2781, 0x2782, 0x2783, 0x2784,
    0x2785, 0x2786, 0x2787, 0x2788, 0x2789, 0x278A, 0x278B, 0x278C,
    0x278D, 0x278E, 0x278F, 0x2790, 0x2791, 0x2792, 0x2793, 0x2794,
    0x2192, 0x27A3, 0x2194, 0x2195, 0x2799, 0x279B, 0x279C, 0x279D,
    0x279E, 0x279F, 0x27A0, 0x27A1, 0x27A2, 0x27A4, 0x27A5, 0x27A6,
    0x27A7, 0x27A8, 0x27A9, 0x27AB, 0x27AD, 0x27AF, 0x27B2, 0x27B3,
    0x27B5, 0x27B8, 0x27BA, 0x27BB, 0x27BC, 0x27BD, 0x27BE, 0x279A,
    0x27AA, 0x27B6, 0x27B9, 0x2798, 0x27B4, 0x27B7, 0x27AC, 0x27AE,
    0x27B1, 0x2703, 0x2750, 0x2752, 0x276E, 0x2770,
};

// The text of a ZapfDingbats glyph name ("a71"), empty for any other name.
std::u16string DingbatText(std::string_view name)
{
    // At most three digits and no leading zero, so "a07" is not taken for "a7" and the number
    // stays below 1000.
    if (name.size() < 2 || name.size() > 4 || name[0] != 'a' || name[1] == '0')
        return {};
    size_t number = 0;
    for (char c : name.substr(1)) {
        if (c < '0' || c > '9')
            return {};
        number = number * 10 + static_cast<size_t>(c - '0');
    }
    // The table starts at a1, hence the index one less: "a71" reads entry 70, U+25CF. A zero
    // entry, as for "a80", counts as no text.
    if (number == 0 || number > std::size(DingbatCharacters) || DingbatCharacters[number - 1] == 0)
        return {};
    return std::u16string(1, static_cast<char16_t>(DingbatCharacters[number - 1]));
}

// Codes that WinAnsiEncoding leaves unused above the space; such fonts show a bullet there.
bool IsUnusedWinAnsiCode(uint32_t value)
{
    return value == 0x7F || value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D;
}

// The text of a code in the encoding's base table (its BaseEncoding or built-in encoding);
// an encoding without one, as a Type 3 font's usually is, is read as WinAnsiEncoding, the
// Latin text most such fonts show.
std::u16string BaseEncodingText(const TPDFSimpleFontEncoding* encoding, uint32_t value)
{
    std::string name = encoding ? encoding->GetBaseGlyphName(value) : std::string();
    if (name.empty())
        if (const char* winAnsi = PDFWinAnsiEncodingTable[value & 0xFF])
            name = winAnsi;
    return TPDFFontTextMapper::GlyphNameToText(name);
}

// The encoding a Type 1 program's clear text defines as "/Encoding 256 array ... dup 65 /A put
// ... readonly def", as every font writer sets it down, or an empty one for StandardEncoding;
// none for any other form (the program must then be run) and without a program.
std::optional<TType1FontCodeToNameMap> ReadClearTextEncoding(const TPDFType1FontFileData* data)
{
    if (!data)
        return std::nullopt;
    const std::string_view text =
        std::string_view(data->FData).substr(0, static_cast<size_t>(std::clamp<int64_t>(data->FPlainTextLength, 0, int64_t(data->FData.size()))));
    const size_t start = text.find("/Encoding");
    if (start == std::string_view::npos)
        return std::nullopt;
    std::vector<std::string_view> tokens;
    TType1FontCodeToNameMap encoding;
    for (size_t i = start + 9; i < text.size();) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        size_t end = i;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) &&
               (end == i || (text[end] != '/' && text[end] != '{' && text[end] != '}')))
            ++end;
        if (end == i)
            break;
        const std::string_view token = text.substr(i, end - i);
        i = end;
        if (tokens.empty() && token == "StandardEncoding")
            return encoding;
        if (tokens.empty() && token != "256")
            return std::nullopt;
        if (token == "def")
            return encoding;
        // The last four tokens are all an entry needs.
        if (tokens.size() == 4)
            tokens.erase(tokens.begin());
        tokens.push_back(token);
        // "dup CODE /NAME put"
        const size_t n = tokens.size();
        if (token == "put" && n >= 4 && tokens[n - 4] == "dup" && tokens[n - 2].size() > 1 && tokens[n - 2][0] == '/') {
            const std::string_view digits = tokens[n - 3];
            int code = digits.empty() || digits.size() > 3 ? -1 : 0;
            for (char digit : digits)
                code = code >= 0 && digit >= '0' && digit <= '9' ? code * 10 + (digit - '0') : -1;
            if (code >= 0 && code <= 255)
                encoding[static_cast<uint8_t>(code)] = std::string(tokens[n - 2].substr(1));
        }
    }
    return std::nullopt;
}

// A Type 3 font has no built-in encoding to fall back on: only a BaseEncoding it names gives
// its codes a meaning of their own.
bool HasOwnBaseEncoding(const TPDFSimpleFont& font)
{
    if (!dynamic_cast<const TPDFType3Font*>(&font))
        return true;
    const TPDFReaderDictionary* dictionary = font.GetDictionary();
    const TPDFReaderDictionary* encoding = dictionary ? dictionary->GetDictionary("Encoding") : nullptr;
    return encoding && encoding->GetObject("BaseEncoding");
}

// Tab, line feed and carriage return stay because they shape text. The result can be empty, which
// MapCode passes on as the text of a glyph that shows none.
std::u16string WithoutControlCharacters(const std::u16string& text)
{
    std::u16string kept;
    for (char16_t unit : text)
        if (!((unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r') || unit == 0x7F))
            kept += unit;
    return kept;
}

// Turns "nothing found" into no value, which GetText then replaces with U+FFFD.
std::optional<std::u16string> NonEmpty(std::u16string text)
{
    if (text.empty())
        return std::nullopt;
    return text;
}

// Either sign is enough: the encoding object or the font's name. A font without an encoding is
// fine, since a dynamic_cast of null gives null.
bool IsDingbatsFont(const TPDFSimpleFont& font)
{
    return dynamic_cast<const TPDFZapfDingbatsEncoding*>(font.GetSimpleEncoding()) ||
           font.GetBaseFontName().find("Dingbats") != std::string::npos;
}

// Packs the code's length, up to four of its bytes and the glyph into one number: code 41 hex with
// glyph 5 gives 0x01410005. The length keeps the one-byte code 41 apart from the two-byte code 00
// 41, which would otherwise share a key.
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

// The name is cut at underscores and the texts of its parts are joined: "f_i.liga" loses its
// suffix and gives "f" and "i". If one part is unknown, the whole name is, so that no half of a
// ligature passes for its text.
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

const std::u16string* TPDFFontTextMapper::GetText(const std::vector<uint8_t>& code, uint16_t glyph)
{
    const uint64_t key = CacheKey(code, glyph);
    auto found = FCache.find(key);
    if (found != FCache.end())
        return found->second ? &*found->second : nullptr;
    // A mapping that cannot be read leaves the code unknown.
    std::optional<std::u16string> text = PDFAbsorbError("font", [&] { return MapCode(code, glyph); }, std::nullopt);
    if (text)
        text = TPDFTextUnicode::ToNominalLetters(std::move(*text));
    // A simple font's code that neither its name nor the base encoding gives a meaning (TeX's
    // quotation marks at codes 16 and 17, say) is left out, as other readers leave it; any
    // other unknown code stands as U+FFFD, so that the glyph is still seen.
    else if (!dynamic_cast<TPDFSimpleFont*>(FFont))
        text = std::u16string(1, ReplacementCharacter);
    const std::optional<std::u16string>& stored = FCache.emplace(key, std::move(text)).first->second;
    return stored ? &*stored : nullptr;
}

// Two kinds of nothing leave this method. No value means that no source knew the code, and GetText
// shows U+FFFD; an empty string means that the character mapping gave only control characters, and
// it stays empty.
std::optional<std::u16string> TPDFFontTextMapper::MapCode(const std::vector<uint8_t>& code, uint16_t glyph)
{
    if (!FFont)
        return std::nullopt;
    if (TPDFCharacterMappingPtr mapping = FFont->GetCharacterMapping()) {
        // The lookup takes the raw bytes of the code, since in such a mapping the length of a code
        // matters as well as its value. A result that is a CID is not text, so the search goes on
        // to the font's other sources.
        TPDFCharacterMappingSearchResult found =
            mapping->Lookup(std::string_view(reinterpret_cast<const char*>(code.data()), code.size()));
        // Control characters are no text: a map that gives only them (U+0000 above all) says
        // the glyph has none, and they must not reach copied or printed text.
        if (found.Mapped && !found.IsCID && !found.Value.empty())
            return WithoutControlCharacters(found.Value);
    }
    if (dynamic_cast<TPDFSimpleFont*>(FFont)) {
        uint32_t value = 0;
        // The first byte is the highest, so the bytes 01 02 give 0x0102.
        for (size_t i = 0; i < code.size() && i < 4; ++i)
            value = (value << 8) | code[i];
        return NonEmpty(MapSimpleCode(value));
    }
    // A composite font is asked by the glyph argument, which it takes as the CID; the bytes of the
    // code no longer matter here.
    if (dynamic_cast<TPDFCompositeFont*>(FFont))
        return NonEmpty(MapCompositeCode(glyph));
    return std::nullopt;
}

std::u16string TPDFFontTextMapper::MapSimpleCode(uint32_t value)
{
    auto* font = static_cast<TPDFSimpleFont*>(FFont);
    const std::string name = GetSimpleGlyphName(value);
    std::u16string text = GlyphNameToText(name);
    if (!text.empty())
        return text;
    // The dingbat font names its glyphs by number, outside the glyph list.
    if (IsDingbatsFont(*font))
        if (text = DingbatText(name); !text.empty())
            return text;
    ReadProgram();
    if (auto glyph = FCodeGlyphs.find(value); glyph != FCodeGlyphs.end())
        if (text = MapProgramGlyph(glyph->second); !text.empty())
            return text;
    if ((name.empty() || name == ".notdef") && IsUnusedWinAnsiCode(value) &&
        dynamic_cast<const TPDFWinAnsiEncoding*>(font->GetSimpleEncoding()))
        return u"\u2022";
    const bool printable = value >= 0x21 && value <= 0x7E;
    const bool unnamed = name.empty() || name == ".notdef";
    // A code the encoding leaves undefined in a font that names no glyph for it: such fonts
    // (symbolic TrueType subsets above all) place their glyphs at the ASCII codes.
    if (unnamed && printable && !dynamic_cast<TPDFType3Font*>(font))
        return std::u16string(1, static_cast<char16_t>(value));
    // A name that means nothing ("g12", "glyph5", "C1", "a225" for code 225, as producers of
    // subsets and Type 3 fonts write them) leaves the code its meaning in the base encoding.
    if (!unnamed)
        return BaseEncodingText(HasOwnBaseEncoding(*font) ? font->GetSimpleEncoding() : nullptr, value);
    return {};
}

std::string TPDFFontTextMapper::GetSimpleGlyphName(uint32_t value)
{
    // The glyph that is drawn: the name Differences gives, else the one of the embedded
    // program's own encoding when the program is drawn by it, else the encoding's.
    auto* font = static_cast<TPDFSimpleFont*>(FFont);
    const TPDFSimpleFontEncoding* encoding = font->GetSimpleEncoding();
    if (encoding && encoding->HasDifferences())
        if (auto found = encoding->FDifferences.find(static_cast<int32_t>(value & 0xFF)); found != encoding->FDifferences.end())
            return found->second;
    // Only a font drawn by its program's own encoding looks at the program, and a Type 1
    // program's encoding is read from its clear text alone: interpreting the whole program
    // costs more than all the rest of a page's text.
    if (font->GetShouldUseEmbeddedFontEncoding()) {
        if (!FProgramEncoding) {
            auto* type1 = dynamic_cast<TPDFType1Font*>(font);
            FProgramEncoding = ReadClearTextEncoding(type1 && type1->FCompactFontFileData.empty() ? type1->FType1FontFileData.get()
                                                                                                   : nullptr);
        }
        if (*FProgramEncoding) {
            const TType1FontCodeToNameMap& program = **FProgramEncoding;
            auto found = program.find(static_cast<uint8_t>(value & 0xFF));
            return found != program.end() ? found->second : font->GetGlyphName(value);
        }
        if (font->GetUseGlyphIndexes() && font->FProgramGlyphMapping && font->FProgramGlyphMapping->FEncoding) {
            const TType1FontCodeToNameMap& program = *font->FProgramGlyphMapping->FEncoding;
            if (auto found = program.find(static_cast<uint8_t>(value & 0xFF)); found != program.end())
                return found->second;
        }
    }
    return font->GetGlyphName(value);
}

std::u16string TPDFFontTextMapper::MapCompositeCode(uint16_t cid)
{
    auto* font = static_cast<TPDFCompositeFont*>(FFont);
    uint16_t glyphIndex = cid;
    if (!font->FCIDToGIDMap.empty())
        glyphIndex = cid < font->FCIDToGIDMap.size() ? font->FCIDToGIDMap[cid] : 0;
    // Shown through Identity-H or Identity-V, an embedded TrueType program's CIDs are its
    // glyphs, whatever collection the descendant names: the program's own cmap tells them.
    const TPDFCustomEncoding* encoding = font->GetEncoding();
    const bool identity = dynamic_cast<const TPDFHorizontalIdentityEncoding*>(encoding) ||
                          dynamic_cast<const TPDFVerticalIdentityEncoding*>(encoding);
    if (identity && dynamic_cast<TPDFCIDType2Font*>(font))
        if (std::u16string text = MapProgramGlyph(glyphIndex); !text.empty())
            return text;
    if (TPDFCharacterMappingPtr collection = GetCollectionMap()) {
        const char code[2] = {static_cast<char>(cid >> 8), static_cast<char>(cid & 0xFF)};
        TPDFCharacterMappingSearchResult found = collection->Lookup(std::string_view(code, 2));
        if (found.Mapped && !found.IsCID && !found.Value.empty())
            return std::move(found.Value);
    }
    return MapProgramGlyph(glyphIndex);
}

TPDFCharacterMappingPtr TPDFFontTextMapper::GetCollectionMap()
{
    if (FCollectionMap)
        return *FCollectionMap;
    auto* font = static_cast<TPDFCompositeFont*>(FFont);
    TPDFCharacterMappingPtr map = font->GetCIDToUnicode();
    // A descendant that names no collection of its own (Identity, or none at all): the
    // predefined CMap of the encoding still says which collection its CIDs belong to.
    if (auto* predefined = dynamic_cast<const TPDFPredefinedCompositeFontEncoding*>(font->GetEncoding()); !map && predefined) {
        const std::string collection = TPDFPredefinedCMaps::GetCollection(predefined->FName);
        if (const size_t dash = collection.find('-'); dash != std::string::npos)
            map = TPDFPredefinedCMaps::GetCIDToUnicode(std::string_view(collection).substr(0, dash),
                                                       std::string_view(collection).substr(dash + 1));
    }
    FCollectionMap = map;
    return map;
}

// Glyph 0 is the missing glyph of a TrueType font, so it has no text whatever the tables say.
// ReadProgram returns at once after its first run, so calling it here costs nothing.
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
    // A damaged program adds nothing; the other sources still answer.
    PDFAbsorbError("font", [&] {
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
    });
}

} // namespace quillan
