/*
 * Chooses the installed family, weight, slant and width that stand in for a PDF font. SplitStyle
 * reduces a name to a family key and a run of style words; the constructor files the installed
 * families and a set of well-known aliases under such keys, and lookups have to build their keys
 * the same way to hit. PDFGetSubstituteFontParameters ties it together: composite fonts first try
 * a CJK family for their character collection, and the rest go through the table. The shared table
 * is built on first use and is constant afterwards.
 */
#include "PDFFontFamilyInfos.h"

#include "PDFFont.h"
#include "PDFFontDescriptor.h"
#include "pdf/fontfiles/PDFEncodingTables.h"
#include "platform/PDFFontRegistry.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace quillan {

namespace {

std::string ToLower(std::string_view text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative char values,
    // which bytes above 127 can be. Each byte maps to one byte, so positions in the result match
    // those in the input; RemoveStyles relies on that.
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return result;
}

// Removes every occurrence of the pattern from text (text and pattern lower case); true when
// there was one.
bool RemoveAll(std::string& text, std::string_view pattern)
{
    bool found = false;
    // The search resumes at the cut, where the following text has moved up. The pattern must not
    // be empty: it would be found forever without shortening the text.
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at)) {
        text.erase(at, pattern.size());
        found = true;
    }
    return found;
}

bool Contains(std::string_view text, std::string_view pattern)
{
    return text.find(pattern) != std::string_view::npos;
}

} // namespace

const std::vector<std::string_view>& TFontFamilyInfos::GetStylePattern()
{
    // Order matters, because each pattern is cut out before the next is tried: "semibold" must
    // precede "bold", and "italic" must precede "it", which would otherwise leave "alic" in the
    // family name.
    static const std::vector<std::string_view> patterns{"semibold", "semilight", "demi", "light", "black",
                                                        "bold",     "italic",    "oblique", "md", "sb",
                                                        "bd",       "it",        "scn",  "mt"};
    return patterns;
}

const std::vector<std::string_view>& TFontFamilyInfos::GetAdditionalStylePattern()
{
    // Styles that may be installed as a family of their own. Plain "bold" is absent, so it is
    // expressed by weight 700 instead. Longer words again precede the shorter ones they contain,
    // as "demibold" does "demi".
    static const std::vector<std::string_view> patterns{"semibold", "semilight", "demibold", "demi", "light", "black",
                                                        "md",       "bd",        "italic",   "sb",   "scn"};
    return patterns;
}

std::string TFontFamilyInfos::Normalize(std::string_view name)
{
    std::string result;
    result.reserve(name.size());
    // Underscores stay, unlike spaces, hyphens and commas: "Times New Roman" and "TimesNew-Roman"
    // both give "timesnewroman", but "Times_New" gives "times_new".
    for (char c : name)
        if (c != ' ' && c != '-' && c != ',')
            result += char(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

void TFontFamilyInfos::SplitStyle(std::string_view name, std::string& family, std::string& style)
{
    std::string rest = ToLower(name);
    style.clear();
    // Style words are collected in pattern order, not in the order of the name.
    // "Arial-BoldItalicMT" loses "bold", "italic" and "mt" in turn, which leaves "arial-", so the
    // family is "arial" and the style "bolditalicmt". Patterns are cut inside words too: "United
    // Sans" becomes "unedsans", so a key has to come from this method and not from lower-casing
    // alone.
    for (std::string_view pattern : GetStylePattern())
        if (RemoveAll(rest, pattern))
            style += pattern;
    family = Normalize(rest);
    style = Normalize(style);
}

std::string TFontFamilyInfos::RemoveStyles(std::string_view name)
{
    std::string result(name);
    for (std::string_view pattern : GetStylePattern()) {
        // Patterns are found in the lower-case copy and cut from both strings at the same
        // position, so the result keeps its capitals: "Frutiger-BoldItalic" becomes "Frutiger-"
        // and then, after trimming, "Frutiger". A name made only of style words ends up empty.
        std::string lower = ToLower(result);
        for (size_t at = lower.find(pattern); at != std::string::npos; at = lower.find(pattern, at)) {
            result.erase(at, pattern.size());
            lower.erase(at, pattern.size());
        }
    }
    // What separated the family from its style words is no part of the family's name.
    auto separator = [](char c) { return c == ' ' || c == '-' || c == ',' || c == '_'; };
    while (!result.empty() && separator(result.back()))
        result.pop_back();
    while (!result.empty() && separator(result.front()))
        result.erase(result.begin());
    return result;
}

TFontFamilyInfos::TFontFamilyInfos(const std::vector<std::string>& installedFamilies)
{
    for (const std::string& family : installedFamilies) {
        std::string key, style;
        SplitStyle(family, key, style);
        // A name that consists of nothing but style words, such as "Light", has no family to be
        // filed under.
        if (key.empty())
            continue;
        auto [entry, added] = FInfos.try_emplace(key);
        // The base name is the key itself, for example "segoeui", not the spelling the system
        // reported. Reported spellings are kept only for styled families: "Segoe UI Semibold" is
        // filed under "segoeui" with the style "semibold". The first family with a given style
        // wins.
        if (added)
            entry->second.FSystemFontName = key;
        if (!style.empty())
            entry->second.FAdditionalStyles.try_emplace(style, family);
        FSegoeUIPresent = FSegoeUIPresent || Contains(family, "Segoe UI");
    }
    static const std::pair<std::string_view, std::string_view> wellKnown[] = {
        {"Courier", "Courier New"},        {"CourierNew", "Courier New"},          {"CourierNewPS", "Courier New"},
        {"CourierNewPSMT", "Courier New"}, {"Times-Roman", "Times New Roman"},     {"Times", "Times New Roman"},
        {"TimesNewRomanPS", "Times New Roman"}, {"TimesNewRomanPSMT", "Times New Roman"}, {"ArialMT", "Arial"},
        {"TallPaul", "Gabriola"},          {"CenturyGothic", "Century Gothic"},    {"GothicText", "MS Gothic"},
        {"Flama", "Tahoma"},               {"FlamaBook", "Tahoma"},                {"Helvetica", "Arial"},
    };
    // The three standard families are drawn with their PostScript clones when those are
    // installed: the Windows families that stand in for them elsewhere share only their widths,
    // not their shapes. Names that ask for the Windows families themselves keep them.
    static const std::pair<std::string_view, std::string_view> standardClones[] = {
        {"Courier", "Nimbus Mono PS"}, {"Times-Roman", "Nimbus Roman"}, {"Times", "Nimbus Roman"},
        {"Helvetica", "Nimbus Sans"},
    };
    // The source name is compared exactly, so "Courier" may get a clone while "CourierNew" does
    // not. Normalize is enough to build the key here, since the clone names contain no style
    // pattern.
    const auto installedClone = [&](std::string_view source) -> std::string_view {
        for (const auto& [name, clone] : standardClones)
            if (name == source && FInfos.count(Normalize(clone)) != 0)
                return clone;
        return {};
    };
    for (const auto& [source, system] : wellKnown) {
        std::string key, style;
        SplitStyle(source, key, style);
        const std::string_view clone = installedClone(source);
        // An installed family keeps its own entry, because try_emplace does not overwrite. Aliases
        // that reduce to the same key, such as "CourierNewPS" and "CourierNewPSMT", also count
        // once.
        FInfos.try_emplace(key, TFontFamilyInfo{std::string(clone.empty() ? system : clone), {}});
    }
    // Symbol and ZapfDingbats are drawn with their URW clones when those are installed: they
    // hold the same glyphs under the same built-in encodings, which no Unicode family does.
    const auto installed = [&](std::string_view family) { return FInfos.count(Normalize(family)) != 0; };
    // Assignment replaces even an installed family called Symbol, whether the clone is there or
    // not.
    if (installed(SymbolClone))
        FInfos["symbol"] = TFontFamilyInfo{std::string(SymbolClone), {}};
    else
        FInfos["symbol"] = TFontFamilyInfo{FSegoeUIPresent ? "Segoe UI" : "Arial Unicode MS", {}};
    // The clone replaces an existing entry, but without it an installed ZapfDingbats family keeps
    // its own and the fallback only fills a gap.
    if (installed(ZapfDingbatsClone))
        FInfos["zapfdingbats"] = TFontFamilyInfo{std::string(ZapfDingbatsClone), {}};
    else
        FInfos.try_emplace("zapfdingbats", TFontFamilyInfo{"Arial Unicode MS", {}});
}

const TPDFGlyphNameTable* TFontFamilyInfos::GetCloneEncoding(std::string_view faceName)
{
    // The face name must match exactly, including case; null means that the face is not one of the
    // two clones.
    if (faceName == SymbolClone)
        return &PDFSymbolEncodingTable;
    if (faceName == ZapfDingbatsClone)
        return &PDFZapfDingbatsEncodingTable;
    return nullptr;
}

const TFontFamilyInfos& TFontFamilyInfos::GetInstance()
{
    // Initialisation of a local static is thread-safe. The installed families are read this one
    // time, so a family added later is not seen.
    static const TFontFamilyInfos instance(TCanvasFontRegistry::Instance().GetInstalledFamilies());
    return instance;
}

const TFontFamilyInfos::TFontFamilyInfo* TFontFamilyInfos::Find(std::string_view key) const
{
    auto found = FInfos.find(key);
    return found == FInfos.end() ? nullptr : &found->second;
}

namespace {

struct TCJKFamilies {
    std::string_view Ordering;
    std::vector<std::string_view> Sans;
    std::vector<std::string_view> Serif;
};

// Installed families known to cover each collection, best first: Noto CJK (Debian's
// fonts-noto-cjk), then the other common free families.
const std::vector<TCJKFamilies>& CJKFamilies()
{
    static const std::vector<TCJKFamilies> families{
        {"Japan1",
         {"Noto Sans CJK JP", "Source Han Sans JP", "IPAexGothic", "IPAGothic", "TakaoGothic", "VL Gothic"},
         {"Noto Serif CJK JP", "Source Han Serif JP", "IPAexMincho", "IPAMincho", "TakaoMincho"}},
        {"GB1",
         {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Zen Hei", "WenQuanYi Micro Hei", "Droid Sans Fallback"},
         {"Noto Serif CJK SC", "Source Han Serif SC", "AR PL UMing CN", "AR PL SungtiL GB"}},
        {"CNS1",
         {"Noto Sans CJK TC", "Source Han Sans TC", "WenQuanYi Zen Hei", "WenQuanYi Micro Hei"},
         {"Noto Serif CJK TC", "Source Han Serif TC", "AR PL UMing TW", "AR PL Mingti2L Big5"}},
        {"Korea1",
         {"Noto Sans CJK KR", "Source Han Sans KR", "NanumGothic", "UnDotum"},
         {"Noto Serif CJK KR", "Source Han Serif KR", "NanumMyeongjo", "UnBatang"}},
    };
    return families;
}

bool IsInstalled(std::string_view family, const TFontFamilyInfos& infos)
{
    // Find also hits the aliases added by the constructor, whose target need not be installed.
    // None of the CJK families shares a key with an alias, so for them a hit means an installed
    // family.
    std::string key, style;
    TFontFamilyInfos::SplitStyle(family, key, style);
    return infos.Find(key) != nullptr;
}

} // namespace

std::string PDFGetCJKSubstituteFamily(std::string_view ordering, bool serif, const TFontFamilyInfos& infos)
{
    // Adobe-KR is the newer Korean collection; its characters are the same language's.
    if (ordering == "KR")
        ordering = "Korea1";
    for (const TCJKFamilies& entry : CJKFamilies()) {
        if (entry.Ordering != ordering)
            continue;
        // The other style is a fallback, since a glyph of the wrong style is better than a missing
        // one. For a serif GB1 font with only "WenQuanYi Zen Hei" installed, the whole serif list
        // fails and the sans list then supplies that family. An unknown ordering, or a collection
        // with no installed family, gives an empty string.
        const std::array<const std::vector<std::string_view>*, 2> order =
            serif ? std::array{&entry.Serif, &entry.Sans} : std::array{&entry.Sans, &entry.Serif};
        for (const auto* list : order)
            for (std::string_view family : *list)
                if (IsInstalled(family, infos))
                    return std::string(family);
    }
    return {};
}

bool PDFIsSerifCJKFont(const TPDFCustomFont& font)
{
    const std::string name = ToLower(font.GetFontName());
    // Sans hints are tested before serif ones because "sansserif" contains "serif" and would
    // otherwise count as a serif font.
    for (std::string_view hint : {"gothic", "goth", "kaku", "hei", "gulim", "dotum", "sans", "maru"})
        if (Contains(name, hint))
            return false;
    for (std::string_view hint : {"mincho", "ming", "song", "sung", "batang", "myeongjo", "kai", "serif", "fangsong",
                                  "kozmin", "heiseimin", "hiramin", "ryumin", "stsong", "simsun"})
        if (Contains(name, hint))
            return true;
    const TPDFFontDescriptor* descriptor = font.GetFontDescriptor();
    // The descriptor's flag decides only when the name gives no hint; without a descriptor the
    // font counts as sans.
    return descriptor && (descriptor->FFlags & PDFFontFlagSerif) != 0;
}

TPDFFontRegistratorParameters
PDFGetSubstituteFontParameters(TPDFCustomFont& font, const TFontFamilyInfos& infos,
                               const std::function<bool(std::string_view)>& shouldSubstitute)
{
    TPDFFontRegistratorParameters result;
    const std::string& source = font.GetFontName();
    std::string family, style;
    TFontFamilyInfos::SplitStyle(source, family, style);
    const TPDFFontDescriptor* descriptor = font.GetFontDescriptor();
    // A descriptor weight of 0 means that none was read, so it falls back to regular, 400.
    result.Weight = descriptor && descriptor->FFontWeight > 0 ? descriptor->FFontWeight : 400;
    result.Name = source;
    // CJK text is drawn by Unicode through a family of its language, whatever the font is
    // called: a Latin family has none of its characters.
    if (const auto* composite = dynamic_cast<const TPDFCompositeFont*>(&font)) {
        // An empty answer, for a non-CJK collection or when no suitable family is installed, lets
        // the composite font go on to the ordinary lookup. A hit returns early, leaving slant and
        // width factor at their initial values.
        std::string cjk = PDFGetCJKSubstituteFamily(composite->FOrdering, PDFIsSerifCJKFont(font), infos);
        if (!cjk.empty()) {
            result.Name = std::move(cjk);
            if (Contains(style, "bold") || Contains(style, "black") || Contains(style, "demi") || font.GetForceBold())
                result.Weight = 700;
            return result;
        }
    }
    bool exactStyle = false;
    if (const TFontFamilyInfos::TFontFamilyInfo* info = infos.Find(family)) {
        // An empty callback means yes. It receives the normalized key, such as "arial", not the
        // font's own name.
        if (!shouldSubstitute || shouldSubstitute(family)) {
            std::string remaining = style;
            // Looks for a family that already carries the style. "SegoeUI-Semibold" splits into
            // "segoeui" and "semibold"; if "Segoe UI Semibold" is installed, that becomes the name
            // and exactStyle is set. If not, the name is the base family and the "bold" inside
            // "semibold" raises the weight to 700 below.
            for (std::string_view pattern : TFontFamilyInfos::GetAdditionalStylePattern()) {
                if (!RemoveAll(remaining, pattern))
                    continue;
                if (auto hit = info->FAdditionalStyles.find(pattern); hit != info->FAdditionalStyles.end()) {
                    result.Name = hit->second;
                    exactStyle = true;
                    break;
                }
            }
            if (!exactStyle)
                result.Name = info->FSystemFontName;
        } else {
            result.Name = TFontFamilyInfos::RemoveStyles(source);
        }
    } else {
        result.Name = TFontFamilyInfos::RemoveStyles(source);
        // Only a family missing from the table gets a width factor; one that the callback declined
        // does not.
        result.WidthFactor = static_cast<float>(font.GetWidthToHeightFactor());
    }
    const bool boldStyle = Contains(style, "demibold") || Contains(style, "demi") || Contains(style, "black") ||
                           Contains(style, "bold") || Contains(style, "bd");
    // A family chosen for its exact style is not made bolder by the style word as well, though the
    // font's force-bold flag still applies to it. Otherwise a bold style word overrides the
    // descriptor's weight, so "Arial-BoldMT" gets 700 even if the descriptor says 400.
    if (!exactStyle && boldStyle)
        result.Weight = 700;
    else if (font.GetForceBold()) // a bold font says so by its flag even without a style word
        result.Weight = 700;
    result.IsItalic =
        !exactStyle && (Contains(style, "italic") || Contains(style, "oblique") || Contains(style, "it"));
    return result;
}

} // namespace quillan
