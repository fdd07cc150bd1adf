/*
 * Finds the PDF files below the corpus folder, looks up their passwords and opens them through the
 * document's password callback. The password table is keyed by bare file name, so files of the
 * same name in different folders share one entry.
 */
#include "PDFCorpus.h"

#include "pdf/base/PDFFile.h"
#include "pdf/document/PDFDocument.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace quillan::test {

std::vector<std::filesystem::path> CorpusFiles()
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    const std::filesystem::path root(QUILLAN_CORPUS_DIR);
    // With the error_code overload a missing folder gives an empty list instead of an exception.
    if (!std::filesystem::is_directory(root, error))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (entry.is_regular_file() && extension == ".pdf")
            files.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadFile(const std::filesystem::path& path)
{
    return PDFReadWholeFile(path.string());
}

std::string CorpusPassword(const std::filesystem::path& path)
{
    // Read once, on the first call. Lines without a tab are skipped, and a later line for the same
    // name replaces the earlier one.
    static const std::map<std::string, std::string> passwords = [] {
        std::map<std::string, std::string> table;
        std::ifstream in(std::filesystem::path(QUILLAN_CORPUS_DIR) / "passwords.tsv");
        std::string line;
        while (std::getline(in, line)) {
            size_t tab = line.find('\t');
            if (tab != std::string::npos)
                table[line.substr(0, tab)] = line.substr(tab + 1);
        }
        return table;
    }();
    auto found = passwords.find(path.filename().string());
    return found == passwords.end() ? std::string() : found->second;
}

bool OpenCorpusDocument(const std::filesystem::path& path, TPDFDocument& document)
{
    std::string password = CorpusPassword(path);
    // The password is captured by copy because the callback stays in the caller's document after
    // this function returns.
    document.FOnGetPassword = [password](TPDFDocument&, std::string& answer) {
        answer = password;
        return !password.empty();
    };
    try {
        document.LoadFromFile(path.string());
    } catch (const std::exception&) {
        return false;
    }
    return document.GetIsLoaded();
}

} // namespace quillan::test
