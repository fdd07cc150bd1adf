#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace quillan::test {

// A private folder (mode 0700) under the temporary folder, removed with everything in it
// when the object goes; its path is empty when it could not be made.
class TScratchFolder {
public:
    explicit TScratchFolder(const std::string& prefix = "quillan-test")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()))
            FPath = pattern;
    }
    ~TScratchFolder()
    {
        std::error_code ignored;
        if (!FPath.empty())
            std::filesystem::remove_all(FPath, ignored);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return FPath; }

private:
    std::filesystem::path FPath;
};

} // namespace quillan::test
