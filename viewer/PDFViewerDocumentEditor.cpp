/*
 * Applies a session's edits to the viewer's document. An edit goes through the form filler or the
 * annotation editor into one shared change list, then the touched pages are redrawn, and Changed
 * raises the version and calls FOnChanged. Reset builds these helpers for a loaded document;
 * without one they stay null.
 */
#include "PDFViewerDocumentEditor.h"

#include "PDFCustomViewer.h"
#include "PDFDocumentViewerRenderer.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/writer/PDFDocumentWriter.h"
#include "pdf/writer/PDFFileSaver.h"

namespace quillan {

TPDFViewerDocumentEditor::TPDFViewerDocumentEditor(TPDFCustomViewer& viewer) : FViewer(viewer) {}

TPDFViewerDocumentEditor::~TPDFViewerDocumentEditor() = default;

void TPDFViewerDocumentEditor::Reset()
{
    // The annotation editor and the filler were built on the change list, so they go before it.
    FAnnotations.reset();
    FFiller.reset();
    FChanges.reset();
    FVersion = FSavedVersion = 0;
    FFileName.clear();
    TPDFDocument& document = FViewer.GetDocument();
    if (FViewer.IsDocumentLoaded() && document.GetRepository()) {
        FChanges = std::make_unique<TPDFDocumentChanges>(*document.GetRepository());
        FFiller = std::make_unique<TPDFFormFiller>(document, *FChanges);
        FAnnotations = std::make_unique<TPDFAnnotationEditor>(document, *FChanges);
        FFileName = document.GetFileName();
    }
    if (FOnChanged)
        FOnChanged();
}

bool TPDFViewerDocumentEditor::IsModified() const
{
    // Undo raises the version too, so before the first save the change list is asked whether
    // anything remains. After a save at version 1, an undo makes 2, and the difference alone
    // counts as modified.
    return FChanges && FVersion != FSavedVersion && (FSavedVersion != 0 || FChanges->IsModified());
}

void TPDFViewerDocumentEditor::RedrawPages(const std::set<int>& pages)
{
    for (int page : pages)
        FViewer.PackPage(page);
    if (!pages.empty()) {
        FViewer.FForceUpdate = true;
        FViewer.GetRenderer().UpdateRenderQueue(true);
    }
    FViewer.InvalidateAll();
}

void TPDFViewerDocumentEditor::Changed()
{
    ++FVersion;
    if (FOnChanged)
        FOnChanged();
}

bool TPDFViewerDocumentEditor::SetFieldValue(const std::string& name, const std::vector<std::string>& values,
                                             std::string* reason)
{
    if (!FFiller)
        return false;
    try {
        FFiller->SetValue(name, values);
    } catch (const EPDFException& error) {
        if (reason)
            *reason = error.what();
        // A refused value raises no version and redraws nothing.
        return false;
    }
    RedrawPages(FFiller->TakeChangedPages());
    Changed();
    return true;
}

void TPDFViewerDocumentEditor::AnnotationsChanged()
{
    // Needs an open document, as FAnnotations is used unchecked. Merging both sets lets a page
    // named in both be redrawn once.
    std::set<int> pages = FAnnotations->TakeChangedPages();
    pages.merge(PDFRereadChangedPages(FViewer.GetDocument()));
    RedrawPages(pages);
    Changed();
}

bool TPDFViewerDocumentEditor::Undo()
{
    if (!FChanges || !FChanges->Undo())
        return false;
    FFiller->Refresh();
    // An undone step may have touched any page: all are read and drawn again.
    PDFRereadChangedPages(FViewer.GetDocument());
    std::set<int> pages;
    for (int i = 0; i < FViewer.GetPageCount(); ++i)
        pages.insert(i);
    RedrawPages(pages);
    Changed();
    return true;
}

void TPDFViewerDocumentEditor::Save(const std::string& fileName)
{
    if (!FChanges)
        throw EPDFException("No document is open.");
    TPDFDocumentWriter writer(FViewer.GetDocument(), *FChanges);
    PDFSaveFileSafely(fileName, writer.Write());
    // Reached only when writing did not throw: after a failure the former file name and the
    // modified state remain.
    FFileName = fileName;
    FSavedVersion = FVersion;
    if (FOnChanged)
        FOnChanged();
}

} // namespace quillan
