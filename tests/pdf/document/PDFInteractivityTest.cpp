/*
 * Loads one-page documents with hand-written catalog entries and objects, then checks the
 * destinations, actions and bookmarks read from them. TInteractiveDocument does the loading, and
 * its Ref makes the indirect references that the Parse functions resolve through the catalog.
 * TRecordingController takes the viewer's place and notes each request as a line of text, so that
 * the run of a whole action chain can be compared with one list in order.
 */
#include "pdf/content/PageTestFile.h"

#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFAction.h"
#include "pdf/document/PDFCatalog.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFOutline.h"
#include "pdf/render/PDFEngine.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

using test::MakeFile;
using test::TTestPage;

// A one-page document (page 3, 200 x 200) with the given catalog entries and objects.
struct TInteractiveDocument {
    TPDFDocument Document;

    TInteractiveDocument(const std::string& catalogEntries, std::vector<std::pair<int32_t, std::string>> objects)
    {
        // Runs for each document built, so repeated calls in one process must be harmless.
        PDFInitializeEngine();
        TTestPage page;
        page.CatalogEntries = catalogEntries;
        page.Objects = std::move(objects);
        Document.Load(MakeFile(page));
    }

    TPDFCatalog* Catalog() { return Document.GetCatalog(); }
    // The caller owns the new reference. Where a test passes Ref(n).Get(), the temporary lives
    // until the end of that full expression, which covers the Parse call.
    static TPDFPtr<TPDFReference> Ref(int32_t number) { return MakePDF<TPDFReference>(number, 0); }
};

// Records what actions ask of the viewer.
struct TRecordingController : IPDFInteractivityController {
    std::vector<std::string> Calls;
    void ShowDocumentPosition(const TPDFTarget& target) override { Calls.push_back("Show " + std::to_string(target.FPageIndex)); }
    void OpenUri(const std::string& uri) override { Calls.push_back("Open " + uri); }
    void OpenFile(const std::string& fileName) override { Calls.push_back("File " + fileName); }
    void GoToFirstPage() override { Calls.push_back("First"); }
    void GoToLastPage() override { Calls.push_back("Last"); }
    void GoToNextPage() override { Calls.push_back("Next"); }
    void GoToPrevPage() override { Calls.push_back("Prev"); }
};

TEST(TPDFCustomDestination, EachKindGivesItsTarget)
{
    // One marker serves for a missing coordinate, width, height or zoom, and also for an unknown
    // page index.
    constexpr double none = PDFInvalidValue;
    struct TCase {
        std::string Array;
        TPDFTargetMode Mode;
        // A page given as a number is taken as a zero-based index without a check against the page
        // count, so 7 stays 7 in this one-page document. A reference that leads to no page gives
        // PDFInvalidValue.
        int32_t Page;
        double X, Y, Width, Height, Zoom;
    };
    // Single coordinates are capped to the 200 x 200 page, so 5000 becomes 200. A zoom of 0 and a
    // null both read as missing. The /FitR corners are put in order first: 300 400 100 200 gives
    // left 100 and top 400, width 300 - 100 = 200 and height 200 - 400 = -200, negative because it
    // runs downwards. This rectangle is not capped.
    const std::vector<TCase> cases = {
        {"[3 0 R /XYZ 100 700 0]", tmXYZ, 0, 100, 200, none, none, none}, // top capped to the page
        {"[3 0 R /XYZ 10 50 1.5]", tmXYZ, 0, 10, 50, none, none, 1.5},
        {"[3 0 R /XYZ null 50]", tmXYZ, 0, none, 50, none, none, none},
        {"[3 0 R /FitH 5000]", tmFitHorizontally, 0, none, 200, none, none, none},
        {"[3 0 R /FitBV 30]", tmFitBBoxVertically, 0, 30, none, none, none, none},
        {"[3 0 R /FitR 300 400 100 200]", tmFitRectangle, 0, 100, 400, 200, -200, none},
        {"[0 /Fit]", tmFit, 0, none, none, none, none, none},
        {"[7 /FitB]", tmFitBBox, 7, none, none, none, none, none},
        {"[99 0 R /Fit]", tmFit, PDFInvalidValue, none, none, none, none, none},
    };
    std::vector<std::pair<int32_t, std::string>> objects;
    // Case i becomes object 30 + i, the same sum that the loop below uses to fetch it.
    for (size_t i = 0; i < cases.size(); ++i)
        objects.emplace_back(30 + static_cast<int32_t>(i), cases[i].Array);
    TInteractiveDocument document("", objects);
    for (size_t i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.Array);
        auto destination = TPDFCustomDestination::Parse(document.Catalog(), TInteractiveDocument::Ref(30 + int32_t(i)).Get());
        ASSERT_TRUE(destination);
        const TPDFTarget target = destination->GetTarget();
        EXPECT_EQ(target.FMode, c.Mode);
        EXPECT_EQ(target.FPageIndex, c.Page);
        EXPECT_EQ(target.FX, c.X);
        EXPECT_EQ(target.FY, c.Y);
        EXPECT_EQ(target.FWidth, c.Width);
        EXPECT_EQ(target.FHeight, c.Height);
        EXPECT_EQ(target.FZoom, c.Zoom);
    }
}

TEST(TPDFCustomDestination, MalformedArraysAreFormatErrorsAndUnknownKindsNothing)
{
    // Callers have to handle two outcomes. An empty array or a surplus number, as in /FitH 1 2,
    // raises, while an unknown kind or a value that is no array gives an empty pointer.
    TInteractiveDocument document("", {{30, "[]"}, {31, "[3 0 R /FitH 1 2]"}, {32, "[3 0 R /Bogus]"}, {33, "(text)"}});
    EXPECT_THROW(TPDFCustomDestination::Parse(document.Catalog(), TInteractiveDocument::Ref(30).Get()), EPDFException);
    EXPECT_THROW(TPDFCustomDestination::Parse(document.Catalog(), TInteractiveDocument::Ref(31).Get()), EPDFException);
    EXPECT_FALSE(TPDFCustomDestination::Parse(document.Catalog(), TInteractiveDocument::Ref(32).Get()));
    EXPECT_FALSE(TPDFCustomDestination::Parse(document.Catalog(), TInteractiveDocument::Ref(33).Get()));
}

TEST(TPDFCatalog, NamedDestinationsComeFromTheNameTreeAndTheOldDictionary)
{
    // Node 40 lists itself as a kid, so the walk has to notice nodes it has already visited. The
    // leaves carry no limits and "intro" stands before "end", so a search that relies on sorted
    // names would miss entries. Values come as a direct array, a reference and a dictionary with
    // /D.
    TInteractiveDocument document("/Names <</Dests 40 0 R>> /Dests <</old [3 0 R /Fit] /intro [0 /Fit]>>",
                                  {{40, "<</Kids [41 0 R 42 0 R 40 0 R]>>"},
                                   {41, "<</Names [(intro) [3 0 R /FitH 20] (end) 43 0 R]>>"},
                                   {42, "<</Names [(chapter) <</D [3 0 R /XYZ 0 10 2]>>]>>"},
                                   {43, "[3 0 R /FitV 5]"}});
    TPDFCatalog& catalog = *document.Catalog();
    ASSERT_TRUE(catalog.GetDestination("intro"));
    EXPECT_EQ(catalog.GetDestination("intro")->GetTarget().FY, 20); // the tree wins over the old dictionary
    EXPECT_EQ(catalog.GetDestination("end")->GetTarget().FX, 5);
    EXPECT_EQ(catalog.GetDestination("chapter")->GetTarget().FZoom, 2);
    // Found only in the catalog's own /Dests dictionary, which is asked when the name tree has no
    // such name.
    EXPECT_EQ(catalog.GetDestination("old")->GetTarget().FMode, tmFit);
    EXPECT_EQ(catalog.GetDestination("missing"), nullptr);
}

TEST(TPDFCustomAction, ChainsRunDepthFirstEachActionOnce)
{
    TInteractiveDocument document("", {{50, "<</S /GoTo /D [3 0 R /Fit] /Next [51 0 R 52 0 R 51 0 R]>>"},
                                       {51, "<</Type /Action /S /Named /N /NextPage /Next 53 0 R>>"},
                                       {52, "<</S /Named /N /NextPage /Next 50 0 R>>"},
                                       {53, "<</S /URI /URI (https://example.com/a b)>>"},
                                       {54, "<</S /JavaScript /JS (app.alert\\(1\\)) /Next <</S /Launch /F (/bin/sh)>>>>"},
                                       {55, "<</Type /Annot /S /GoTo>>"}});
    TRecordingController controller;
    auto chain = TPDFCustomAction::Parse(document.Catalog(), TInteractiveDocument::Ref(50).Get());
    ASSERT_TRUE(chain);
    PDFExecuteActionChain(chain.Get(), controller);
    // Action 50 shows page 0, then 51 runs, followed by its own successor 53, and only then 52.
    // The second mention of 51 and the way back from 52 to 50 are skipped. Two "Next" calls remain
    // because 51 and 52 are different objects with equal content. The space in the address is
    // passed on unchanged.
    EXPECT_EQ(controller.Calls, (std::vector<std::string>{"Show 0", "Next", "Open https://example.com/a b", "Next"}));

    // Scripts are read but never run; a program is only named to the viewer, which decides.
    TRecordingController untouched;
    auto script = TPDFCustomAction::Parse(document.Catalog(), TInteractiveDocument::Ref(54).Get());
    ASSERT_TRUE(script);
    PDFExecuteActionChain(script.Get(), untouched);
    EXPECT_EQ(untouched.Calls, (std::vector<std::string>{"File /bin/sh"}));
    EXPECT_EQ(static_cast<TPDFJavaScriptAction&>(*script).FScript, "app.alert(1)");
    // Checked with ASSERT because the next line reads element 0. A single dictionary under /Next
    // counts as a list of one.
    ASSERT_EQ(script->GetNext().size(), 1u);
    EXPECT_EQ(static_cast<TPDFExternalAction&>(*script->GetNext()[0]).FFileName, "/bin/sh");

    // The kind /GoTo is known, but /Type says /Annot. A wrong Type raises, whereas a missing one
    // is accepted, as in actions 50 and 52.
    EXPECT_THROW(TPDFCustomAction::Parse(document.Catalog(), TInteractiveDocument::Ref(55).Get()), EPDFException);
}

TEST(TPDFOutlineTree, ListsBookmarksDepthFirstEvenWhenClosedOrDamaged)
{
    // Bookmark 61 has a negative count, which marks it as closed, yet its child 62 must still be
    // listed directly after it and before 63.
    TInteractiveDocument document(
        "/Outlines 60 0 R /Names <</Dests <</Names [(there) [0 /FitH 10]]>>>>",
        {{60, "<</Type /Outlines /First 61 0 R /Last 63 0 R /Count 3>>"},
         {61, "<</Title (One) /Parent 60 0 R /Next 63 0 R /First 62 0 R /Last 62 0 R /Count -1 /C [1 0 0] /F 3 "
              "/Dest (there)>>"},
         {62, "<</Title <FEFF00C9> /Parent 61 0 R /A <</S /GoTo /D [3 0 R /Fit]>>>>"},
         // The chain leads back to the first bookmark: it ends there.
         {63, "<</Title (Two) /Parent 60 0 R /Prev 61 0 R /Next 61 0 R>>"}});
    TPDFOutlineTree tree;
    tree.Read(document.Catalog());
    const auto& items = tree.GetItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].FTitle, "One");
    EXPECT_EQ(items[1].FTitle, "\xC3\x89");
    EXPECT_EQ(items[2].FTitle, "Two");
    EXPECT_EQ(items[1].FParentID, items[0].FID);
    // Parent 0 marks a top-level item. Children carry the FID of their parent, which lets a viewer
    // rebuild the tree from the flat list.
    EXPECT_EQ(items[2].FParentID, 0);
    EXPECT_TRUE(items[0].FHasChildren);
    EXPECT_TRUE(items[0].FOutline->FClosed);
    // The components 1 0 0 become opaque red, with alpha in the highest byte.
    EXPECT_EQ(items[0].FColor, 0xFFFF0000u);
    // The value 3 has both flag bits set: 1 is italic and 2 is bold.
    EXPECT_TRUE(items[0].FIsItalic && items[0].FIsBold);
    // The target comes from a /Dest name looked up in the name tree, while the next item takes its
    // target from a GoTo action; GetOperation covers both.
    EXPECT_EQ(items[0].FOutline->GetOperation().GetTarget().FY, 10);
    EXPECT_EQ(items[1].FOutline->GetOperation().GetTarget().FMode, tmFit);
    // This bookmark has neither /Dest nor /A, which gives an operation that is not valid instead
    // of an error.
    EXPECT_FALSE(items[2].FOutline->GetOperation().IsValid());
}

} // namespace
} // namespace quillan
