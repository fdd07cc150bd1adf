/*
 * Drives markup annotations end to end on a one-page document built in memory: a highlight made
 * from the text selection, then a note with text. Both are found by hit-testing page points, and
 * the deletion goes through the current selection. The markup editor works on top of the document
 * editor, so each change becomes an undo step there, and the test walks those steps back until the
 * document counts as unmodified.
 */
#include "PDFViewerTesting.h"
#include "support/PDFTestFile.h"
#include "viewer/PDFCustomViewer.h"
#include "viewer/PDFViewerAnnotationEditor.h"
#include "viewer/PDFViewerDocumentEditor.h"
#include "viewer/PDFViewerSelectionController.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

std::string TextPage()
{
    test::TPDFTestFile file;
    file.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    file.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R "
                      "/Resources << /Font << /F1 5 0 R >> >> >>");
    // The baseline starts at (40, 200) with 24-point type, y pointing up, so (60, 210) falls
    // inside "Hello". In Helvetica the line is about 119 points wide and ends near x = 159, which
    // the bounds on the highlight's rectangle rely on.
    file.AddStream(4, "<< >>", "BT /F1 24 Tf 40 200 Td (Hello world) Tj ET");
    file.AddObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    file.AddXrefTable("/Size 6 /Root 1 0 R");
    return file.Data();
}

TEST(MarkingUp, TheSelectionIsMarkedSelectedDeletedAndUndone)
{
    test::TTemporaryPDF pdf({}, TextPage());
    test::TRecordingHost host;
    TPDFCustomViewer viewer(&host);
    viewer.LoadFromFile(pdf.Path());
    TPDFViewerDocumentEditor editor(viewer);
    editor.Reset();
    TPDFViewerAnnotationEditor markup(editor);
    EXPECT_EQ(markup.FStyle.Author, PDFViewerUserName());
    EXPECT_FALSE(markup.MarkSelection("Highlight")) << "nothing is selected";

    viewer.GetSelectionController().SelectAll();
    ASSERT_TRUE(markup.MarkSelection("Highlight"));
    EXPECT_TRUE(editor.IsModified());
    // The mark covers the words: found at a point of "Hello", not beside the line.
    ASSERT_TRUE(markup.Select(0, TPointF{60, 210}));
    const int32_t highlight = markup.GetSelected();
    EXPECT_FALSE(markup.IsNote(highlight));
    const TRectF rect = markup.GetRect(highlight);
    EXPECT_LT(rect.Left, 45);
    EXPECT_GT(rect.Right, 150);
    EXPECT_FALSE(markup.Select(0, TPointF{60, 100}));

    const int32_t note = markup.AddNote(0, TPointF{300, 280}, "Look");
    ASSERT_NE(note, 0);
    // The note was placed at (300, 280); this point lies 5 right of and 5 below it, so it hits the
    // note's body, not its exact anchor.
    ASSERT_TRUE(markup.Select(0, TPointF{305, 275}));
    EXPECT_TRUE(markup.IsNote(markup.GetSelected()));
    EXPECT_TRUE(markup.SetText(note, "Look here"));
    EXPECT_EQ(markup.GetText(note), "Look here");

    ASSERT_TRUE(markup.Select(0, TPointF{60, 210}));
    ASSERT_TRUE(markup.DeleteSelected());
    EXPECT_FALSE(markup.Select(0, TPointF{60, 210}));
    // The deletion and the missed hit leave nothing selected, so a second delete has no target and
    // reports false.
    EXPECT_FALSE(markup.DeleteSelected());

    // Undo takes the steps back one by one: the deletion, the text, the note, the highlight.
    ASSERT_TRUE(editor.Undo());
    EXPECT_TRUE(markup.Select(0, TPointF{60, 210}));
    ASSERT_TRUE(editor.Undo());
    // The note's number from before the undo still finds it, now with its first text.
    EXPECT_EQ(markup.GetText(note), "Look");
    ASSERT_TRUE(editor.Undo());
    EXPECT_FALSE(markup.Select(0, TPointF{305, 275}));
    ASSERT_TRUE(editor.Undo());
    EXPECT_FALSE(markup.Select(0, TPointF{60, 210}));
    EXPECT_FALSE(editor.IsModified());
}

} // namespace
} // namespace quillan
