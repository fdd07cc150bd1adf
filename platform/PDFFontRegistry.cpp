#include "platform/PDFFontRegistry.h"

#include "platform/PDFCanvasException.h"
#include "platform/PDFFontEngine.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <fstream>
#include <set>

#if defined(__SANITIZE_ADDRESS__)
#define QUILLAN_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLAN_LEAK_CHECKS 1
#endif
#endif
#ifdef QUILLAN_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace quillan {

namespace {

// The largest PFB file read; Type 1 programs are far smaller.
constexpr std::uintmax_t MaxType1FileSize = std::uintmax_t(64) << 20;
// fontconfig answers kept; every distinct font name of the documents viewed adds a few.
constexpr std::size_t MaxMatches = 4096;

struct TPatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using TPatternPtr = std::unique_ptr<FcPattern, TPatternDeleter>;

struct TFontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using TFontSetPtr = std::unique_ptr<FcFontSet, TFontSetDeleter>;

struct TObjectSetDeleter {
    void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
using TObjectSetPtr = std::unique_ptr<FcObjectSet, TObjectSetDeleter>;

// Loads fontconfig's configuration once. The leak checker reports a few bytes of what the
// loader allocates, once per process and never ours to free, so it is told to overlook the
// loading alone.
void LoadFontconfig()
{
    static const bool loaded = [] {
#ifdef QUILLAN_LEAK_CHECKS
        __lsan::ScopedDisabler disabler;
#endif
        return FcInit() == FcTrue;
    }();
    if (!loaded)
        throw ECanvasException("The font configuration cannot be loaded.");
}

} // namespace

TCanvasFontRegistry& TCanvasFontRegistry::Instance()
{
    // Never destroyed: fonts and canvases on other threads may still use it while the
    // process ends.
    static auto* instance = new TCanvasFontRegistry;
    return *instance;
}

bool TCanvasFontRegistry::RegisterFontData(const std::string& faceName, std::vector<std::uint8_t> data)
{
    if (faceName.empty())
        return false;
    return Register(faceName, TFontFace::FromData(std::make_shared<const std::vector<std::uint8_t>>(std::move(data))));
}

bool TCanvasFontRegistry::RegisterFontData(const std::string& faceName, std::shared_ptr<const void> owner,
                                           std::vector<std::string_view> parts)
{
    if (faceName.empty())
        return false;
    return Register(faceName, TFontFace::FromParts(std::move(owner), std::move(parts)));
}

bool TCanvasFontRegistry::Register(const std::string& faceName, std::shared_ptr<TFontFace> face)
{
    if (!face)
        return false;
    std::lock_guard lock(FLock);
    // The replaced face is released after the lock, by the swap's other half going out of scope.
    FRegistered[faceName].swap(face);
    return true;
}

bool TCanvasFontRegistry::RegisterFontFiles(const std::string& faceName, const std::string& fontFileName,
                                            const std::string& metricsFileName)
{
    if (faceName.empty())
        return false;
    // The program is read into memory, so that no file stays open per registered font.
    std::error_code error;
    if (!std::filesystem::is_regular_file(fontFileName, error))
        return false;
    const std::uintmax_t size = std::filesystem::file_size(fontFileName, error);
    if (error || size == 0 || size > MaxType1FileSize)
        return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream file(fontFileName, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        return false;
    return Register(faceName, TFontFace::FromData(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)),
                                                  metricsFileName));
}

bool TCanvasFontRegistry::Unregister(const std::string& faceName)
{
    std::shared_ptr<TFontFace> face;
    std::lock_guard lock(FLock);
    auto it = FRegistered.find(faceName);
    if (it == FRegistered.end())
        return false;
    // Released after the lock; fonts made from it keep it alive until they go.
    face.swap(it->second);
    FRegistered.erase(it);
    return true;
}

std::vector<std::string> TCanvasFontRegistry::GetInstalledFamilies()
{
    std::lock_guard lock(FLock);
    if (!FInstalledFamilies) {
        LoadFontconfig();
        std::set<std::string> families;
        // Only fonts with outlines: those are the ones a font can be made from.
        TPatternPtr pattern(FcPatternCreate());
        TObjectSetPtr objects(FcObjectSetBuild(FC_FAMILY, nullptr));
        if (pattern && objects && FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue)) {
            TFontSetPtr fonts(FcFontList(nullptr, pattern.get(), objects.get()));
            for (int i = 0; fonts && i < fonts->nfont; ++i) {
                FcChar8* family = nullptr;
                for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
                    families.insert(reinterpret_cast<const char*>(family));
            }
        }
        FInstalledFamilies.emplace(families.begin(), families.end());
    }
    return *FInstalledFamilies;
}

std::shared_ptr<TFontFace> TCanvasFontRegistry::FindFace(const std::string& faceName, int weight, bool italic)
{
    std::lock_guard lock(FLock);
    if (auto it = FRegistered.find(faceName); it != FRegistered.end())
        return it->second;
    return MatchInstalled(faceName, weight, italic);
}

std::shared_ptr<TFontFace> TCanvasFontRegistry::MatchInstalled(const std::string& family, int weight, bool italic)
{
    auto key = std::make_tuple(family, weight, italic);
    if (auto it = FMatches.find(key); it != FMatches.end())
        return it->second;

    LoadFontconfig();
    TPatternPtr pattern(FcPatternCreate());
    if (!pattern)
        throw ECanvasException("Out of memory.");
    // Families match without regard to case or spaces, and fontconfig's aliases apply.
    if (!family.empty())
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    const auto open = [this](FcPattern* font) -> std::shared_ptr<TFontFace> {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file)
            return nullptr;
        if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
        return OpenInstalled(reinterpret_cast<const char*>(file), index);
    };
    FcResult result = FcResultNoMatch;
    std::shared_ptr<TFontFace> face;
    if (TPatternPtr match{FcFontMatch(nullptr, pattern.get(), &result)})
        face = open(match.get());
    if (!face) {
        // The best match cannot be opened: the next best that can.
        TFontSetPtr fonts(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
        for (int i = 0; fonts && !face && i < fonts->nfont; ++i)
            face = open(fonts->fonts[i]);
    }
    if (!face)
        throw ECanvasException("No usable font is installed.");
    if (FMatches.size() >= MaxMatches)
        FMatches.clear();
    FMatches.emplace(std::move(key), face);
    return face;
}

std::shared_ptr<TFontFace> TCanvasFontRegistry::OpenInstalled(const std::string& fileName, int index)
{
    auto key = std::make_pair(fileName, index);
    if (auto it = FInstalledFaces.find(key); it != FInstalledFaces.end())
        return it->second;
    auto face = TFontFace::FromFile(fileName, index);
    if (face)
        FInstalledFaces.emplace(std::move(key), face);
    return face;
}

} // namespace quillan
