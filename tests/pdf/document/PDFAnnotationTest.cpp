/*
 * Checks how annotations are read from a page and which one answers at a given point.
 * TAnnotatedDocument writes a document from annotation dictionaries given as text and loads it.
 * The hit test then asks for the annotation at a point through At and looks at its hit code, hint
 * and operation, while the reading test goes to the page data and checks the entries of the
 * annotation objects directly.
 */
#include "pdf/content/PageTestFile.h"

#include "pdf/document/PDFAnnotation.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillan {
namespace {

using test::MakeFile;
using test::TTestPage;

// A two-page document whose first page lists the annotations as objects 10, 11, ...
struct TAnnotatedDocument {
    TPDFDocument Document;

    // The position in the list fixes the object number, 10 for the first, so annotations can refer
    // to each other and to the pages 3 and 4. The strings are all listed in Annots of the first
    // page, even one that is only a field dictionary.
    explicit TAnnotatedDocument(const std::vector<std::string>& annotations)
    {
        test::TPDFTestFile file;
        std::string list;
        for (size_t i = 0; i < annotations.size(); ++i)
            list += std::to_string(10 + i) + " 0 R ";
        file.AddObject(1, "<</Type /Catalog /Pages 2 0 R>>");
        // The MediaBox stands on the tree node, so both pages depend on inheriting it.
        file.AddObject(2, "<</Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 200]>>");
        file.AddObject(3, "<</Type /Page /Parent 2 0 R /Annots [" + list + "]>>");
        file.AddObject(4, "<</Type /Page /Parent 2 0 R>>");
        for (size_t i = 0; i < annotations.size(); ++i)
            file.AddObject(int32_t(10 + i), annotations[i]);
        // Size must be one above the highest object number: eight annotations use 10 to 17 and
        // give 18.
        file.AddXrefTable("/Size " + std::to_string(10 + annotations.size()) + " /Root 1 0 R");
        Document.Load(file.Data());
    }

    // The point uses the same coordinates as Rect, with y growing upwards.
    TPDFAnnotationHit At(float x, float y) { return PDFFindAnnotationAt(*Document.GetPages()->GetPage(0), {x, y}); }
};

// The rectangles are laid out so that each point below falls on a known annotation; only the first
// and last links overlap, from 40 to 50 in both directions.
TEST(AnnotationHits, LinksAndFieldsAnswerWithTheirOperation)
{
    TAnnotatedDocument document({
        "<</Type /Annot /Subtype /Link /Rect [10 10 50 50] /A <</S /URI /URI (https://example.org/a)>>>>",
        "<</Type /Annot /Subtype /Link /Rect [60 10 100 50] /Dest [4 0 R /XYZ 0 100 0]>>",
        "<</Type /Annot /Subtype /Link /Rect [110 10 150 50] /A <</S /GoTo /D [4 0 R /Fit]>> /F 2>>",
        "<</Type /Annot /Subtype /Widget /FT /Tx /TU (Your name) /Rect [10 60 100 80]>>",
        "<</Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /MK <</CA (Send)>> /Rect [10 90 100 110]"
        " /A <</S /Named /N /NextPage>>>>",
        "<</Type /Annot /Subtype /Widget /FT /Btn /MK <</CA (Idle)>> /Rect [110 90 190 110]>>",
        "<</Type /Annot /Subtype /Square /Rect [0 150 200 200]>>",
        // Listed last, drawn on top: it wins where it overlaps the first link.
        "<</Type /Annot /Subtype /Link /Rect [40 40 55 55] /A <</S /URI /URI (https://example.org/top)>>>>",
    });

    TPDFAnnotationHit uri = document.At(20, 20);
    ASSERT_TRUE(uri.IsValid());
    EXPECT_EQ(uri.HitCode, PDFHitCodeHyperlink);
    EXPECT_EQ(uri.Hint, "https://example.org/a");
    EXPECT_TRUE(uri.GetHasOperation());
    // An address leads out of the document, so there is an operation but no page target.
    EXPECT_FALSE(uri.Operation.GetTarget().IsValid());
    EXPECT_EQ(document.At(45, 45).Hint, "https://example.org/top");

    TPDFAnnotationHit jump = document.At(80, 30);
    EXPECT_EQ(jump.HitCode, PDFHitCodeHyperlink);
    EXPECT_EQ(jump.Hint, "");
    // The destination names object 4, the second page, which has index 1. A plain Dest entry works
    // like a GoTo action here.
    EXPECT_EQ(jump.Operation.GetTarget().FPageIndex, 1);

    // Hidden links, shapes and empty places answer nothing.
    EXPECT_FALSE(document.At(130, 30).IsValid());
    // The point lies inside the Square, which shows that its subtype and not its place keeps it
    // from answering.
    EXPECT_FALSE(document.At(100, 180).IsValid());
    EXPECT_FALSE(document.At(5, 5).IsValid());

    TPDFAnnotationHit field = document.At(50, 70);
    EXPECT_EQ(field.HitCode, PDFHitCodeTextBox);
    // The hint of a field comes from its TU entry, that of a button with an action from the CA
    // caption in MK.
    EXPECT_EQ(field.Hint, "Your name");
    EXPECT_FALSE(field.GetHasOperation());

    TPDFAnnotationHit button = document.At(50, 100);
    EXPECT_EQ(button.HitCode, PDFHitCodeButton);
    EXPECT_EQ(button.Hint, "Send");
    EXPECT_TRUE(button.GetHasOperation());
    // A button that does nothing has no hint.
    EXPECT_EQ(document.At(150, 100).Hint, "");
}

// Covers entries that are out of order, contradictory or inherited, besides the plain ones.
TEST(AnnotationReading, EntriesAreReadWithTheirDefaults)
{
    TAnnotatedDocument document({
        "<</Type /Annot /Subtype /Square /Rect [50 60 10 20] /F 6 /C [1 0 0] /CA 0.5"
        " /Border [0 0 3 [2 1]] /NM (n1) /Contents (Note)>>",
        "<</Type /Annot /Subtype /Circle /Rect [0 0 10 10] /BS <</W 2 /S /D>> /Border [1 1 -2]>>",
        "<</Type /Annot /Subtype /Popup /Rect [0 0 10 10]>>",
        "<</Type /Annot /Subtype /Ink>>",
        "<</Type /Annot /Subtype /Widget /Parent 15 0 R /Rect [0 0 10 10]>>",
        "<</FT /Tx /Ff 4096 /Parent 15 0 R /Kids [14 0 R]>>",
    });
    const auto& annotations = document.Document.GetPages()->GetPage(0)->GetData()->GetAnnotations();
    // The count also depends on object 15 being left out: it is listed like the others but is a
    // field dictionary without Subtype and Rect. The widget, object 14, therefore ends up at index
    // 2.
    ASSERT_EQ(annotations.size(), 3u) << "a popup and an annotation without Rect are left out";
    auto* square = dynamic_cast<TPDFCustomAnnotation*>(annotations[0].Get());
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->GetSubtype(), "Square");
    // The corners are given in reverse order and must be sorted: left 10, right 50, and top 60
    // above bottom 20.
    EXPECT_EQ(square->GetRect(), (TRectF{10, 60, 50, 20}));
    // F 6 is 2 + 4, hidden and print together; hidden wins when visibility is asked for.
    EXPECT_TRUE(square->HasFlag(afHidden));
    EXPECT_TRUE(square->HasFlag(afPrint));
    EXPECT_FALSE(square->GetVisible());
    EXPECT_EQ(square->FOpacity, 0.5);
    EXPECT_EQ(square->FBorder.FLineWidth, 3);
    // The dash array [2 1] in Border is what makes the line dashed.
    EXPECT_EQ(square->FBorder.FLineStyle, alsDashed);
    EXPECT_EQ(square->FName, "n1");
    EXPECT_EQ(square->FContents, "Note");
    ASSERT_TRUE(square->FColor);
    EXPECT_EQ(square->FColor->size(), 3u);

    auto* circle = dynamic_cast<TPDFCustomAnnotation*>(annotations[1].Get());
    ASSERT_NE(circle, nullptr);
    // The width comes from W in BS, not from the Border array beside it.
    EXPECT_EQ(circle->GetBorderWidth(), 2);
    ASSERT_TRUE(circle->FBorderStyle);
    EXPECT_EQ(circle->FBorderStyle->FLineStyle, alsDashed);
    EXPECT_FALSE(circle->FHasBorder) << "a negative width leaves the border as it was";

    // A widget inherits its field's type and flags, even through a parent chain that loops.
    auto* widget = dynamic_cast<TPDFWidgetAnnotation*>(annotations[2].Get());
    ASSERT_NE(widget, nullptr);
    // FT and Ff stand only in object 15, whose Parent is object 15 itself, so the search upwards
    // has to end by itself.
    EXPECT_TRUE(widget->IsTextField());
    EXPECT_EQ(widget->GetFieldFlags(), 4096);
}

} // namespace
} // namespace quillan
