/*
 * Tests highlights, underlines and notes that an editor adds to page 0 of a document held in
 * memory, while a separate change set records the work. One test writes the document together with
 * its changes, loads the bytes afresh and inspects the annotation dictionaries. The other stays in
 * memory and undoes its edits one at a time until nothing is modified. Both go through
 * TMarkedDocument, whose Shown() rereads the page before it reports what is there.
 */
#include "pdf/document/PDFAnnotation.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/forms/PDFAnnotationEditor.h"
#include "pdf/writer/PDFDocumentChanges.h"
#include "pdf/writer/PDFDocumentWriter.h"
#include "support/PDFFormTestFile.h"
#include "support/PDFQpdf.h"
#include "support/PDFTestFile.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillan {
namespace {

// A page whose annotation list is an object of its own (the form file keeps its list in the
// page's dictionary).
std::string PageWithListObject()
{
    // The size of 5 covers objects 1 to 4 and the free entry 0 that every cross-reference table
    // starts with.
    test::TPDFTestFile file;
    file.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    file.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots 4 0 R >>");
    file.AddObject(4, "[]");
    file.AddXrefTable("/Size 5 /Root 1 0 R");
    return file.Data();
}

struct TMarkedDocument {
    // Members are destroyed in reverse order, so the editor goes first and the document that the
    // other two were built on goes last.
    TPDFDocument Document;
    std::unique_ptr<TPDFDocumentChanges> Changes;
    std::unique_ptr<TPDFAnnotationEditor> Editor;

    explicit TMarkedDocument(const std::string& file)
    {
        // Loading comes first because the change set is built on the loaded document's repository.
        Document.Load(file);
        Changes = std::make_unique<TPDFDocumentChanges>(*Document.GetRepository());
        Editor = std::make_unique<TPDFAnnotationEditor>(Document, *Changes);
    }
    // The subtypes of the annotations the page shows, in order.
    std::vector<std::string> Shown()
    {
        // A page that kept its dictionary (its list is an object of its own) drops what it
        // read, as the viewer makes it do for every changed page.
        PDFRereadChangedPages(Document);
        Document.GetPages()->GetPage(0)->Pack();
        std::vector<std::string> subtypes;
        // Entries that are not a TPDFCustomAnnotation fail the cast and are left out of the
        // result.
        for (const TPDFObjectPtr& object : Document.GetPages()->GetPage(0)->GetData()->GetAnnotations())
            if (auto* annotation = dynamic_cast<TPDFCustomAnnotation*>(object.Get()))
                subtypes.push_back(annotation->GetSubtype());
        return subtypes;
    }
};

TPDFMarkupStyle Style()
{
    TPDFMarkupStyle style;
    style.Author = "Ada Lovelace";
    // In UTC this is 2023-11-14 22:13:20, which the saved M entry must spell as D:20231114221320Z.
    style.Time = 1700000000;
    return style;
}

TEST(AnnotationEditor, MarksAndNotesAreSavedWithAuthorTimeAndAppearance)
{
    for (const std::string& file : {PageWithListObject(), test::MakeFormFile()}) {
        TMarkedDocument marked(file);
        // The file may bring annotations of its own, so only the growth and the last five entries
        // are compared.
        const size_t before = marked.Shown().size();
        std::vector<int32_t> numbers;
        for (const std::string& kind : TPDFAnnotationEditor::GetTextMarkupKinds())
            numbers.push_back(marked.Editor->AddTextMarkup(0, kind, {10, 60, 90, 60, 10, 40, 90, 40}, Style()));
        // The four markup kinds fill numbers[0] to numbers[3], which makes the note numbers[4].
        numbers.push_back(marked.Editor->AddNote(0, TPointF{100, 200}, "Check this", Style()));
        // Five additions to one page leave a single entry in the set.
        EXPECT_EQ(marked.Editor->TakeChangedPages(), std::set<int>{0});
        const std::vector<std::string> shown = marked.Shown();
        ASSERT_EQ(shown.size(), before + 5) << "the popup is listed but not shown";
        // The size assertion above has to stop the test first, or end() - 5 could point before the
        // start.
        EXPECT_EQ(std::vector<std::string>(shown.end() - 5, shown.end()),
                  (std::vector<std::string>{"Highlight", "Underline", "StrikeOut", "Squiggly", "Text"}));

        const std::string saved = TPDFDocumentWriter(marked.Document, *marked.Changes).Write();
        TPDFDocument reopened;
        reopened.Load(saved);
        TPDFDocumentRepository* repository = reopened.GetRepository();
        for (int32_t number : numbers) {
            TPDFPtr<TPDFDictionary> annotation = repository->GetDictionary(number);
            ASSERT_TRUE(annotation);
            EXPECT_EQ(annotation->GetTextString("T"), "Ada Lovelace");
            EXPECT_EQ(annotation->GetBytes("M"), "D:20231114221320Z");
            EXPECT_EQ(annotation->GetDoubleArray("C").size(), 3u);
            TPDFDictionary* appearance = annotation->GetDictionary("AP");
            TPDFStream* normal = appearance ? appearance->GetStream("N") : nullptr;
            ASSERT_TRUE(normal) << number;
            EXPECT_FALSE(normal->GetUncompressedData().empty());
        }
        // One quadrilateral is four corners of two coordinates each.
        EXPECT_EQ(repository->GetDictionary(numbers[0])->GetDoubleArray("QuadPoints").size(), 8u);
        TPDFPtr<TPDFDictionary> note = repository->GetDictionary(numbers[4]);
        EXPECT_EQ(note->GetTextString("Contents"), "Check this");
        // Note and popup must refer to each other: Popup leads from the note and Parent leads
        // back.
        int32_t popup = 0;
        ASSERT_TRUE(note->TryGetReference("Popup", popup));
        int32_t parent = 0;
        EXPECT_TRUE(repository->GetDictionary(popup)->TryGetReference("Parent", parent));
        EXPECT_EQ(parent, numbers[4]);
        if (test::QpdfPath()) {
            const test::TQpdfReport check = test::InspectWithQpdf(saved, {"--check"});
            EXPECT_EQ(check.Status, 0) << check.Output;
        }
    }
}

TEST(AnnotationEditor, FoundRemovedEditedAndUndone)
{
    TMarkedDocument marked(PageWithListObject());
    const int32_t highlight = marked.Editor->AddTextMarkup(0, "Highlight", {10, 60, 90, 60, 10, 40, 90, 40}, Style());
    const int32_t note = marked.Editor->AddNote(0, TPointF{100, 200}, "first", Style());
    // The quadrilateral spans x 10 to 90 and y 40 to 60, so (50, 50) lies inside it.
    EXPECT_EQ(marked.Editor->FindAt(0, TPointF{50, 50}), highlight);
    EXPECT_EQ(marked.Editor->FindAt(0, TPointF{110, 190}), note);
    EXPECT_EQ(marked.Editor->FindAt(0, TPointF{150, 150}), 0) << "the closed popup is not a mark";
    // "Ink" is not a text markup kind, so the answer is 0 and no undo step is recorded; the four
    // undos below rely on that.
    EXPECT_EQ(marked.Editor->AddTextMarkup(0, "Ink", {10, 60, 90, 60, 10, 40, 90, 40}, Style()), 0);

    ASSERT_TRUE(marked.Editor->SetContents(note, "second", Style()));
    EXPECT_EQ(marked.Editor->GetContents(note), "second");
    ASSERT_TRUE(marked.Editor->Remove(0, note));
    EXPECT_EQ(marked.Shown(), std::vector<std::string>{"Highlight"});
    EXPECT_FALSE(marked.Editor->Remove(0, note));

    // The steps come back newest first: the removal, the new contents, the note and the highlight.
    // A note and its popup count as one step, and the refused second removal adds none.
    ASSERT_TRUE(marked.Changes->Undo());
    EXPECT_EQ(marked.Shown(), (std::vector<std::string>{"Highlight", "Text"}));
    ASSERT_TRUE(marked.Changes->Undo());
    EXPECT_EQ(marked.Editor->GetContents(note), "first");
    ASSERT_TRUE(marked.Changes->Undo());
    ASSERT_TRUE(marked.Changes->Undo());
    EXPECT_TRUE(marked.Shown().empty());
    EXPECT_FALSE(marked.Changes->IsModified());
}

} // namespace
} // namespace quillan
