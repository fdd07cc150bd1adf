#include "PDFFontFamilyInfos.h"

#include "PDFFont.h"
#include "PDFFontDescriptor.h"
#include "platform/PDFFontRegistry.h"

#include <algorithm>
#include <cctype>

namespace quillan {

namespace {

std::string ToLower(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return result;
}

// Removes every occurrence of the pattern from text (text and pattern lower case); true when
// there was one.
bool RemoveAll(std::string& text, std::string_view pattern)
{
    bool found = false;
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
    static const std::vector<std::string_view> patterns{"semibold", "semilight", "demi", "light", "black",
                                                        "bold",     "italic",    "oblique", "md", "sb",
                                                        "bd",       "it",        "scn",  "mt"};
    return patterns;
}

const std::vector<std::string_view>& TFontFamilyInfos::GetAdditionalStylePattern()
{
    static const std::vector<std::string_view> patterns{"semibold", "semilight", "demibold", "demi", "light", "black",
                                                        "md",       "bd",        "italic",   "sb",   "scn"};
    return patterns;
}

std::string TFontFamilyInfos::Normalize(std::string_view name)
{
    std::string result;
    result.reserve(name.size());
    for (char c : name)
        if (c != ' ' && c != '-' && c != ',')
            result += char(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

void TFontFamilyInfos::SplitStyle(std::string_view name, std::string& family, std::string& style)
{
    std::string rest = ToLower(name);
    style.clear();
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
        if (key.empty())
            continue;
        auto [entry, added] = FInfos.try_emplace(key);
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
    for (const auto& [source, system] : wellKnown) {
        std::string key, style;
        SplitStyle(source, key, style);
        FInfos.try_emplace(key, TFontFamilyInfo{std::string(system), {}});
    }
    FInfos["symbol"] = TFontFamilyInfo{FSegoeUIPresent ? "Segoe UI" : "Arial Unicode MS", {}};
    FInfos.try_emplace("zapfdingbats", TFontFamilyInfo{"Arial Unicode MS", {}});
}

const TFontFamilyInfos& TFontFamilyInfos::GetInstance()
{
    static const TFontFamilyInfos instance(TCanvasFontRegistry::Instance().GetInstalledFamilies());
    return instance;
}

const TFontFamilyInfos::TFontFamilyInfo* TFontFamilyInfos::Find(std::string_view key) const
{
    auto found = FInfos.find(key);
    return found == FInfos.end() ? nullptr : &found->second;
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
    result.Weight = descriptor && descriptor->FFontWeight > 0 ? descriptor->FFontWeight : 400;
    result.Name = source;
    bool exactStyle = false;
    if (const TFontFamilyInfos::TFontFamilyInfo* info = infos.Find(family)) {
        if (!shouldSubstitute || shouldSubstitute(family)) {
            std::string remaining = style;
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
        result.WidthFactor = static_cast<float>(font.GetWidthToHeightFactor());
    }
    const bool boldStyle = Contains(style, "demibold") || Contains(style, "demi") || Contains(style, "black") ||
                           Contains(style, "bold") || Contains(style, "bd");
    if (!exactStyle && boldStyle)
        result.Weight = 700;
    else if (!style.empty() && font.GetForceBold())
        result.Weight = 700;
    result.IsItalic =
        !exactStyle && (Contains(style, "italic") || Contains(style, "oblique") || Contains(style, "it"));
    return result;
}

} // namespace quillan
