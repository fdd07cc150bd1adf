#pragma once

#include "pdf/base/PDFReaderDictionary.h"
#include "pdf/common/PDFGeometry.h"

#include <cstdint>
#include <ctime>
#include <set>
#include <string>
#include <vector>

namespace quillan {

class TPDFDocument;
class TPDFDocumentChanges;

// Who made a mark, when, and in which colour (RGB, 0 to 1).
struct TPDFMarkupStyle {
    double Red = 1;
    double Green = 0.92;
    double Blue = 0.23;
    // The author's name (UTF-8).
    std::string Author;
    std::time_t Time = 0;
};

// Marks a reader adds to pages: text markup (Highlight, Underline, StrikeOut, Squiggly) over
// quadrilaterals of words, notes (Text annotations with their popups), each with the author,
// the time and an appearance stream, so that every viewer shows them alike. Each addition,
// edit or removal is one undo step of the change list.
class TPDFAnnotationEditor {
public:
    TPDFAnnotationEditor(TPDFDocument& document, TPDFDocumentChanges& changes);

    // quadPoints: 8 numbers per quadrilateral in the page's user space (upper left, upper
    // right, lower left, lower right). The new annotation's number, or 0 when nothing was
    // added (an unknown kind, no quadrilateral, no such page).
    int32_t AddTextMarkup(int page, const std::string& subtype, const std::vector<double>& quadPoints,
                          const TPDFMarkupStyle& style);
    // A note whose icon's top left corner is at the point.
    int32_t AddNote(int page, TPointF point, const std::string& text, const TPDFMarkupStyle& style);
    // Gives a note (or any markup) new text; false when the number holds no annotation.
    bool SetContents(int32_t annotation, const std::string& text, const TPDFMarkupStyle& style);
    // Takes the annotation (and its popup) off its page; false when the page does not list it.
    bool Remove(int page, int32_t annotation);

    // The markup annotation (not a link, field or popup) under a point of the page, the last
    // listed first; 0 when there is none.
    int32_t FindAt(int page, TPointF point) const;
    // The annotation's rectangle in the page's user space.
    TRectF GetRect(int32_t annotation) const;
    // The annotation's subtype and text.
    std::string GetSubtype(int32_t annotation) const;
    std::string GetContents(int32_t annotation) const;

    // The pages whose annotations changed since the last call.
    std::set<int> TakeChangedPages();

    static const std::vector<std::string>& GetTextMarkupKinds();

private:
    // Adds the annotation (and its popup) to the page's list and builds its appearance.
    int32_t AddToPage(int page, TPDFPtr<TPDFReaderDictionary> annotation, TPDFPtr<TPDFReaderDictionary> popup);
    void BuildAppearance(int page, int32_t annotation);
    // The page's dictionary as it stands now, and its Annots entries as stored.
    TPDFPtr<TPDFReaderDictionary> GetPageDictionary(int page) const;
    std::vector<TPDFBasePtr> GetPageAnnotations(int page) const;
    void SetPageAnnotations(int page, const std::vector<TPDFBasePtr>& elements);
    TPDFPtr<TPDFReaderDictionary> NewDictionary(const std::string& subtype, const TRectF& rect, const TPDFMarkupStyle& style) const;

    TPDFDocument& FDocument;
    TPDFDocumentChanges& FChanges;
    std::set<int> FChangedPages;
};

// A PDF date string (D:YYYYMMDDHHmmSSZ) for the time, in UTC.
std::string PDFFormatDate(std::time_t time);

// Makes every page read its dictionary again where the document's changes replaced it (after
// an annotation was added, or an undo), and drops the pages' parsed data; the indices of the
// pages that changed. Takes each page's lock, waiting for a rendering to end.
std::set<int> PDFRereadChangedPages(TPDFDocument& document);

} // namespace quillan
