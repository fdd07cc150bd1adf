/*
 * Finds a CMap by name in a folder of CMap files or its collection subfolders, parses it and keeps
 * the result, found or not, in one process-wide cache. Get tries the built-in identity maps, then
 * the cache, then the disk; the parser calls back into Get for a map that a file builds on, so one
 * recursive lock is held through the whole load. SetFolder drops the cache and the list of
 * subfolders, as both depend on the folder.
 */
#include "PDFPredefinedCMaps.h"

#include "PDFCMapStreamParser.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace quillan {

namespace fs = std::filesystem;

namespace {

// Folder, cache and listing belong together; they are read and changed only while Lock is held.
struct TPredefinedState {
    // Re-entrant: loading a CMap loads the CMap it uses under the same lock.
    std::recursive_mutex Lock;
    fs::path Folder{std::string(TPDFPredefinedCMaps::DefaultFolder)};
    // Loaded maps by file name, failures (none) included, so a missing file is looked for
    // once.
    std::map<std::string, TPDFCharacterMappingPtr, std::less<>> Cache;
    // The collection folders (Adobe-Japan1, …), listed on first use.
    std::vector<fs::path> Collections;
    // Tells a folder without subfolders from one that has not been listed yet.
    bool Listed = false;
};

TPredefinedState& State()
{
    // Built on the first call; the language lets only one thread do it while others wait.
    static TPredefinedState state;
    return state;
}

TPDFCharacterMappingPtr MakeIdentity(bool vertical)
{
    auto mapping = std::make_shared<TPDFCharacterMapping>();
    TPDFCodeSpaceRange range;
    range.Length = 2;
    range.Low = {0x00, 0x00, 0, 0};
    range.High = {0xFF, 0xFF, 0, 0};
    mapping->AddCodeSpaceRange(range);
    // Maps each two-byte code to the CID of the same number: code 0x1234 gives CID 0x1234.
    mapping->AddCIDRange(2, 0, 0xFFFF, 0);
    mapping->SetName(vertical ? "Identity-V" : "Identity-H");
    mapping->SetVertical(vertical);
    return mapping;
}

// The file's text, or empty when it is missing, not a regular file or too large.
std::string ReadSmallFile(const fs::path& path)
{
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return {};
    // The size is tested before the file is opened, so one above the limit is not read into
    // memory.
    const uintmax_t size = fs::file_size(path, error);
    if (error || size > TPDFPredefinedCMaps::MaxFileSize)
        return {};
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened also gives an empty string, so callers treat it like a missing
    // one.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void ListCollections(TPredefinedState& state)
{
    if (state.Listed)
        return;
    // Set before the walk, so a folder that cannot be read is not tried again until SetFolder
    // resets this.
    state.Listed = true;
    std::error_code error;
    // The error-code forms do not raise on a filesystem failure; such a step ends the loop and
    // keeps what was found so far.
    for (fs::directory_iterator it(state.Folder, error), end; !error && it != end; it.increment(error)) {
        // A separate error code, so one entry that cannot be examined is passed over without
        // ending the loop.
        std::error_code kindError;
        if (it->is_directory(kindError))
            state.Collections.push_back(it->path());
    }
    // The system lists folders in no fixed order; sorting makes the same one win each time when
    // two hold a CMap of the same name.
    std::sort(state.Collections.begin(), state.Collections.end());
}

// Reads and parses a file under the lock; usecmap names found in it resolve here again.
TPDFCharacterMappingPtr LoadFile(TPredefinedState& state, const std::string& key, const fs::path& path, int depth)
{
    // Get has looked in the cache already, but GetCIDToUnicode comes here directly.
    if (auto found = state.Cache.find(key); found != state.Cache.end())
        return found->second;
    const std::string text = ReadSmallFile(path);
    // Stays null for an empty text, and that null is cached below like a real map.
    TPDFCharacterMappingPtr mapping;
    if (!text.empty())
        mapping = TPDFCMapStreamParser::Parse(
            text, [](std::string_view name, int nextDepth) { return TPDFPredefinedCMaps::Get(name, nextDepth); },
            depth);
    // A map cut short by the usecmap depth limit is not kept, so a deeper first request
    // cannot spoil later ones.
    if (depth < TPDFCMapStreamParser::MaxUseCMapDepth)
        state.Cache.emplace(key, mapping);
    return mapping;
}

} // namespace

bool TPDFPredefinedCMaps::IsValidName(std::string_view name)
{
    // The dot is an allowed character, so these two path names need a test of their own.
    if (name.empty() || name.size() > 127 || name == "." || name == "..")
        return false;
    for (char c : name) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                             c == '_' || c == '.' || c == '+';
        if (!allowed)
            return false;
    }
    return true;
}

TPDFCharacterMappingPtr TPDFPredefinedCMaps::Get(std::string_view name, int depth)
{
    // Answered before the lock and the cache, so SetFolder has no influence on these two.
    if (name == "Identity-H" || name == "Identity-V") {
        static const TPDFCharacterMappingPtr horizontal = MakeIdentity(false);
        static const TPDFCharacterMappingPtr vertical = MakeIdentity(true);
        return name == "Identity-H" ? horizontal : vertical;
    }
    // The depth test bounds chains of maps that use one another.
    if (!IsValidName(name) || depth > TPDFCMapStreamParser::MaxUseCMapDepth)
        return nullptr;
    TPredefinedState& state = State();
    std::lock_guard lock(state.Lock);
    const std::string key(name);
    if (auto found = state.Cache.find(key); found != state.Cache.end())
        return found->second;
    // A few CMaps (Identity-UTF16-H) belong to no collection and sit in the folder itself.
    std::error_code error;
    if (fs::is_regular_file(state.Folder / key, error))
        return LoadFile(state, key, state.Folder / key, depth);
    ListCollections(state);
    for (const fs::path& collection : state.Collections) {
        const fs::path path = collection / key;
        // The first folder in sorted order that has the file decides, even when the file then
        // yields no map.
        if (fs::is_regular_file(path, error))
            return LoadFile(state, key, path, depth);
    }
    // Remembers that the name was found nowhere. A file installed later is therefore not seen for
    // this name until SetFolder clears the cache.
    state.Cache.emplace(key, nullptr);
    return nullptr;
}

// Looks at the collection folders only and parses nothing; a CMap lying directly in the main
// folder gives an empty answer.
std::string TPDFPredefinedCMaps::GetCollection(std::string_view name)
{
    if (!IsValidName(name))
        return {};
    TPredefinedState& state = State();
    std::lock_guard lock(state.Lock);
    ListCollections(state);
    std::error_code error;
    for (const fs::path& collection : state.Collections)
        if (fs::is_regular_file(collection / std::string(name), error))
            return collection.filename().string();
    return {};
}

TPDFCharacterMappingPtr TPDFPredefinedCMaps::GetCIDToUnicode(std::string_view registry, std::string_view ordering)
{
    // Adobe and Japan1 lead to the file Adobe-Japan1/Adobe-Japan1-UCS2.
    const std::string collection = std::string(registry) + "-" + std::string(ordering);
    const std::string name = collection + "-UCS2";
    // The parts become a path, so they are held to the same rule as names. The joined name is
    // tested too, since it can pass 127 characters when its parts do not.
    if (!IsValidName(registry) || !IsValidName(ordering) || !IsValidName(name))
        return nullptr;
    TPredefinedState& state = State();
    std::lock_guard lock(state.Lock);
    // The file name is the cache key here as in Get, so both share one entry for the same map.
    return LoadFile(state, name, state.Folder / collection / name, 0);
}

void TPDFPredefinedCMaps::SetFolder(const fs::path& folder)
{
    TPredefinedState& state = State();
    std::lock_guard lock(state.Lock);
    state.Folder = folder;
    // Maps already handed out live on through their shared pointers; only the cache lets go of
    // them.
    state.Cache.clear();
    state.Collections.clear();
    state.Listed = false;
}

fs::path TPDFPredefinedCMaps::GetFolder()
{
    TPredefinedState& state = State();
    std::lock_guard lock(state.Lock);
    return state.Folder;
}

} // namespace quillan
