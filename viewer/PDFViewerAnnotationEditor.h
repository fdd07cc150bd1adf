#pragma once

#include "pdf/common/PDFGeometry.h"
#include "pdf/forms/PDFAnnotationEditor.h"

#include <string>

namespace quillan {

class TPDFViewerDocumentEditor;

// Marking up in the viewer, without a window: the text selection marked as highlight,
// underline, strike-out or squiggle in the chosen colour, notes placed at a point and their
// text edited, a mark selected by a click and deleted. The author is the user's name; every
// change is one undo step of the document editor.
class TPDFViewerAnnotationEditor {
public:
    explicit TPDFViewerAnnotationEditor(TPDFViewerDocumentEditor& editor);

    // Forgets the selected mark (after loading, or an undo).
    void Reset() { FSelected = 0, FSelectedPage = -1; }

    // Marks the viewer's text selection: one annotation per page it covers. False without a
    // text selection.
    bool MarkSelection(const std::string& subtype);
    int32_t AddNote(int page, TPointF point, const std::string& text);
    bool SetText(int32_t annotation, const std::string& text);
    std::string GetText(int32_t annotation) const;
    bool IsNote(int32_t annotation) const;

    // Selects the mark under the point; false (and nothing selected) when there is none.
    bool Select(int page, TPointF point);
    int32_t GetSelected() const { return FSelected; }
    int GetSelectedPage() const { return FSelectedPage; }
    TRectF GetRect(int32_t annotation) const;
    // Delete: removes the selected mark; false when none is selected.
    bool DeleteSelected();

    // The colour of new marks (RGB, 0 to 1), yellow at first; the author's name.
    TPDFMarkupStyle FStyle;

private:
    TPDFMarkupStyle StyleNow() const;

    TPDFViewerDocumentEditor& FEditor;
    int32_t FSelected = 0;
    int FSelectedPage = -1;
};

// The user's name as the system knows it: the full name of the account, else its login.
std::string PDFViewerUserName();

} // namespace quillan
