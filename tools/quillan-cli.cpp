// quillan-cli: the engine without a window, for scripting, testing and measuring.

#include "QuillanCliForms.h"

#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFWarnings.h"
#include "pdf/base/PDFFile.h"
#include "pdf/base/PDFStructureCheck.h"
#include "pdf/render/PDFEngine.h"
#include "pdf/render/PDFGraphicsDevice.h"
#include "pdf/document/PDFCatalog.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFOutline.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/fonts/PDFCharacterMapping.h"
#include "pdf/text/PDFDocumentTextSearch.h"
#include "pdf/text/PDFRecognizedContent.h"
#include "pdf/text/PDFTextLayout.h"
#include "platform/PDFCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace quillan;

// Exit statuses, one for each kind of failure, so that a script can tell them apart; success is 0.
// The usage text names status 5, so ExitNotFound and that text have to change together.
constexpr int ExitUsage = 1;
constexpr int ExitCannotOpen = 2;
constexpr int ExitPassword = 3;
constexpr int ExitNoSuchPage = 4;
constexpr int ExitNotFound = 5;
constexpr int ExitNoExtraction = 6;
// The largest --size accepted, in pixels.
constexpr int MaxSize = 20000;

// Written by hand: an option added to ParseArguments has to be added here too. main prints it,
// followed by the form commands' usage, when no command ran.
const char* const Usage =
    "usage: quillan-cli info FILE [--password PW] [--outline]\n"
    "                                               document and page facts; --outline adds the\n"
    "                                               bookmarks, indented, with their target pages\n"
    "       quillan-cli check FILE                  read every object and stream and report what was found\n"
    "       quillan-cli render FILE [--page N] [--dpi D | --size PX] [--password PW] [--warnings] -o OUT.png\n"
    "                                               draw one page (1-based, default 1) at D dots per inch\n"
    "                                               (default 72), or fitted into a square of PX pixels, on\n"
    "                                               white into a PNG file; --warnings lists the errors\n"
    "                                               absorbed while drawing on standard error\n"
    "       quillan-cli text FILE [--page N] [--layout] [--password PW]\n"
    "                                               page text in reading order, one line per text line,\n"
    "                                               a form feed between pages (every page without --page);\n"
    "                                               --layout writes the rows of each page as they stand,\n"
    "                                               columns side by side\n"
    "       quillan-cli find FILE WORDS [--case] [--whole] [--password PW]\n"
    "                                               each match as `page: line`; status 5 when none\n";

// One set of values for all subcommands. ParseArguments refuses an option that does not belong to
// the command, so the fields of other commands keep the defaults given here.
struct TArguments {
    std::string Command;
    std::string File;
    // Empty means that no password was given; OpenDocument then declines the prompt.
    std::string Password;
    // Counted from 1. The text command looks at it only when AllPages is false.
    int Page = 1;
    double Dpi = 72;
    // When set, the page is fitted into a square of this many pixels (thumbnailers ask so).
    int Size = 0;
    std::string Output;
    bool Warnings = false;
    // text and find.
    bool AllPages = true;
    std::string Words;
    bool CaseSensitive = false;
    bool WholeWords = false;
    // text: rows as they stand on the page rather than lines in reading order.
    bool Layout = false;
    // info: the bookmarks too.
    bool Outline = false;
};

// A positive number (a whole one when whole is set) written alone, or none.
std::optional<double> ParsePositive(const std::string& text, bool whole)
{
    // The standard conversions throw when there is no number or it is out of range; both cases end
    // as none, like any other bad value.
    try {
        size_t used = 0;
        const double value = whole ? double(std::stol(text, &used)) : std::stod(text, &used);
        // The used count refuses trailing characters: "12pt" stops at 2 of 4. The negated
        // comparison refuses NaN as well as zero and negatives, and isfinite refuses "inf", which
        // stod accepts.
        if (used != text.size() || !(value > 0) || !std::isfinite(value))
            return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Gives none for anything it does not understand, and main answers that with the usage text. The
// command name itself is not checked here: an unknown one followed by just a file parses, then
// matches none of main's comparisons and ends at the same usage text.
std::optional<TArguments> ParseArguments(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return std::nullopt;
    TArguments parsed;
    parsed.Command = args[0];
    parsed.File = args[1];
    const bool render = parsed.Command == "render";
    bool hasDpi = false;
    const bool text = parsed.Command == "text";
    const bool find = parsed.Command == "find";
    size_t first = 2;
    // find has a third positional argument, so its options start at index 3 instead of 2. Empty
    // words are refused here, before a search could be built from them.
    if (find) {
        if (args.size() < 3 || args[2].empty())
            return std::nullopt;
        parsed.Words = args[2];
        first = 3;
    }
    for (size_t i = first; i < args.size(); ++i) {
        // An option that needs a value but stands last fails its branch's test and falls through
        // to the final else, which refuses the whole line. Where a value is there it is taken as
        // it stands, even if it begins with a dash.
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--page" && hasValue && (render || text)) {
            // The upper limit keeps the cast to int below within range; whether the document has
            // that page is checked after it is opened.
            std::optional<double> page = ParsePositive(args[++i], true);
            if (!page || *page > 1000000000)
                return std::nullopt;
            parsed.Page = static_cast<int>(*page);
            // Giving --page at all turns off the every-page default of text, even for page 1,
            // which Page alone could not show.
            parsed.AllPages = false;
        } else if (args[i] == "--outline" && parsed.Command == "info") {
            parsed.Outline = true;
        } else if (args[i] == "--layout" && text) {
            parsed.Layout = true;
        } else if (args[i] == "--case" && find) {
            parsed.CaseSensitive = true;
        } else if (args[i] == "--whole" && find) {
            parsed.WholeWords = true;
        } else if (args[i] == "--password" && hasValue && (parsed.Command == "info" || render || text || find)) {
            parsed.Password = args[++i];
        } else if (args[i] == "--dpi" && hasValue && render) {
            std::optional<double> dpi = ParsePositive(args[++i], false);
            if (!dpi || *dpi > 100000)
                return std::nullopt;
            parsed.Dpi = *dpi;
            hasDpi = true;
        } else if (args[i] == "--size" && hasValue && render) {
            std::optional<double> size = ParsePositive(args[++i], true);
            if (!size || *size > MaxSize)
                return std::nullopt;
            parsed.Size = static_cast<int>(*size);
        } else if (args[i] == "--warnings" && render) {
            parsed.Warnings = true;
        } else if (args[i] == "-o" && hasValue && render) {
            parsed.Output = args[++i];
        } else {
            // Reached by unknown options and by known ones given to the wrong command. No branch
            // above admits check, so check takes nothing beyond its file.
            return std::nullopt;
        }
    }
    // render cannot do without an output name, and --dpi and --size would both set the resolution.
    // hasDpi is needed because Dpi holds 72 whether or not the option was given.
    if (render && (parsed.Output.empty() || (hasDpi && parsed.Size > 0)))
        return std::nullopt;
    return parsed;
}

// The version is used directly as an index, so it has to lie between 0 and 7 and the names must
// stay in the order of the enumeration.
const char* VersionText(TPDFVersion version)
{
    static const char* const Names[] = {"1.0", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7"};
    return Names[version];
}

// Two decimals, so 595.276 prints as 595.28. snprintf is given the buffer size, so a longer text
// is cut rather than written past the end.
std::string FormatPoints(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

void PrintInfo(const TPDFDocument& document)
{
    const TPDFDocumentInformation& info = document.GetInformation();
    auto allowed = [](bool yes) { return yes ? "allowed" : "not allowed"; };
    std::cout << "Version: " << VersionText(info.FVersion) << "\n"
              << "Pages: " << document.GetPageCount() << "\n"
              << "Encrypted: " << (document.GetIsEncrypted() ? "yes" : "no") << "\n"
              << "Printing: " << allowed(document.GetAllowPrinting()) << "\n"
              << "Copying: " << allowed(document.GetAllowContentExtraction()) << "\n"
              << "Title: " << info.FTitle << "\n"
              << "Author: " << info.FAuthor << "\n"
              << "Subject: " << info.FSubject << "\n"
              << "Keywords: " << info.FKeywords << "\n"
              << "Creator: " << info.FApplication << "\n"
              << "Producer: " << info.FProducer << "\n"
              << "CreationDate: " << TPDFUtils::DateToISO8601(info.FCreationDate) << "\n"
              << "ModDate: " << TPDFUtils::DateToISO8601(info.FModificationDate) << "\n";
    // Sizes are printed as GetSize gives them, before the user unit that RunRender multiplies in;
    // the rotation is listed beside them.
    for (int i = 0; i < document.GetPageCount(); ++i) {
        TPDFPage* page = document.GetPages()->GetPage(i);
        TSizeF size = page->GetSize();
        std::cout << "Page " << i + 1 << ": " << FormatPoints(size.Width) << " x " << FormatPoints(size.Height)
                  << " pt, rotate " << page->GetNormalizedRotationAngle() << "\n";
    }
}

// The bookmarks: "Outline:", then one line per bookmark, indented two spaces per level, with
// the page it leads to ("(page N)", or "(no page)").
void PrintOutline(const TPDFDocument& document)
{
    std::cout << "Outline:\n";
    TPDFOutlineTree tree;
    tree.Read(document.GetCatalog());
    // Depth by bookmark ID, filled as the items go by, so a parent has to come before its
    // children. A bookmark with parent 0 has depth 1 and two spaces; its child has depth 2 and
    // four. A parent not yet seen reads as depth 0, which puts the item at the top level.
    std::map<int, int> depths;
    for (const TPDFOutlineTree::TItem& item : tree.GetItems()) {
        const int depth = item.FParentID == 0 ? 1 : depths[item.FParentID] + 1;
        depths[item.FID] = depth;
        // A title is one line: its line breaks and other control characters become spaces.
        std::string title = item.FTitle;
        // The cast matters where char is signed: bytes above 127 would be negative there, count as
        // below 32 and be blanked, which would destroy non-ASCII titles.
        for (char& c : title)
            if (static_cast<unsigned char>(c) < 32 || c == 127)
                c = ' ';
        // Stays invalid when the item has no outline object or its destination raises, and both
        // print as "(no page)".
        int32_t page = PDFInvalidValue;
        if (item.FOutline) {
            try {
                page = item.FOutline->GetOperation().GetTarget().FPageIndex;
            } catch (const EPDFException&) {
                // A destination that cannot be read leads nowhere.
            }
        }
        std::cout << std::string(size_t(depth) * 2, ' ') << title;
        // The target comes from the file, so it is held against the page count before it is shown
        // as a 1-based number.
        if (page != PDFInvalidValue && page >= 0 && page < document.GetPageCount())
            std::cout << " (page " << page + 1 << ")\n";
        else
            std::cout << " (no page)\n";
    }
}

// Opens the document with the password of the arguments; the exit status when it fails.
std::optional<int> OpenDocument(TPDFDocument& document, const TArguments& args)
{
    // The same answer for every attempt: a wrong password fails after the attempts limit,
    // and no password at all counts as a cancelled prompt.
    document.FOnGetPassword = [&args](TPDFDocument&, std::string& password) {
        // args is captured by reference, so it has to outlive every use the document makes of this
        // handler.
        password = args.Password;
        return !args.Password.empty();
    };
    // The handlers run from the specific to the general; std::exception placed first would take
    // the encryption errors and lose the password status.
    try {
        document.LoadFromFile(args.File);
    } catch (const std::system_error& error) {
        std::cerr << error.what() << "\n";
        return ExitCannotOpen;
    } catch (const EPDFEncryptionException& error) {
        std::cerr << error.what() << "\n";
        // A wrong password is told from other encryption errors by its message alone. Building a
        // std::string makes this a comparison of characters, not of pointers.
        return error.what() == std::string(SPDFIncorrectPassword) ? ExitPassword : ExitCannotOpen;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return ExitCannotOpen;
    }
    // Loading can also return without raising and without a loaded document; that is reported as a
    // password failure too.
    if (!document.GetIsLoaded()) {
        std::cerr << SPDFIncorrectPassword << "\n";
        return ExitPassword;
    }
    return std::nullopt;
}

int RunInfo(const TArguments& args)
{
    TPDFDocument document;
    if (std::optional<int> failed = OpenDocument(document, args))
        return *failed;
    PrintInfo(document);
    if (args.Outline)
        PrintOutline(document);
    return 0;
}

// One line per distinct absorbed error, with how often it occurred when more than once.
void PrintWarnings(const TPDFWarningLog& log)
{
    for (const TPDFWarning& warning : log.GetWarnings()) {
        std::cerr << "warning: " << warning.Kind << ": " << warning.Message;
        if (warning.Count > 1)
            std::cerr << " (" << warning.Count << " times)";
        std::cerr << "\n";
    }
    // Kinds the log did not list are known only by their number, so they share one closing line.
    if (log.GetUnlistedCount() > 0)
        std::cerr << "warning: " << log.GetUnlistedCount() << " more of other kinds\n";
}

// Draws one page and saves it as PNG. Errors absorbed on the way are collected in a log and do not
// change the status, whereas an exception ends the command with ExitCannotOpen.
int RunRender(const TArguments& args)
{
    TPDFDocument document;
    if (std::optional<int> failed = OpenDocument(document, args))
        return *failed;
    const int count = document.GetPageCount();
    // Only the upper end needs a test: ParsePositive has already refused zero and negative pages.
    if (args.Page > count) {
        std::cerr << "The document has no page " << args.Page << " (it has " << count << ").\n";
        return ExitNoSuchPage;
    }
    // Declared outside the try so that it outlives the scope that fills it and can still be read
    // once the picture is saved.
    TPDFWarningLog warnings;
    try {
        TPDFWarningScope scope(&warnings);
        TPDFPage* page = document.GetPages()->GetPage(args.Page - 1);
        double dpi = args.Dpi;
        if (args.Size > 0) {
            // The longest side in pixels, user units included; a quarter pixel more keeps the
            // truncation to whole pixels from losing the last one.
            const TSizeF size = page->GetSize();
            const double longest = std::max(size.Width, size.Height) * page->GetUserUnit();
            // For a 612 x 792 page with user unit 1 and --size 800, this gives 800.25 * 72 / 792 =
            // 72.75 dpi, at which the long side is 800.25 pixels and truncates to 800. A page
            // without extent keeps the default resolution, which avoids a division by zero.
            if (longest > 0)
                dpi = (args.Size + 0.25) * 72.0 / longest;
        }
        std::shared_ptr<TCanvasBitmap> bitmap = PDFRenderPage(*page, dpi);
        SaveCanvasBitmapPNG(*bitmap, args.Output);
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return ExitCannotOpen;
    }
    if (args.Warnings)
        PrintWarnings(warnings);
    return 0;
}

// Works on the raw bytes of the file and does not go through OpenDocument, so no password comes
// into it. The status tells only whether the file could be read: unreadable objects are counted in
// the report and still end with 0.
int RunCheck(const TArguments& args)
{
    std::string data;
    try {
        data = PDFReadWholeFile(args.File);
    } catch (const std::system_error& error) {
        std::cerr << error.what() << "\n";
        return ExitCannotOpen;
    }
    // The bytes are handed over rather than copied, so data must not be used after this call.
    TPDFStructureReport report = PDFCheckStructure(std::move(data));
    std::cout << "Version: " << VersionText(report.Version) << "\n"
              << "Header: " << (report.HasHeader ? "yes" : "no") << "\n"
              << "Rebuilt: " << (report.Rebuilt ? "yes" : "no") << "\n"
              << "Trailer: " << (report.HasTrailer ? "yes" : "no") << "\n"
              << "Objects: " << report.Objects << "\n"
              << "Streams: " << report.Streams << "\n"
              << "Unreadable objects: " << report.FailedObjects << "\n"
              << "Decoded bytes: " << report.DecodedBytes << "\n";
    return 0;
}

// Page text needs the document's permission to extract its content.
bool CheckExtraction(const TPDFDocument& document)
{
    // Shared by text and find, since find prints whole lines of the page and so gives out content
    // as well.
    if (document.GetAllowContentExtraction())
        return true;
    std::cerr << "The document's permissions do not allow extracting its text.\n";
    return false;
}

// The page number is checked before the permission, so a page that does not exist gives
// ExitNoSuchPage even where extraction is not allowed.
int RunText(const TArguments& args)
{
    TPDFDocument document;
    if (std::optional<int> failed = OpenDocument(document, args))
        return *failed;
    const int count = document.GetPageCount();
    if (!args.AllPages && args.Page > count) {
        std::cerr << "The document has no page " << args.Page << " (it has " << count << ").\n";
        return ExitNoSuchPage;
    }
    if (!CheckExtraction(document))
        return ExitNoExtraction;
    // With --page 3 both ends are 2. Without it the range is 0 to count - 1, which is empty for a
    // document without pages.
    const int first = args.AllPages ? 0 : args.Page - 1;
    const int last = args.AllPages ? count - 1 : args.Page - 1;
    for (int index = first; index <= last; ++index) {
        TPDFPage* page = document.GetPages()->GetPage(index);
        if (index > first)
            std::cout << "\f";
        // One try for each page, so a page that fails costs only its own text and the loop goes
        // on.
        try {
            TPDFRecognizedContentPtr content = PDFGetRecognizedContent(*page, document.GetState());
            if (args.Layout) {
                for (const std::u16string& row : PDFLayoutTextRows(content->GetTextLines()))
                    std::cout << PDFUTF16ToUTF8(row) << "\n";
            } else {
                std::cout << content->GetTextUTF8("\n");
            }
        } catch (const std::exception& error) {
            std::cerr << "page " << index + 1 << ": " << error.what() << "\n";
        }
        // Every page's text is read once: it need not stay in memory.
        page->Pack();
    }
    return 0;
}

// Searches page by page and prints a line for each match as it is found, so results appear before
// the whole document has been read.
int RunFind(const TArguments& args)
{
    TPDFDocument document;
    if (std::optional<int> failed = OpenDocument(document, args))
        return *failed;
    if (!CheckExtraction(document))
        return ExitNoExtraction;
    TPDFDocumentTextSearchOptions options;
    options.CaseSensitive = args.CaseSensitive;
    options.WholeWords = args.WholeWords;
    // Built once and used for every page. The words are converted to UTF-16 first, while the lines
    // found are printed as UTF-8.
    const TPDFTextMatcher matcher(PDFUTF8ToUTF16(args.Words), options);
    int found = 0;
    for (int index = 0; index < document.GetPageCount(); ++index) {
        TPDFPage* page = document.GetPages()->GetPage(index);
        try {
            TPDFRecognizedContentPtr content = PDFGetRecognizedContent(*page, document.GetState());
            for (const TPDFPageTextRange& match : matcher.MatchAll(content->GetWords(), index)) {
                ++found;
                std::string line;
                // The first line that holds the match's start is printed, so a match running on to
                // the next line shows only where it begins. Two matches in one line print that
                // line twice. If no line holds the position, the page number is printed with
                // nothing after it.
                for (const TPDFTextLinePtr& candidate : content->GetTextLines().GetLines())
                    if (candidate->ContainsPosition(match.StartPosition)) {
                        line = candidate->GetTextUTF8();
                        break;
                    }
                std::cout << index + 1 << ": " << line << "\n";
            }
        } catch (const std::exception& error) {
            std::cerr << "page " << index + 1 << ": " << error.what() << "\n";
        }
        // Stands after the try, so a page that failed is packed as well.
        page->Pack();
    }
    // No match has a status of its own, so a script can tell it from a failure without reading the
    // output.
    return found > 0 ? 0 : ExitNotFound;
}

} // namespace

int main(int argc, char** argv)
{
    PDFInitializeEngine();
    // The form commands get the arguments first, and a status from them ends the program. Without
    // one, the same arguments are parsed again for the commands below, so a name both sides knew
    // would go to the form commands.
    if (std::optional<int> status = RunFormCommand(std::vector<std::string>(argv + 1, argv + argc)))
        return *status;
    std::optional<TArguments> args = ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (args && args->Command == "info")
        return RunInfo(*args);
    if (args && args->Command == "check")
        return RunCheck(*args);
    if (args && args->Command == "render")
        return RunRender(*args);
    if (args && args->Command == "text")
        return RunText(*args);
    if (args && args->Command == "find")
        return RunFind(*args);
    // Reached when parsing failed or when the command matched none of the names above.
    std::cerr << Usage << FormCommandsUsage;
    return ExitUsage;
}
