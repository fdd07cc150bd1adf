/*
 * Prints the facts of a document: version, permissions, metadata, page sizes and, on request, the
 * bookmarks. Text and JSON output each walk the document themselves but share the reading of the
 * outline, which flattens the bookmark tree into a list of lines with depths. The text printer
 * turns a depth into an indent, while the JSON printer rebuilds the nesting from it by keeping
 * track of how many bookmark objects are open. Both rely on that list being in reading order.
 */
#include "CliCommand.h"
#include "CliDocument.h"
#include "CliJsonWriter.h"

#include "pdf/base/PDFUtils.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFCatalog.h"
#include "pdf/document/PDFDocumentInformation.h"
#include "pdf/document/PDFOutline.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>

namespace quillan::cli {

namespace {

// Two decimals are always written, so 612 prints as "612.00". snprintf keeps within the buffer and
// would cut off a longer number.
std::string FormatPoints(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

// A bookmark with its depth (1 at the top) and the 1-based page it leads to (0: none).
struct TOutlineLine {
    int Depth = 1;
    std::string Title;
    int Page = 0;
};

std::vector<TOutlineLine> ReadOutline(const TPDFDocument& document)
{
    TPDFOutlineTree tree;
    tree.Read(document.GetCatalog());
    std::map<int, int> depths;
    std::vector<TOutlineLine> lines;
    for (const TPDFOutlineTree::TItem& item : tree.GetItems()) {
        TOutlineLine line;
        // Works in one pass because a parent's depth is looked up by its id, so parents have to
        // come before their children in the list. Parent id 0 marks the top level: item 1 under 0
        // gets depth 1, item 2 under 1 gets 2, item 3 under 2 gets 3.
        line.Depth = item.FParentID == 0 ? 1 : depths[item.FParentID] + 1;
        depths[item.FID] = line.Depth;
        // A title is one line: its line breaks and other control characters become spaces.
        line.Title = item.FTitle;
        // Without the cast, bytes of UTF-8 letters would be negative where char is signed, count
        // as below 32 and be blanked.
        for (char& c : line.Title)
            if (static_cast<unsigned char>(c) < 32 || c == 127)
                c = ' ';
        int32_t page = PDFInvalidValue;
        if (item.FOutline) {
            try {
                page = item.FOutline->GetOperation().GetTarget().FPageIndex;
            } catch (const EPDFException&) {
                // A destination that cannot be read leads nowhere.
            }
        }
        // The target index is zero-based and comes from the file, so it is checked against the
        // page count. In a document of 5 pages index 4 becomes page 5, while index 5 leaves 0,
        // printed as no page.
        if (page != PDFInvalidValue && page >= 0 && page < document.GetPageCount())
            line.Page = page + 1;
        lines.push_back(std::move(line));
    }
    return lines;
}

// Empty metadata still prints its label, so the set of leading lines is the same for each
// document.
void PrintText(const TPDFDocument& document, bool outline)
{
    const TPDFDocumentInformation& info = document.GetInformation();
    auto allowed = [](bool yes) { return yes ? "allowed" : "not allowed"; };
    std::cout << "Version: " << CliVersionText(info.FVersion) << "\n"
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
              << "CreationDate: " << TPDFUtils::DateToISO8601(info.FCreationDate, info.FCreationDateOffset) << "\n"
              << "ModDate: " << TPDFUtils::DateToISO8601(info.FModificationDate, info.FModificationDateOffset)
              << "\n";
    for (int i = 0; i < document.GetPageCount(); ++i) {
        TPDFPage* page = document.GetPages()->GetPage(i);
        TSizeF size = page->GetSize();
        std::cout << "Page " << i + 1 << ": " << FormatPoints(size.Width) << " x " << FormatPoints(size.Height)
                  << " pt, rotate " << page->GetNormalizedRotationAngle() << "\n";
    }
    if (!outline)
        return;
    // Indented two spaces per level, with the page each bookmark leads to.
    std::cout << "Outline:\n";
    for (const TOutlineLine& line : ReadOutline(document)) {
        // A top-level title is indented by two spaces and one at depth 3 by six.
        std::cout << std::string(size_t(line.Depth) * 2, ' ') << line.Title;
        if (line.Page > 0)
            std::cout << " (page " << line.Page << ")\n";
        else
            std::cout << " (no page)\n";
    }
}

// A date whose formatted text is empty becomes null, where the text output leaves the rest of the
// line blank.
void WriteDate(TCliJsonWriter& json, std::string_view key, double date, std::optional<int> offset)
{
    json.Key(key);
    const std::string text = TPDFUtils::DateToISO8601(date, offset);
    if (text.empty())
        json.Null();
    else
        json.String(text);
}

// Boxes are written with up to three decimals, one more than the writer's default, which the page
// width and height use.
void WriteBox(TCliJsonWriter& json, std::string_view key, const TRectF& box)
{
    json.Key(key);
    json.Box(box, 3);
}

// The order of the calls is the order of the members in the output. Each Key has to be followed by
// exactly one value, and each Begin needs its End, even on the branches.
void PrintJSON(const TPDFDocument& document, bool outline)
{
    const TPDFDocumentInformation& info = document.GetInformation();
    TCliJsonWriter json(std::cout);
    json.BeginObject();
    json.Member("version", CliVersionText(info.FVersion));
    json.Member("pageCount", document.GetPageCount());
    json.Member("fileSize", static_cast<long long>(document.GetFileSize()));
    json.Member("encrypted", document.GetIsEncrypted());
    json.Member("printing", document.GetAllowPrinting());
    json.Member("copying", document.GetAllowContentExtraction());
    json.Member("title", info.FTitle);
    json.Member("author", info.FAuthor);
    json.Member("subject", info.FSubject);
    json.Member("keywords", info.FKeywords);
    json.Member("creator", info.FApplication);
    json.Member("producer", info.FProducer);
    WriteDate(json, "creationDate", info.FCreationDate, info.FCreationDateOffset);
    WriteDate(json, "modDate", info.FModificationDate, info.FModificationDateOffset);
    json.Key("pages");
    json.BeginArray();
    for (int i = 0; i < document.GetPageCount(); ++i) {
        TPDFPage* page = document.GetPages()->GetPage(i);
        const TSizeF size = page->GetSize();
        const TRectF crop = page->GetCropBox();
        // Bleed, trim and art boxes default to the crop box.
        auto orCrop = [&](const TRectF& box) { return box.IsEmpty() ? crop : box; };
        json.BeginObject();
        json.Member("page", i + 1);
        json.Member("width", size.Width);
        json.Member("height", size.Height);
        json.Member("rotate", page->GetNormalizedRotationAngle());
        json.Member("userUnit", page->GetUserUnit());
        WriteBox(json, "mediaBox", page->GetMediaBox());
        WriteBox(json, "cropBox", crop);
        WriteBox(json, "bleedBox", orCrop(page->FBleedBox));
        WriteBox(json, "trimBox", orCrop(page->FTrimBox));
        WriteBox(json, "artBox", orCrop(page->FArtBox));
        json.EndObject();
    }
    json.EndArray();
    if (outline) {
        // The tree as nested objects: each bookmark's children follow it one level deeper.
        json.Key("outline");
        json.BeginArray();
        // Depth of the last bookmark written, whose object is left open so that children can still
        // be added to it; 0 means that none has been written yet.
        int open = 0;
        for (const TOutlineLine& line : ReadOutline(document)) {
            // A bookmark may go at most one level deeper than the one before. A jump from depth 1
            // to 3 is written as 2, so that each "children" array has an open object to belong to.
            const int depth = std::min(line.Depth, open + 1);
            // Going deeper opens an array inside the object still open. The first bookmark takes
            // neither branch, as it goes straight into the outline array.
            if (depth > open && open > 0) {
                json.Key("children");
                json.BeginArray();
            } else if (depth <= open) {
                // A sibling closes just the previous object. Each level up also closes a
                // "children" array and the object that owns it: from depth 3 to 1 that is one
                // object, then twice an array and an object.
                json.EndObject();
                for (; open > depth; --open) {
                    json.EndArray();
                    json.EndObject();
                }
            }
            json.BeginObject();
            json.Member("title", line.Title);
            json.Key("page");
            if (line.Page > 0)
                json.Integer(line.Page);
            else
                json.Null();
            open = depth;
        }
        // Closes what the last bookmark left open, in the same way as above. The loop stops at 1
        // because the array around the top level is the outline array itself, closed after it.
        // Without bookmarks neither step runs and the outline is an empty array.
        if (open > 0)
            json.EndObject();
        for (; open > 1; --open) {
            json.EndArray();
            json.EndObject();
        }
        json.EndArray();
    }
    json.EndObject();
}

// The document is open before either printer runs, and a failed open returns its status with
// nothing written to standard output by the printers.
int RunInfo(const TCliArguments& arguments)
{
    TPDFDocument document;
    if (std::optional<int> failed = OpenCliDocument(document, arguments))
        return *failed;
    if (arguments.Has("--json"))
        PrintJSON(document, arguments.Has("--outline"));
    else
        PrintText(document, arguments.Has("--outline"));
    return 0;
}

} // namespace

// The outline option works with both output forms; by itself --json does not include the
// bookmarks.
TCliCommand CliInfoCommand()
{
    return {"info",
            {"FILE"},
            {CliPasswordOption(),
             {"--outline", "", "add the bookmarks, indented, with the pages they lead to"},
             {"--json", "", "print every fact as one JSON object, with every page's boxes"}},
            "document and page facts",
            "Prints one fact per line as 'Name: value', then one line per page with its size in points\n"
            "and its rotation. Dates are ISO 8601, with the time-zone offset the file gives.\n"
            "Example: quillan-cli info book.pdf --json\n",
            &RunInfo};
}

} // namespace quillan::cli
