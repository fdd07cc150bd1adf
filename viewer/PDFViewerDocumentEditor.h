#pragma once

#include "pdf/forms/PDFAnnotationEditor.h"
#include "pdf/forms/PDFFormFiller.h"
#include "pdf/writer/PDFDocumentChanges.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quillan {

class TPDFCustomViewer;

// The changes a reader makes to the viewer's document in this session: field values (and,
// through the same change list, annotations), undone step by step, and saved. Saving writes
// an incremental update of the file that was opened (a whole file when it was read by the
// rebuild scan); the document in memory stays as it is, so that every later save is again
// one update of the original file holding all changes of the session.
class TPDFViewerDocumentEditor {
public:
    explicit TPDFViewerDocumentEditor(TPDFCustomViewer& viewer);
    ~TPDFViewerDocumentEditor();

    // Starts over for the viewer's document (after loading or clearing it).
    void Reset();
    bool HasDocument() const { return FChanges != nullptr; }
    TPDFCustomViewer& GetViewer() const { return FViewer; }

    // Whether there are changes that were not saved.
    bool IsModified() const;
    // The file Ctrl+S writes: the opened file, or the last one saved as.
    const std::string& GetFileName() const { return FFileName; }

    TPDFFormFiller* GetFiller() const { return FFiller.get(); }
    TPDFAnnotationEditor* GetAnnotations() const { return FAnnotations.get(); }
    TPDFDocumentChanges* GetChanges() const { return FChanges.get(); }

    // Sets a field's value as one undo step and redraws the pages it shows on; false with the
    // reason (naming the field) when the field refuses it.
    bool SetFieldValue(const std::string& name, const std::vector<std::string>& values, std::string* reason = nullptr);
    // After changes made through GetAnnotations(): the pages read again and drawn again.
    void AnnotationsChanged();
    // Undoes the last step; false when there is nothing to undo.
    bool Undo();

    // Saves to the file (the opened one or another); EPDFException says why it failed, and
    // the file is then as it was.
    void Save(const std::string& fileName);

    // Told when a change, an undo or a save changed the document or its modified state.
    std::function<void()> FOnChanged;

private:
    void RedrawPages(const std::set<int>& pages);
    void Changed();

    TPDFCustomViewer& FViewer;
    std::unique_ptr<TPDFDocumentChanges> FChanges;
    std::unique_ptr<TPDFFormFiller> FFiller;
    std::unique_ptr<TPDFAnnotationEditor> FAnnotations;
    std::string FFileName;
    // Counts every change and undo; the count at the last save tells whether there are
    // unsaved changes.
    int FVersion = 0;
    int FSavedVersion = 0;
};

} // namespace quillan
