/*
 * Keeps one recognised content object per page and answers text and hit queries from it.
 * PDFGetRecognizedContent returns the object the page already holds; otherwise it attaches an
 * empty one and then fills it under the page's lock, so a failure midway leaves a partial object
 * that later calls return as it is. Text queries pass the line list to TPDFRecognizedTextUtils,
 * while the lookups search the lines or images directly.
 */
#include "PDFRecognizedContent.h"
#include "pdf/common/PDFWarnings.h"
#include "pdf/common/PDFUnicode.h"

#include "PDFDocumentContentRecognizer.h"
#include "PDFRecognizedTextUtils.h"
#include "pdf/document/PDFDocumentState.h"
#include "pdf/document/PDFPage.h"
#include "pdf/fonts/PDFCharacterMapping.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace quillan {

std::u16string TPDFRecognizedContent::GetText() const
{
    return TPDFRecognizedTextUtils::GetRangeText(FTextLines, TPDFPageTextRange::CreateWholePage(0));
}

std::string TPDFRecognizedContent::GetTextUTF8(std::string_view lineBreak) const
{
    std::string text;
    for (const std::u16string& line : TPDFRecognizedTextUtils::GetLineTexts(FTextLines)) {
        // An empty line adds no break either, but the last line with text does get one, so the
        // result ends with lineBreak unless it is empty.
        if (line.empty())
            continue;
        text += PDFUTF16ToUTF8(line);
        text += lineBreak;
    }
    return text;
}

std::u16string TPDFRecognizedContent::GetRangeText(const TPDFPageTextRange& range) const
{
    TPDFPageTextRange onThisPage = range;
    // TPDFTextLineList::ResolveRange refuses a negative page index, so one is raised to 0 here.
    onThisPage.PageIndex = std::max(onThisPage.PageIndex, 0);
    return TPDFRecognizedTextUtils::GetRangeText(FTextLines, onThisPage);
}

TPDFTextLinePtr TPDFRecognizedContent::FindLine(TPointF point, float marginX, float marginY) const
{
    return FTextLines.Find(point, marginX, marginY);
}

TPDFImagePtr TPDFRecognizedContent::FindImage(TPointF point) const
{
    // Point and edges are both cut to whole units, edges included: x = 10.9 still hits an image
    // whose right edge is 10.2.
    const double x = std::trunc(point.X), y = std::trunc(point.Y);
    for (const TPDFImagePtr& image : FImages) {
        const TRectF& b = image->FBounds;
        if (x >= std::trunc(b.Left) && x <= std::trunc(b.Right) && y >= std::trunc(b.Bottom) && y <= std::trunc(b.Top))
            return image;
    }
    return nullptr;
}

TPDFRecognizedContentPtr PDFGetRecognizedContent(TPDFPage& page, TPDFDocumentState* state)
{
    if (auto* existing = dynamic_cast<TPDFRecognizedContent*>(page.GetRecognizedContentData()))
        return existing;
    // Stored at once, so that a page busy elsewhere keeps its empty content until it is
    // released rather than being tried again on every request.
    auto content = MakePDF<TPDFRecognizedContent>();
    page.SetRecognizedContentData(content.Get());
    TPDFExportParameters parameters(state);
    parameters.Angle = ra0;
    parameters.ScaleFactor = 1;
    // A page whose data cannot be read has no text; what was recognised stays.
    PDFAbsorbError("text", [&] {
        page.LockAndExecute(
            [&] {
                TPDFDocumentContentRecognizer recognizer(content.Get());
                recognizer.ExportAndPack(&page, parameters);
            },
            true);
    });
    return content;
}

void PDFPackRecognizedContent(TPDFPage& page)
{
    page.LockAndExecute([&] { page.SetRecognizedContentData(nullptr); }, false);
}

} // namespace quillan
