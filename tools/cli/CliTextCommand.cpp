/*
 * Writes the recognised text of one page or of the whole document to standard output, as
 * reading-order text, as layout rows or as JSON. RunText settles option conflicts first, then
 * opens the document, checks the page and the extraction permission, and only then prints. The
 * JSON form streams through one writer, so each object or array begun before or inside the page
 * loop has to be ended in reverse order after it.
 */
#include "CliCommand.h"
#include "pdf/common/PDFUnicode.h"
#include "CliDocument.h"
#include "CliJsonWriter.h"

#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/fonts/PDFCharacterMapping.h"
#include "pdf/text/PDFRecognizedContent.h"
#include "pdf/text/PDFTextLayout.h"

#include <iostream>

namespace quillan::cli {

namespace {

// Writes one line as a complete JSON object, so it may only be called while an array is open. The
// words follow GetOrderedParts, and each part becomes an entry of its own with its own box.
void WriteLine(TCliJsonWriter& json, const TPDFTextLine& line)
{
    json.BeginObject();
    json.Member("text", line.GetTextUTF8());
    json.Key("bbox");
    json.Box(line.GetBounds().GetBounds());
    // The angle is turned from radians into degrees: half of pi becomes 90.
    json.Member("angle", static_cast<double>(line.GetAngle()) * 180 / 3.14159265358979323846);
    json.Key("words");
    json.BeginArray();
    for (const TPDFTextWordPartPtr& part : line.GetOrderedParts()) {
        json.BeginObject();
        json.Member("text", part->GetTextUTF8());
        json.Key("bbox");
        json.Box(part->GetBounds().GetBounds());
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

int RunText(const TCliArguments& arguments)
{
    const std::optional<int> only = arguments.GetPage("--page");
    const bool json = arguments.Has("--json");
    const bool layout = arguments.Has("--layout");
    if (json && layout)
        throw ECliUsageError("--json and --layout cannot be combined");
    TPDFDocument document;
    if (std::optional<int> failed = OpenCliDocument(document, arguments))
        return *failed;
    if (only)
        if (std::optional<int> failed = CheckCliPage(document, *only))
            return *failed;
    if (!CheckCliExtraction(document))
        return ExitNoExtraction;
    // Page numbers are 1-based and indexes 0-based: --page 3 gives first and last 2, a single
    // pass. A document without pages gives last -1, and the loop does not run.
    const int first = only ? *only - 1 : 0;
    const int last = only ? *only - 1 : document.GetPageCount() - 1;
    TCliJsonWriter writer(std::cout);
    if (json) {
        writer.BeginObject();
        writer.Key("pages");
        writer.BeginArray();
    }
    for (int index = first; index <= last; ++index) {
        TPDFPage* page = document.GetPages()->GetPage(index);
        // The separator goes before each page but the first, so three pages get two form feeds and
        // nothing trails the last.
        if (!json && index > first)
            std::cout << "\f";
        if (json) {
            writer.BeginObject();
            writer.Member("page", index + 1);
            const TSizeF size = page->GetSize();
            writer.Member("width", size.Width);
            writer.Member("height", size.Height);
            writer.Key("lines");
            writer.BeginArray();
        }
        // Caught page by page: a page whose text cannot be read is reported on standard error, and
        // the pages after it are still read.
        try {
            TPDFRecognizedContentPtr content = PDFGetRecognizedContent(*page, document.GetState());
            if (json) {
                // Lines without word parts are left out of the JSON.
                for (const TPDFTextLinePtr& line : content->GetTextLines().GetLines())
                    if (!line->FWordPartList.empty())
                        WriteLine(writer, *line);
            } else if (layout) {
                for (const std::u16string& row : PDFLayoutTextRows(content->GetTextLines()))
                    std::cout << PDFUTF16ToUTF8(row) << "\n";
            } else {
                std::cout << content->GetTextUTF8("\n");
            }
        } catch (const std::exception& error) {
            std::cerr << "page " << index + 1 << ": " << error.what() << "\n";
        }
        if (json) {
            writer.EndArray();
            writer.EndObject();
        }
        // Every page's text is read once: it need not stay in memory.
        page->Pack();
    }
    if (json) {
        writer.EndArray();
        writer.EndObject();
    }
    return 0;
}

} // namespace

TCliCommand CliTextCommand()
{
    return {"text",
            {"FILE"},
            {{"--page", "N", "only page N (1-based); every page otherwise"},
             {"--layout", "", "each page's rows as they stand, columns side by side"},
             {"--json", "", "pages, lines and words with their boxes in page points, as JSON"},
             CliPasswordOption()},
            "page text in reading order",
            "Prints one line per recognised text line, a form feed between pages. With --json every\n"
            "line and word has a bbox [left, bottom, right, top] in points of the page's own space\n"
            "(y upwards), and each line its angle in degrees.\n"
            "Example: quillan-cli text book.pdf --page 3 --json\n",
            &RunText};
}

} // namespace quillan::cli
