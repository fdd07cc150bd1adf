#pragma once

#include "PDFRecognizedObject.h"

#include <string>
#include <vector>

namespace quillan {

class TPDFDocumentState;
class TPDFPage;

// What recognition found on one page: its text lines (with their words), its images (the
// topmost first), and its links and form fields. Kept on the page until the page is packed.
class TPDFRecognizedContent : public TPDFReferencedObject {
public:
    // The whole page's text: each line in its logical order, lines ended by CR LF.
    std::u16string GetText() const;
    // The same as UTF-8, lines ended by lineBreak.
    std::string GetTextUTF8(std::string_view lineBreak = "\r\n") const;
    // The text of a range of this page.
    std::u16string GetRangeText(const TPDFPageTextRange& range) const;

    // Lookups at a point (document space); margins widen what counts as a hit.
    TPDFTextLinePtr FindLine(TPointF point, float marginX, float marginY) const;
    TPDFImagePtr FindImage(TPointF point) const;

    const TPDFTextLineList& GetTextLines() const { return FTextLines; }
    const std::vector<TPDFTextWordPtr>& GetWords() const { return FTextLines.GetWords(); }
    const std::vector<TPDFImagePtr>& GetImages() const { return FImages; }

    std::vector<TPDFPtr<TPDFRecognizedObject>> FAcroFormFields;
    std::vector<TPDFPtr<TPDFRecognizedObject>> FHyperlinks;
    std::vector<TPDFImagePtr> FImages;
    TPDFTextLineList FTextLines;
    // Characters were left out because the page holds more than recognition takes.
    bool FTruncated = false;
};

using TPDFRecognizedContentPtr = TPDFPtr<TPDFRecognizedContent>;

// The page's recognised content, recognised on the first call and then kept on the page.
// Recognition only tries the page's lock: while the page is busy elsewhere (rendering on
// another thread) the content stays empty until the page is packed or the content released.
TPDFRecognizedContentPtr PDFGetRecognizedContent(TPDFPage& page, TPDFDocumentState* state = nullptr);
// Drops the page's recognised content (waiting for the page's lock); the next request
// recognises the page again.
void PDFPackRecognizedContent(TPDFPage& page);

} // namespace quillan
