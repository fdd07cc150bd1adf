#pragma once

#include "PDFCharacterMapping.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace quillan {

// The CMaps PDF files name instead of embedding (90ms-RKSJ-H, UniGB-UCS2-H, KSCms-UHC-H, …)
// and the CID-to-Unicode maps of the Adobe character collections (Adobe-Japan1-UCS2, …),
// read at run time from the CMap files of the system's poppler-data package
// (<folder>/<Registry>-<Ordering>/<name>). Identity-H and Identity-V are built in.
// A CMap that is missing or unreadable is none: the font then has no such mapping.
// Loaded maps are shared and kept for the life of the process (thread-safe).
class TPDFPredefinedCMaps {
public:
    static constexpr std::string_view DefaultFolder = "/usr/share/poppler/cMap";
    // CMap files larger than this are not read.
    static constexpr uintmax_t MaxFileSize = uintmax_t{16} << 20;

    // The CMap of that name, or none.
    static TPDFCharacterMappingPtr Get(std::string_view name, int depth = 0);
    // The CID-to-Unicode map of a character collection (two-byte CIDs to text), or none.
    static TPDFCharacterMappingPtr GetCIDToUnicode(std::string_view registry, std::string_view ordering);

    // The character collection ("Adobe-Japan1", ...) whose folder holds the CMap of that
    // name; empty when no installed CMap has the name.
    static std::string GetCollection(std::string_view name);

    // Where the files are looked for; changing it forgets what was loaded.
    static void SetFolder(const std::filesystem::path& folder);
    static std::filesystem::path GetFolder();

    // Names come from documents: only plain file names of letters, digits and "-_.+" are
    // looked up, so no name can reach outside the folder.
    static bool IsValidName(std::string_view name);
};

} // namespace quillan
