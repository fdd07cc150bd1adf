#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quillan::test {

// The PDF files of the shared corpus, sorted; empty when the corpus is absent.
std::vector<std::filesystem::path> CorpusFiles();
std::string ReadFile(const std::filesystem::path& path);
// The password of a corpus file from the corpus's passwords.tsv, empty when it needs none.
std::string CorpusPassword(const std::filesystem::path& path);

} // namespace quillan::test
