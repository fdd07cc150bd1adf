#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quillan::test {

// The PDF files of the shared corpus, sorted; empty when the corpus is absent.
std::vector<std::filesystem::path> CorpusFiles();
std::string ReadFile(const std::filesystem::path& path);

} // namespace quillan::test
