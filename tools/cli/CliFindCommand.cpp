/*
 * Searches the text of a document page by page and prints each match as a line or as a JSON
 * object. One matcher is built up front and applied to the recognized words of each page in turn;
 * the page's content then supplies the line and the boxes for a match. Results go to standard
 * output as they are found, so nothing is collected beyond a count, which decides the exit status.
 */
#include "CliCommand.h"
#include "pdf/common/PDFUnicode.h"
#include "CliDocument.h"
#include "CliJsonWriter.h"

#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/fonts/PDFCharacterMapping.h"
#include "pdf/text/PDFDocumentTextSearch.h"
#include "pdf/text/PDFRecognizedContent.h"
#include "pdf/text/PDFSelection.h"

#include <iostream>

namespace quillan::cli {

namespace {

int RunFind(const TCliArguments& arguments)
{
    const bool json = arguments.Has("--json");
    const std::string words = arguments.GetOperand(1);
    // Checked before the document is opened, so an empty search costs no file access and asks for
    // no password.
    if (words.empty())
        throw ECliUsageError("WORDS is empty");
    TPDFDocument document;
    if (std::optional<int> failed = OpenCliDocument(document, arguments))
        return *failed;
    if (!CheckCliExtraction(document))
        return ExitNoExtraction;
    TPDFDocumentTextSearchOptions options;
    options.CaseSensitive = arguments.Has("--case");
    options.WholeWords = arguments.Has("--whole");
    // The words arrive as UTF-8 and are converted to UTF-16 once, for all pages.
    const TPDFTextMatcher matcher(PDFUTF8ToUTF16(words), options);
    TCliJsonWriter writer(std::cout);
    // The array is opened before the loop rather than at the first match, so a search without
    // matches still prints a complete object with an empty "matches" array. In text mode the
    // writer exists but is not used.
    if (json) {
        writer.BeginObject();
        writer.Key("matches");
        writer.BeginArray();
    }
    int found = 0;
    for (int index = 0; index < document.GetPageCount(); ++index) {
        TPDFPage* page = document.GetPages()->GetPage(index);
        // The try block covers one page: a failure is reported with its page number on standard
        // error and the loop goes on with the next page. Matches counted before the failure still
        // count.
        try {
            TPDFRecognizedContentPtr content = PDFGetRecognizedContent(*page, document.GetState());
            for (const TPDFPageTextRange& match : matcher.MatchAll(content->GetWords(), index)) {
                ++found;
                std::string line;
                // Takes the first line that holds the match's start, so a match running over a
                // line break is reported by the line it begins on. If no line holds that position,
                // the text stays empty and the match is still printed.
                for (const TPDFTextLinePtr& candidate : content->GetTextLines().GetLines())
                    if (candidate->ContainsPosition(match.StartPosition)) {
                        line = candidate->GetTextUTF8();
                        break;
                    }
                if (!json) {
                    std::cout << index + 1 << ": " << line << "\n";
                    continue;
                }
                writer.BeginObject();
                writer.Member("page", index + 1);
                // The range's text ends with the line break of a match at a line's end.
                std::string text = PDFUTF16ToUTF8(content->GetRangeText(match));
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                    text.pop_back();
                writer.Member("text", text);
                writer.Member("line", line);
                // One box per line the match runs over.
                writer.Key("boxes");
                writer.BeginArray();
                for (const TRectF& box : TPDFSelectionUtils::GetRangeRects(*content, match))
                    writer.Box(box);
                writer.EndArray();
                writer.EndObject();
            }
        } catch (const std::exception& error) {
            std::cerr << "page " << index + 1 << ": " << error.what() << "\n";
        }
        // Reached for failed pages too, as it stands after the catch. The content pointer is local
        // to the try block and is already gone here.
        page->Pack();
    }
    if (json) {
        writer.EndArray();
        writer.EndObject();
    }
    // Page errors do not change the status: one match anywhere gives 0, and no match gives
    // ExitNotFound even if some pages could not be read.
    return found > 0 ? 0 : ExitNotFound;
}

} // namespace

TCliCommand CliFindCommand()
{
    return {"find",
            {"FILE", "WORDS"},
            {{"--case", "", "compare letters exactly (otherwise a-z and A-Z are the same)"},
             {"--whole", "", "match whole words only"},
             {"--json", "", "each match's page, text and boxes in page points, as JSON"},
             CliPasswordOption()},
            "each match as 'page: line'; status 5 when none",
            "Prints each match of WORDS as the 1-based page and the text of the line the match starts\n"
            "on. A text of several words may run over a line break but not over a page. With --json\n"
            "each match has boxes [left, bottom, right, top] in points of the page's own space.\n"
            "Example: quillan-cli find book.pdf 'open set' --whole --json\n",
            &RunFind};
}

} // namespace quillan::cli
