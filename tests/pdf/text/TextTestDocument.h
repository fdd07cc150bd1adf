#pragma once

#include "support/PDFTestFile.h"

#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/fonts/PDFCharacterMapping.h"
#include "pdf/text/PDFRecognizedContent.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace quillan::test {

// Helvetica with the WinAnsi encoding, as most test pages use it.
inline const char* const HelveticaFont = "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding>>";

// A document of pages that share one resources dictionary: catalog 1, pages 2, page i at
// 100 + 2i with its content at 101 + 2i; the caller's objects and streams from 10 up (font F1
// is object 10 unless replaced).
struct TTextDocument {
    std::vector<std::string> Pages;
    std::string Resources = "<</Font <</F1 10 0 R>>>>";
    std::vector<std::pair<int32_t, std::string>> Objects = {{10, HelveticaFont}};
    std::vector<std::tuple<int32_t, std::string, std::string>> Streams;
    std::string MediaBox = "[0 0 612 792]";
    // More entries of every page dictionary (Annots, CropBox), and of the catalog.
    std::string PageEntries;
    std::string CatalogEntries;

    std::string Make() const
    {
        TPDFTestFile file;
        file.AddObject(1, "<</Type /Catalog /Pages 2 0 R " + CatalogEntries + ">>");
        std::string kids;
        for (size_t i = 0; i < Pages.size(); ++i)
            kids += std::to_string(100 + 2 * i) + " 0 R ";
        file.AddObject(2, "<</Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Pages.size()) + ">>");
        int32_t size = 3;
        for (size_t i = 0; i < Pages.size(); ++i) {
            const int32_t number = static_cast<int32_t>(100 + 2 * i);
            file.AddObject(number, "<</Type /Page /Parent 2 0 R /MediaBox " + MediaBox + " /Contents " +
                                       std::to_string(number + 1) + " 0 R /Resources " + Resources + PageEntries + ">>");
            file.AddStream(number + 1, "<<>>", Pages[i]);
            size = number + 2;
        }
        for (const auto& [number, body] : Objects) {
            file.AddObject(number, body);
            size = std::max(size, number + 1);
        }
        for (const auto& [number, dictionary, data] : Streams) {
            file.AddStream(number, dictionary, data);
            size = std::max(size, number + 1);
        }
        file.AddXrefTable("/Size " + std::to_string(size) + " /Root 1 0 R");
        return file.Data();
    }
};

// A loaded document and the recognised content of its pages.
struct TLoadedText {
    TPDFDocument Document;

    explicit TLoadedText(const TTextDocument& layout) { Document.Load(layout.Make()); }

    TPDFRecognizedContentPtr Content(int page = 0)
    {
        return PDFGetRecognizedContent(*Document.GetPages()->GetPage(page), Document.GetState());
    }
    std::vector<std::string> Lines(int page = 0)
    {
        std::vector<std::string> lines;
        for (const TPDFTextLinePtr& line : Content(page)->GetTextLines().GetLines())
            lines.push_back(line->GetTextUTF8());
        return lines;
    }
    std::vector<std::string> Words(int page = 0)
    {
        std::vector<std::string> words;
        for (const TPDFTextWordPtr& word : Content(page)->GetWords())
            words.push_back(word->GetTextUTF8());
        return words;
    }
};

// One page showing the content.
inline TTextDocument OnePage(std::string content)
{
    TTextDocument layout;
    layout.Pages = {std::move(content)};
    return layout;
}

// One page showing the content with F1, a font whose codes 1 to 9 have the widths given and
// the texts of a ToUnicode CMap's blocks.
inline TTextDocument ToUnicodePage(const std::string& widths, const std::string& cmap, std::string content)
{
    TTextDocument layout = OnePage(std::move(content));
    layout.Objects = {{10, "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 1 /LastChar 9 /Widths [" + widths +
                               "] /ToUnicode 11 0 R>>"}};
    layout.Streams = {{11, "<<>>", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n" + cmap +
                                       "\nendcmap CMapName currentdict /CMap defineresource pop end end"}};
    return layout;
}

} // namespace quillan::test
