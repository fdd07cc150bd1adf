/*
 * Turns viewer actions into annotation edits: marking up the selected text, adding and rewriting
 * notes, and picking an annotation by point to delete it. Each operation asks FEditor for its
 * annotation editor at the time of the call and gives an empty, zero or false result when there is
 * none. Successful edits end in FEditor.AnnotationsChanged(), while failed or needless ones return
 * without it. Select must find something before DeleteSelected can act, as the two share FSelected
 * and FSelectedPage.
 */
#include "PDFViewerAnnotationEditor.h"

#include "PDFCustomViewer.h"
#include "PDFViewerDocumentEditor.h"
#include "PDFViewerSelectionController.h"
#include "pdf/text/PDFSelection.h"

#include <pwd.h>
#include <unistd.h>

#include <set>

namespace quillan {

std::string PDFViewerUserName()
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // A zero return alone isn't enough: getpwuid_r also returns 0 when the user has no entry,
    // leaving found null. The entry's strings live in buffer, so the name is copied out before
    // returning.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found) {
        // The full name is the first field of the comment.
        std::string name = found->pw_gecos ? found->pw_gecos : "";
        // Without a comma, find gives npos and the whole field stays; "Reader,Room 4" becomes
        // "Reader".
        name = name.substr(0, name.find(','));
        return name.empty() ? std::string(found->pw_name) : name;
    }
    return {};
}

TPDFViewerAnnotationEditor::TPDFViewerAnnotationEditor(TPDFViewerDocumentEditor& editor) : FEditor(editor)
{
    FStyle.Author = PDFViewerUserName();
}

TPDFMarkupStyle TPDFViewerAnnotationEditor::StyleNow() const
{
    // Works on a copy, so FStyle keeps its settings and each edit gets its own time.
    TPDFMarkupStyle style = FStyle;
    style.Time = std::time(nullptr);
    return style;
}

bool TPDFViewerAnnotationEditor::MarkSelection(const std::string& subtype)
{
    TPDFAnnotationEditor* annotations = FEditor.GetAnnotations();
    const auto* selection =
        dynamic_cast<const TPDFTextHighlight*>(FEditor.GetViewer().GetSelectionController().GetSelection());
    if (!annotations || !selection)
        return false;
    // The set keeps a page with several ranges from being marked once per range.
    std::set<int> pages;
    for (const TPDFPageTextRange& range : selection->GetRanges())
        pages.insert(range.PageIndex);
    bool marked = false;
    for (int page : pages) {
        std::vector<double> quads;
        for (const TRectF& r : selection->GetPageRects(page)) {
            const double top = std::max(r.Top, r.Bottom), bottom = std::min(r.Top, r.Bottom);
            // Corner order is top left, top right, bottom left, bottom right: Left 10, Right 50
            // and vertical edges 8 and 20 give 10,20, 50,20, 10,8, 50,8.
            for (double v : {double(r.Left), top, double(r.Right), top, double(r.Left), bottom, double(r.Right), bottom})
                quads.push_back(v);
        }
        if (!quads.empty() && annotations->AddTextMarkup(page, subtype, quads, StyleNow()))
            marked = true;
    }
    if (marked)
        FEditor.AnnotationsChanged();
    return marked;
}

int32_t TPDFViewerAnnotationEditor::AddNote(int page, TPointF point, const std::string& text)
{
    TPDFAnnotationEditor* annotations = FEditor.GetAnnotations();
    const int32_t note = annotations ? annotations->AddNote(page, point, text, StyleNow()) : 0;
    if (note)
        FEditor.AnnotationsChanged();
    return note;
}

bool TPDFViewerAnnotationEditor::SetText(int32_t annotation, const std::string& text)
{
    TPDFAnnotationEditor* annotations = FEditor.GetAnnotations();
    // Unchanged text counts as no edit, so it returns false and the annotation keeps its time.
    if (!annotations || annotations->GetContents(annotation) == text || !annotations->SetContents(annotation, text, StyleNow()))
        return false;
    FEditor.AnnotationsChanged();
    return true;
}

std::string TPDFViewerAnnotationEditor::GetText(int32_t annotation) const
{
    TPDFAnnotationEditor* annotations = FEditor.GetAnnotations();
    return annotations ? annotations->GetContents(annotation) : std::string();
}

bool TPDFViewerAnnotationEditor::IsNote(int32_t annotation) const
{
    TPDFAnnotationEditor* annotations = FEditor.GetAnnotations();
    return annotations && annotations->GetSubtype(annotation) == "Text";
}

TRectF TPDFViewerAnnotationEditor::GetRect(int32_t annotation) const
{
    TPDFAnnotationEditor* annotations = FEditor.GetAnnotations();
    return annotations ? annotations->GetRect(annotation) : TRectF{};
}

bool TPDFViewerAnnotationEditor::Select(int page, TPointF point)
{
    TPDFAnnotationEditor* annotations = FEditor.GetAnnotations();
    FSelected = annotations ? annotations->FindAt(page, point) : 0;
    // A miss also drops the previous selection, leaving 0 and page -1.
    FSelectedPage = FSelected ? page : -1;
    return FSelected != 0;
}

bool TPDFViewerAnnotationEditor::DeleteSelected()
{
    TPDFAnnotationEditor* annotations = FEditor.GetAnnotations();
    if (!annotations || !FSelected || !annotations->Remove(FSelectedPage, FSelected))
        return false;
    Reset();
    FEditor.AnnotationsChanged();
    return true;
}

} // namespace quillan
