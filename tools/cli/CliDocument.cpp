/*
 * Gives the subcommands their shared steps: opening the document, checking a page or the
 * extraction permission, reading a page list and writing the result. Most of these print their own
 * message to standard error and return an exit code or false, so the caller only has to stop.
 * ParseCliPageRange raises ECliUsageError instead, as the argument parser does.
 */
#include "CliDocument.h"

#include "pdf/common/PDFExceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <system_error>

namespace quillan::cli {

const char* CliVersionText(TPDFVersion version)
{
    static const char* const Names[] = {"1.0", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7"};
    // The enumeration's value is the index, so the names must stay in its order.
    return Names[version];
}

TCliOption CliPasswordOption()
{
    return {"--password", "PW", "the password of an encrypted document (empty: none)"};
}

std::optional<int> OpenCliDocument(TPDFDocument& document, const TCliArguments& arguments)
{
    const std::string password = arguments.GetText("--password");
    // The same answer for every attempt: a wrong password fails after the attempts limit,
    // and no password at all counts as a cancelled prompt.
    document.FOnGetPassword = [password](TPDFDocument&, std::string& answer) {
        answer = password;
        return !password.empty();
    };
    try {
        document.LoadFromFile(arguments.GetOperand(0));
    } catch (const EPDFEncryptionException& error) {
        std::cerr << error.what() << "\n";
        return error.what() == std::string(SPDFIncorrectPassword) ? ExitPassword : ExitCannotOpen;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return ExitCannotOpen;
    }
    // A load that ends without an exception but leaves nothing loaded counts as a password
    // failure.
    if (!document.GetIsLoaded()) {
        std::cerr << SPDFIncorrectPassword << "\n";
        return ExitPassword;
    }
    return std::nullopt;
}

// Tests the upper end only; the page must already be at least 1, as GetPage ensures.
std::optional<int> CheckCliPage(const TPDFDocument& document, int page)
{
    const int count = document.GetPageCount();
    if (page <= count)
        return std::nullopt;
    std::cerr << "The document has no page " << page << " (it has " << count << ").\n";
    return ExitNoSuchPage;
}

bool CheckCliExtraction(const TPDFDocument& document)
{
    if (document.GetAllowContentExtraction())
        return true;
    std::cerr << "The document's permissions do not allow extracting its text.\n";
    return false;
}

// Keeps the order written and drops repeated pages: "3,1-4" gives 3, 1, 2, 4. With 10 pages,
// "3-99" gives 3 to 11, where 11 stands for the missing rest, and "20-30" gives just 20.
std::vector<int> ParseCliPageRange(const std::string& text, int count)
{
    std::string range;
    for (char c : text)
        if (c != ' ')
            range += c;
    const auto fail = [&] {
        return ECliUsageError("page range '" + text + "' is not a list of pages such as 1-5,8 or all");
    };
    if (range == "all")
        range = "1-";
    std::vector<int> pages;
    std::set<int> seen;
    size_t start = 0;
    // The comparison includes the end, so an empty text or a trailing comma yields an empty part,
    // which is refused below.
    while (start <= range.size()) {
        // Without another comma the search result is cut to the text's length; start then moves
        // one past it and the loop ends.
        const size_t comma = std::min(range.find(',', start), range.size());
        const std::string part = range.substr(start, comma - start);
        const size_t dash = part.find('-');
        // An absent side takes its default: with 8 pages "-3" means 1 to 3 and "5-" means 5 to 8.
        const auto page = [&](const std::string& number, int absent) {
            if (number.empty())
                return absent;
            const std::optional<long long> value = ParseCliInteger(number);
            // ParseCliInteger accepts signs, so the digit test is needed to refuse the "-3" left
            // over from "1--3".
            if (!value || number.find_first_not_of("0123456789") != std::string::npos)
                throw fail();
            if (*value < 1)
                throw ECliUsageError("page '" + number + "' is not a page number: pages start at 1");
            return static_cast<int>(std::min<long long>(*value, 1000000000));
        };
        if (part.empty() || part == "-")
            throw fail();
        const int first = page(part.substr(0, dash), 1);
        // At least 1, so that "all" on a document without pages gives page 1 and is not taken for
        // a backwards range.
        const int last = dash == std::string::npos ? first : page(part.substr(dash + 1), std::max(count, 1));
        if (last < first)
            throw ECliUsageError("page range '" + part + "' runs backwards");
        // A range past the end keeps its first missing page, for the caller to report.
        for (int p = first; p <= last && p <= std::max(count + 1, first); ++p)
            if (seen.insert(p).second)
                pages.push_back(p);
        start = comma + 1;
    }
    return pages;
}

bool WriteCliOutput(const std::string& fileName, const std::string& data)
{
    if (fileName == "-") {
        std::cout.write(data.data(), std::streamsize(data.size()));
        // Flushing now makes a failed write show in the stream's state before it is tested.
        std::cout.flush();
        if (std::cout)
            return true;
        std::cerr << "Cannot write to standard output.\n";
        return false;
    }
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    // errno is saved at once, before later calls can change it. Zero means that the file was
    // opened, so a failure after that is reported without a reason.
    const int opened = file ? 0 : errno;
    if (file)
        file.write(data.data(), std::streamsize(data.size()));
    // Closing writes out the buffered rest, so a failure there is still seen by the next test; the
    // destructor would not report it.
    if (file)
        file.close();
    if (file)
        return true;
    std::cerr << "Cannot write the file " << fileName;
    if (opened != 0)
        std::cerr << ": " << std::strerror(opened);
    std::cerr << ".\n";
    return false;
}

} // namespace quillan::cli
