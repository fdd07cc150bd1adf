#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quillan {
class TPDFDocument;
}

namespace quillan::test {

// The PDF files of the shared corpus, sorted; empty when the corpus is absent.
std::vector<std::filesystem::path> CorpusFiles();
std::string ReadFile(const std::filesystem::path& path);
// The password of a corpus file from the corpus's passwords.tsv, empty when it needs none.
std::string CorpusPassword(const std::filesystem::path& path);

// Opens a corpus file through the document as the viewer does, answering its password from
// passwords.tsv; false when it does not open (the error is swallowed: callers only walk what
// opens).
bool OpenCorpusDocument(const std::filesystem::path& path, TPDFDocument& document);

} // namespace quillan::test
