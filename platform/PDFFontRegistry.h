#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace quillan {

class TFontFace;

// The faces that fonts are made from: faces registered privately for this process under a
// face name, and the installed families that fontconfig knows. One per process; every
// operation may be called from any thread.
class TCanvasFontRegistry {
public:
    static TCanvasFontRegistry& Instance();

    TCanvasFontRegistry(const TCanvasFontRegistry&) = delete;
    TCanvasFontRegistry& operator=(const TCanvasFontRegistry&) = delete;

    // Registers font data (TrueType, or OpenType with CFF outlines) under the face name, for
    // this process only; the registry keeps the bytes. False when the data is not a font with
    // scalable outlines. A name registered before is replaced; fonts already made from the
    // old face go on drawing with it.
    bool RegisterFontData(const std::string& faceName, std::vector<std::uint8_t> data);
    // The same for font data held as parts, the file being the parts one after another, which
    // owner keeps alive: the registry shares them instead of copying them, and they must not
    // change while owner lives.
    bool RegisterFontData(const std::string& faceName, std::shared_ptr<const void> owner,
                          std::vector<std::string_view> parts);
    // Registers a Type 1 font from its PFB file, with the kerning, average width, weight and
    // italic flag of its PFM file when that file can be read (a PFM that cannot is ignored).
    // False when the PFB is not a usable font. The PFB is read at once, so both files may be
    // deleted afterwards.
    bool RegisterFontFiles(const std::string& faceName, const std::string& fontFileName,
                           const std::string& metricsFileName);
    // False when nothing is registered under the name.
    bool Unregister(const std::string& faceName);

    // The installed family names, each once, in alphabetical order; a font known under
    // several family names contributes each of them. Read once per process.
    std::vector<std::string> GetInstalledFamilies();

    // The face for a font: the face registered under exactly that name, else fontconfig's
    // best installed match for the family, weight (100…900) and slant, which always exists
    // while any font is installed. Raises ECanvasException when no usable font is installed.
    std::shared_ptr<TFontFace> FindFace(const std::string& faceName, int weight, bool italic);

private:
    TCanvasFontRegistry() = default;

    bool Register(const std::string& faceName, std::shared_ptr<TFontFace> face);

    // Both run under FLock.
    std::shared_ptr<TFontFace> MatchInstalled(const std::string& family, int weight, bool italic);
    std::shared_ptr<TFontFace> OpenInstalled(const std::string& fileName, int index);

    std::mutex FLock;
    std::map<std::string, std::shared_ptr<TFontFace>> FRegistered;
    // fontconfig's answers per (family, weight, italic), and the faces per (file, index), so
    // that making a font asks neither fontconfig nor FreeType once warm.
    std::map<std::tuple<std::string, int, bool>, std::shared_ptr<TFontFace>> FMatches;
    std::map<std::pair<std::string, int>, std::shared_ptr<TFontFace>> FInstalledFaces;
    std::optional<std::vector<std::string>> FInstalledFamilies;
};

} // namespace quillan
