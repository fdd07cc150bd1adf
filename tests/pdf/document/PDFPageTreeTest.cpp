/*
 * Checks how a document's page tree becomes a list of pages and what each page then offers:
 * inherited attributes, boxes, the mapping to the device, content data and a lock. Most tests
 * write a small file with TTestDocument, read its catalog and ask the resulting TPDFPages; those
 * on very deep or heavily shared trees put objects straight into a repository. Later tests cover
 * the state object, which reports changes of rotation, and the registry that makes objects by
 * class name. The closing part uses a tree of 1500 pages to check that pages are found by the
 * nodes' counts, and that a wrong count leads to a walk of the whole tree.
 */
#include "DocumentTestFile.h"
#include "support/PDFAllocationPeak.h"

#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFWarnings.h"
#include "pdf/base/PDFStructureParser.h"
#include "pdf/document/PDFDocumentState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace quillan {
namespace {

using test::Object;
using test::PageNumbers;
using test::Stream;
using test::TTestDocument;

// ---------------------------------------------------------------------------------------
// Tree shapes

TEST(PageTree, ShapesGivePagesInTreeOrderOrFailTheLoad)
{
    // One tree and what reading it should give. Pages is compared just for trees that load; the
    // rows that fail leave it empty.
    struct Case {
        std::string Name;
        std::vector<test::TTestObject> Objects;
        std::vector<int32_t> Pages; // object numbers in order
        bool Fails = false;
    };
    const std::string catalog = "<</Type /Catalog /Pages 2 0 R>>";
    // A repeated node is judged by what it holds. One without pages, or one that leads back to a
    // node already being walked, is passed over, while a page reached twice fails the whole load.
    // In the row that leads back to the root, node 3 lists the root, itself and page 5, so 5 comes
    // out before 4, the root's second kid.
    const std::vector<Case> cases = {
        {"pages in tree order through nested nodes",
         {Object(1, catalog), Object(2, "<</Type /Pages /Kids [3 0 R 4 0 R 5 0 R]>>"), Object(3, "<</Type /Page>>"),
          Object(4, "<</Type /Pages /Kids [6 0 R 7 0 R]>>"), Object(5, "<</Type /Page>>"), Object(6, "<</Type /Page>>"),
          Object(7, "<</Type /Page>>")},
         {3, 6, 7, 5}},
        {"a tree that is a single page", {Object(1, catalog), Object(2, "<</Type /Page /MediaBox [0 0 10 10]>>")}, {2}},
        {"a root without Type still has kids",
         {Object(1, catalog), Object(2, "<</Kids [3 0 R]>>"), Object(3, "<</Type /Page>>")},
         {3}},
        {"a kid without Type is a page",
         {Object(1, catalog), Object(2, "<</Type /Pages /Kids [3 0 R]>>"), Object(3, "<</MediaBox [0 0 5 5]>>")},
         {3}},
        {"kids that do not resolve are skipped",
         {Object(1, catalog), Object(2, "<</Type /Pages /Kids [99 0 R 3 0 R (text) <</Type /Page>> 4 0 R]>>"),
          Object(3, "<</Type /Page>>"), Object(4, "42")},
         {3}},
        {"a kid leading back to the root is skipped",
         {Object(1, catalog), Object(2, "<</Type /Pages /Kids [3 0 R 4 0 R]>>"),
          Object(3, "<</Type /Pages /Kids [2 0 R 3 0 R 5 0 R]>>"), Object(4, "<</Type /Page>>"),
          Object(5, "<</Type /Page>>")},
         {5, 4}},
        {"a node shared by two parents without pages is skipped the second time",
         {Object(1, catalog), Object(2, "<</Type /Pages /Kids [3 0 R 4 0 R 3 0 R]>>"),
          Object(3, "<</Type /Pages /Kids []>>"), Object(4, "<</Type /Page>>")},
         {4}},
        {"a page listed twice", {Object(1, catalog), Object(2, "<</Type /Pages /Kids [3 0 R 3 0 R]>>"), Object(3, "<</Type /Page>>")}, {}, true},
        {"a page listed twice through two nodes",
         {Object(1, catalog), Object(2, "<</Type /Pages /Kids [3 0 R 4 0 R]>>"), Object(3, "<</Type /Pages /Kids [5 0 R]>>"),
          Object(4, "<</Type /Pages /Kids [5 0 R]>>"), Object(5, "<</Type /Page>>")},
         {},
         true},
        {"a node with pages listed twice",
         {Object(1, catalog), Object(2, "<</Type /Pages /Kids [3 0 R 3 0 R]>>"), Object(3, "<</Type /Pages /Kids [4 0 R]>>"),
          Object(4, "<</Type /Page>>")},
         {},
         true},
        {"no Pages in the catalog", {Object(1, "<</Type /Catalog>>")}, {}, true},
        {"Pages that is not a dictionary", {Object(1, "<</Type /Catalog /Pages 2 0 R>>"), Object(2, "[3 0 R]")}, {}, true},
        {"Pages that does not resolve", {Object(1, "<</Type /Catalog /Pages 7 0 R>>")}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestDocument document(c.Objects);
        if (c.Fails) {
            // A tree that cannot be used raises while the catalog is read, not later when a page
            // is asked for.
            EXPECT_THROW(document.ReadCatalog(), EPDFAbortException);
            continue;
        }
        TPDFPtr<TPDFCatalog> read = document.ReadCatalog();
        ASSERT_TRUE(read->GetPages());
        // Compared by pointer: the catalog keeps the very dictionary it was read from.
        EXPECT_EQ(read->GetDictionary(), document.CatalogDictionary.Get());
        EXPECT_EQ(PageNumbers(*read->GetPages()), c.Pages);
    }
}

TEST(PageTree, MissingCatalogIsAFormatError)
{
    auto catalog = MakePDF<TPDFCatalog>();
    // With no dictionary to read, the catalog raises the same exception as for an unusable tree,
    // so a caller has one kind of failure to handle.
    EXPECT_THROW(catalog->Read(nullptr), EPDFAbortException);
}

TEST(PageTree, ListLookupsAndIndexErrors)
{
    // The kids are listed as 4, 3, so order in the tree and order of object numbers disagree. A
    // lookup that mixed up index and number would return the wrong page.
    TTestDocument document({Object(1, "<</Type /Catalog /Pages 2 0 R>>"), Object(2, "<</Type /Pages /Kids [4 0 R 3 0 R]>>"),
                            Object(3, "<</Type /Page>>"), Object(4, "<</Type /Page>>")});
    TPDFPtr<TPDFCatalog> catalog = document.ReadCatalog();
    TPDFPages& pages = *catalog->GetPages();
    ASSERT_EQ(pages.GetCount(), 2);
    TPDFPage* first = pages.GetPage(0);
    TPDFPage* second = pages.GetPage(1);
    EXPECT_EQ(pages.FindPage(4), first);
    EXPECT_EQ(pages.FindPage(3), second);
    // Object 2 exists, but it is a node and not a page, so the search by number does not find it.
    EXPECT_EQ(pages.FindPage(2), nullptr);
    EXPECT_EQ(pages.IndexOf(second), 1);
    EXPECT_EQ(pages.IndexOf(nullptr), -1);
    // The valid indexes are 0 and 1. The values cover one below the range, the count itself and
    // one far past it.
    for (int index : {-1, 2, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(pages.GetPage(index), EPDFIndexError);
    }
    // A page's parent chain ends at the root.
    EXPECT_EQ(first->GetParent()->GetParent(), &pages);

    // Reading again replaces the list.
    catalog->Read(document.CatalogDictionary.Get());
    // Asked through the catalog again, because the reference and the page pointers taken above
    // belong to the list that was just replaced.
    EXPECT_EQ(catalog->GetPages()->GetCount(), 2);
    // Clearing has to empty the lookup by object number together with the list, or FindPage would
    // return a page that is gone.
    catalog->GetPages()->Clear();
    EXPECT_EQ(catalog->GetPages()->GetCount(), 0);
    EXPECT_EQ(catalog->GetPages()->FindPage(4), nullptr);
}

// Dictionaries of a tree 100000 levels deep, put straight into a repository: node i is
// object 2i + 2 and lists its page 2i + 3 (the first few hundred levels) and the next node.
TEST(PageTree, AbsurdlyDeepTreeIsCutAtTheDepthLimit)
{
    // Far more levels than the limit, so a walk that followed them all by recursion would risk
    // running out of stack.
    constexpr int32_t Levels = 100000;
    // Has to stay larger than MaxDepth + 1. The pages then run on below the cut, and the page
    // count shows where the walk stopped and not where the pages ended.
    constexpr int32_t LevelsWithPages = 300;
    auto repository = MakePDF<TPDFDocumentRepository>(std::string());
    auto add = [&](int32_t number, const TPDFPtr<TPDFReaderDictionary>& dictionary) {
        // The number is set by hand because no parser reads these dictionaries, and the page list
        // identifies its pages by it.
        dictionary->FNumber = number;
        repository->Add(number, dictionary, true);
    };
    auto named = [&](const char* type) {
        auto dictionary = MakePDF<TPDFReaderDictionary>(repository.Get());
        dictionary->Add("Type", MakePDF<TPDFName>(type));
        return dictionary;
    };
    for (int32_t level = 0; level < Levels; ++level) {
        // Level 0 is object 2 with page 3, level 1 is object 4 with page 5, and so on, so nodes
        // have even numbers and pages odd ones.
        int32_t number = 2 * level + 2;
        auto node = named("Pages");
        auto kids = MakePDF<TPDFArray>();
        // The page goes into Kids before the next node, so the pages come out in order of depth
        // and the last one in the list is the deepest.
        if (level < LevelsWithPages) {
            kids->Add(number + 1, 0);
            add(number + 1, named("Page"));
        }
        if (level + 1 < Levels)
            kids->Add(number + 2, 0);
        node->Add("Kids", kids);
        // The root alone carries a rotation and a media box. The deepest page can get its values
        // from nowhere else, so the checks at the end cover inheritance along the whole chain.
        if (level == 0) {
            node->Add("Rotate", 90);
            node->Add("MediaBox", TRectF{0, 400, 300, 0});
        }
        add(number, node);
    }
    auto root = named("Catalog");
    root->Add("Pages", MakePDF<TPDFReference>(2, 0));
    add(1, root);

    auto catalog = MakePDF<TPDFCatalog>();
    catalog->Read(root.Get());
    TPDFPages& pages = *catalog->GetPages();
    // The root's page and one page for each of the MaxDepth levels of nodes below it.
    ASSERT_EQ(pages.GetCount(), TPDFPageTreeObjectList::MaxDepth + 1);
    EXPECT_EQ(pages.GetPage(0)->FNumber, 3);
    // The page on level MaxDepth has the number 2 * MaxDepth + 3 by the numbering above. Its box
    // of 300 x 400 is turned by 90 degrees, which makes the size 400 x 300.
    TPDFPage* deepest = pages.GetPage(pages.GetCount() - 1);
    EXPECT_EQ(deepest->FNumber, 2 * TPDFPageTreeObjectList::MaxDepth + 3);
    EXPECT_EQ(deepest->GetRotationAngle(), 90);
    EXPECT_EQ(deepest->GetSize(), (TSizeF{400, 300}));
}

TEST(PageTree, NodesSharingKidsAreNotWalkedExponentially)
{
    // 60 levels whose nodes each list the next one twice: 2^60 paths, one node per level.
    auto repository = MakePDF<TPDFDocumentRepository>(std::string());
    // Reads objects from text without a file around them, which keeps the dictionaries below
    // short.
    TPDFStructureParser parser(repository.Get());
    auto add = [&](int32_t number, const std::string& text) {
        TPDFBasePtr object = parser.ReadObject(text, 0);
        object->FNumber = number;
        repository->Add(number, object, true);
    };
    constexpr int32_t Levels = 60;
    // The nodes are objects 2 to 61, each naming its successor twice; the last has an empty Kids
    // array. None of them holds a page, since a node with pages listed twice would fail the load
    // instead.
    for (int32_t node = 2; node < Levels + 2; ++node) {
        std::string next = std::to_string(node + 1) + " 0 R";
        add(node, node + 1 < Levels + 2 ? "<</Type /Pages /Kids [" + next + " " + next + "]>>" : "<</Type /Pages /Kids []>>");
    }
    add(1, "<</Type /Catalog /Pages 2 0 R>>");
    auto catalog = MakePDF<TPDFCatalog>();
    catalog->Read(PDFCast<TPDFReaderDictionary>(repository->GetDictionary(1)).Get());
    // Reaching this line is the real test, as a walk along 2^60 paths would not end.
    EXPECT_EQ(catalog->GetPages()->GetCount(), 0);
}

// ---------------------------------------------------------------------------------------
// Inherited attributes and geometry

TEST(PageTree, AttributesAreInheritedFromTheNodes)
{
    // Root, Middle and Page are entries added to the three levels of one fixed tree. Rotation is
    // the value as written or inherited, Normalized the same angle brought into 0 to 359, so -90
    // stays -90 in the first and is 270 in the second.
    struct Case {
        std::string Name;
        std::string Root;
        std::string Middle;
        std::string Page;
        int32_t Rotation;
        int32_t Normalized;
        TRectF Bounds; // Left, Top, Right, Bottom
        TSizeF Size;
        int32_t UserUnit;
    };
    const TRectF a4{0, 842, 595, 0};
    const TRectF letter{0, 792, 612, 0};
    // Rotate and MediaBox come from the nearest level that has a usable value, CropBox from the
    // page alone, and UserUnit from the parent when the page says 0 but not when the entry is
    // missing. A crop box is cut to the media box: [-50 900 100 700] on a 595 x 842 page leaves 0
    // to 100 across and 700 to 842 up, so 100 x 142. Without a media box the cut is made against
    // 612 x 792, which turns [500 700 700 900] into 112 x 92.
    const std::vector<Case> cases = {
        {"own Rotate wins over the node's", "/Rotate 180 /MediaBox [0 0 595 842]", "", "/Rotate 90", 90, 90, a4, {842, 595}, 1},
        {"Rotate comes from the node", "/Rotate 180 /MediaBox [0 0 595 842]", "", "", 180, 180, a4, {595, 842}, 1},
        {"no Rotate anywhere is 0", "/MediaBox [0 0 595 842]", "", "", 0, 0, a4, {595, 842}, 1},
        {"the nearest node's Rotate wins", "/Rotate 90 /MediaBox [0 0 595 842]", "/Rotate 0", "", 0, 0, a4, {595, 842}, 1},
        {"Rotate through two levels", "/Rotate 90 /MediaBox [0 0 595 842]", "", "", 90, 90, a4, {842, 595}, 1},
        {"Rotate 270 exchanges width and height", "", "", "/Rotate 270 /MediaBox [0 0 612 792]", 270, 270, {0, 792, 612, 0}, {792, 612}, 1},
        {"Rotate -90 is 270", "", "", "/Rotate -90 /MediaBox [0 0 612 792]", -90, 270, {0, 792, 612, 0}, {792, 612}, 1},
        {"Rotate 450 is 90", "", "", "/Rotate 450 /MediaBox [0 0 612 792]", 450, 90, {0, 792, 612, 0}, {792, 612}, 1},
        {"own crop box is the bounds", "/MediaBox [0 0 595 842]", "", "/CropBox [0 0 500 500]", 0, 0, {0, 500, 500, 0}, {500, 500}, 1},
        {"crop boxes are not inherited", "/MediaBox [0 0 595 842] /CropBox [0 0 10 10]", "", "", 0, 0, a4, {595, 842}, 1},
        {"corners in any order", "", "", "/MediaBox [612 792 10 20]", 0, 0, {612, 792, 10, 20}, {602, 772}, 1},
        {"no media box anywhere is US Letter", "", "", "", 0, 0, letter, {612, 792}, 1},
        {"a media box without area is US Letter", "/MediaBox [0 0 595 842]", "", "/MediaBox [0 0 595 0]", 0, 0, letter,
         {612, 792}, 1},
        {"a media box of garbage is US Letter", "", "", "/MediaBox [0 0 /Width (842)]", 0, 0, letter, {612, 792}, 1},
        {"a media box past the float range is US Letter", "", "", "/MediaBox [-1e39 0 1e39 842]", 0, 0, letter, {612, 792}, 1},
        {"a crop box outside the media box is ignored", "/MediaBox [0 0 595 842]", "", "/CropBox [600 0 700 100]", 0, 0, a4,
         {595, 842}, 1},
        {"a crop box without area is ignored", "/MediaBox [0 0 595 842]", "", "/CropBox [10 10 10 500]", 0, 0, a4, {595, 842}, 1},
        {"the crop box is clipped to the media box", "/MediaBox [0 0 595 842]", "", "/CropBox [-50 900 100 700]", 0, 0,
         {0, 842, 100, 700}, {100, 142}, 1},
        {"a crop box on a page without media box meets US Letter", "", "", "/CropBox [500 700 700 900]", 0, 0,
         {500, 792, 612, 700}, {112, 92}, 1},
        {"UserUnit rounds half to even", "", "", "/UserUnit 2.5", 0, 0, letter, {612, 792}, 2},
        {"UserUnit 3.5 rounds up", "", "", "/UserUnit 3.5", 0, 0, letter, {612, 792}, 4},
        {"UserUnit 0 takes the parent's", "", "/UserUnit 3", "/UserUnit 0", 0, 0, letter, {612, 792}, 3},
        {"a missing UserUnit is 1", "", "/UserUnit 3", "", 0, 0, letter, {612, 792}, 1},
        {"a damaged Rotate or box counts as missing", "/Rotate 90 /MediaBox [0 0 595 842]", "",
         "/Rotate /Left /MediaBox /Letter /CropBox 5", 90, 90, a4, {842, 595}, 1},
        {"a null Rotate counts as missing", "/Rotate 180", "", "/Rotate null", 180, 180, letter, {612, 792}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The root is object 2, the middle node object 3 and the page object 4, so a value given
        // on the root has to pass through the middle node to reach the page.
        TTestDocument document({Object(1, "<</Type /Catalog /Pages 2 0 R>>"), Object(2, "<</Type /Pages /Kids [3 0 R] " + c.Root + ">>"),
                                Object(3, "<</Type /Pages /Kids [4 0 R] " + c.Middle + ">>"),
                                Object(4, "<</Type /Page " + c.Page + ">>")});
        TPDFPtr<TPDFCatalog> catalog = document.ReadCatalog();
        // The lines below take page 0, so the tree must have given exactly one page.
        ASSERT_EQ(catalog->GetPages()->GetCount(), 1);
        TPDFPage* page = catalog->GetPages()->GetPage(0);
        EXPECT_EQ(page->GetRotationAngle(), c.Rotation);
        EXPECT_EQ(page->GetNormalizedRotationAngle(), c.Normalized);
        // The bounds stay in page space whatever the rotation; the size is the one that exchanges
        // width and height for a quarter turn.
        EXPECT_EQ(page->GetBounds(), c.Bounds);
        EXPECT_EQ(page->GetSize(), c.Size);
        EXPECT_EQ(page->GetUserUnit(), c.UserUnit);
    }
}

// The factor from page units to device pixels is UserUnit * dpi / 72 for each axis: 2 * 96 / 72
// across and 2 * 144 / 72 = 4 up. The root of this tree is itself the page.
TEST(PageGeometry, UserSpaceFactorAndTextMargins)
{
    TTestDocument document({Object(1, "<</Type /Catalog /Pages 2 0 R>>"), Object(2, "<</Type /Page /UserUnit 2 /MediaBox [0 0 10 10]>>")});
    TPDFPtr<TPDFCatalog> catalog = document.ReadCatalog();
    TPDFPage* page = catalog->GetPages()->GetPage(0);
    TPointF factor = page->UserSpaceFactor({96, 144});
    EXPECT_FLOAT_EQ(factor.X, 2.0f * 96 / 72);
    EXPECT_FLOAT_EQ(factor.Y, 4.0f);
    TPointF margins = page->GetTextExpansionFactor({2, 0.5f});
    EXPECT_FLOAT_EQ(margins.X, 7.5f);
    EXPECT_FLOAT_EQ(margins.Y, 10.0f);
}

TEST(PageGeometry, UserSpaceMappingForEachRotation)
{
    // A 600 x 800 page at 72 dpi, scale 2, drawn at (10, 20): the point (100, 300).
    struct Case {
        int32_t PageRotate;
        TPDFViewRotation View;
        // The page's own rotation plus the view's, taken modulo 360. The view values turn the
        // other way from what their names suggest: raMinus90 adds 90 and raPlus90 adds 270. So a
        // page at 90 with raPlus90 comes to 360, which is 0, and 270 with ra180 comes to 450,
        // which is 90.
        int32_t Angle;
        TPointF Device;
    };
    // Without a turn the point lands at x = 10 + 100 * 2 = 210 and, since page y runs up and
    // device y down, y = 20 + (800 - 300) * 2 = 1020. At 90 degrees the axes change places: x = 10
    // + 300 * 2 = 610 and y = 20 + 100 * 2 = 220. At 180 both directions flip, giving 1010 and
    // 620, and at 270 the axes change places and flip.
    const std::vector<Case> cases = {
        {0, ra0, 0, {210, 1020}},
        {0, raMinus90, 90, {610, 220}},
        {0, ra180, 180, {1010, 620}},
        {0, raPlus90, 270, {1010, 1020}},
        {90, ra0, 90, {610, 220}},
        {90, raPlus90, 0, {210, 1020}},
        {270, ra180, 90, {610, 220}},
        {-90, ra0, 270, {1010, 1020}},
        // 2147483600 turns by 80 degrees, which maps as no turn; the view's 90 more must not
        // overflow on the way.
        {2147483600, raMinus90, 170, {210, 1020}},
    };
    // At 72 dpi and a UserUnit of 1 a page unit is one pixel, so the scale of 2 is the one factor
    // in the expected points.
    const TPointF dpi{72, 72};
    const TPointF scale{2, 2};
    // The rectangle fits the unturned page, 600 * 2 by 800 * 2. The expected points work out from
    // its left and top alone, also where the page is turned.
    const TRectF screen{10, 20, 1210, 1620};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Rotate " << c.PageRotate << " view " << int(c.View));
        TTestDocument document({Object(1, "<</Type /Catalog /Pages 2 0 R>>"),
                                Object(2, "<</Type /Page /MediaBox [0 0 600 800] /Rotate " + std::to_string(c.PageRotate) + ">>")});
        TPDFPtr<TPDFCatalog> catalog = document.ReadCatalog();
        TPDFPage* page = catalog->GetPages()->GetPage(0);
        EXPECT_EQ(page->CalculateRotationAngle(c.View), c.Angle);

        TPointF device = page->ToUserSpace(TPointF{100, 300}, dpi, c.View, screen, scale);
        EXPECT_FLOAT_EQ(device.X, c.Device.X);
        EXPECT_FLOAT_EQ(device.Y, c.Device.Y);
        // There and back again for an inner point, two opposite corners and a point with
        // fractions. Resolution and scale differ between the axes here, so an inverse that takes
        // the factor of the wrong axis after a quarter turn does not return to the start. The
        // tolerance allows for float rounding.
        for (TPointF point : {TPointF{100, 300}, TPointF{0, 0}, TPointF{600, 800}, TPointF{12.5f, 777.25f}}) {
            TPointF back = page->FromUserSpace(page->ToUserSpace(point, {96, 120}, c.View, screen, {1.5f, 0.75f}), {96, 120}, c.View,
                                               screen, {1.5f, 0.75f});
            EXPECT_NEAR(back.X, point.X, 1e-3);
            EXPECT_NEAR(back.Y, point.Y, 1e-3);
        }

        // A rectangle comes out ordered on the device, and its corners map back.
        TRectF rect{100, 700, 300, 600};
        // In page space the top, 700, is the larger y, while on the device the top must be the
        // smaller one. The result has to be ordered for every turn, as it may be used as a drawing
        // rectangle.
        TRectF onDevice = page->ToUserSpace(rect, dpi, c.View, screen, scale);
        EXPECT_LE(onDevice.Left, onDevice.Right);
        EXPECT_LE(onDevice.Top, onDevice.Bottom);
        TRectF corners = page->FromUserSpace(onDevice, dpi, c.View, screen, scale);
        // Ordering on the device loses which corner was which, so the way back may return left and
        // right or top and bottom exchanged. Sorting each axis compares the extents alone.
        std::vector<float> xs{corners.Left, corners.Right};
        std::vector<float> ys{corners.Top, corners.Bottom};
        std::sort(xs.begin(), xs.end());
        std::sort(ys.begin(), ys.end());
        EXPECT_EQ(xs, (std::vector<float>{100, 300}));
        EXPECT_EQ(ys, (std::vector<float>{600, 700}));
    }
}

// ---------------------------------------------------------------------------------------
// Page data

TEST(PageData, ContentsAreConcatenatedWithASpaceAfterEachStream)
{
    // Contents is pasted into the page dictionary, so a row can point at the fixed objects 5 to 9
    // or give a value of its own.
    struct Case {
        std::string Name;
        std::string Contents; // the page dictionary's entry, or empty for none
        std::string Data;
    };
    // The space after each stream keeps tokens apart: without it the "ET" that ends one stream and
    // the "0" that begins the next would join into "ET0". An entry that is not a stream adds
    // nothing, not even the space.
    const std::vector<Case> cases = {
        {"an array of two streams", "/Contents [5 0 R 6 0 R]", "BT /F1 12 Tf ET 0 0 m 10 10 l S "},
        {"one stream", "/Contents 5 0 R", "BT /F1 12 Tf ET "},
        {"a reference to an array", "/Contents 7 0 R", "BT /F1 12 Tf ET 0 0 m 10 10 l S "},
        {"array elements that are not streams are skipped", "/Contents [5 0 R 8 0 R 99 0 R (x) 6 0 R]", "BT /F1 12 Tf ET 0 0 m 10 10 l S "},
        {"a stream whose definition cannot be read is skipped", "/Contents [9 0 R 6 0 R]", "0 0 m 10 10 l S "},
        {"a lone unreadable stream leaves the page empty", "/Contents 9 0 R", ""},
        {"no Contents", "", ""},
        {"an empty dictionary", "/Contents <<>>", ""},
        {"a reference to a plain dictionary", "/Contents 8 0 R", ""},
        {"an empty array", "/Contents []", ""},
        {"a number", "/Contents 12", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Object 5 is a plain stream, 6 a compressed one, 7 an array naming both, 8 a dictionary
        // without a stream and 9 a stream that cannot be read. There is no object 99, so that
        // reference leads nowhere.
        TTestDocument document({Object(1, "<</Type /Catalog /Pages 2 0 R>>"), Object(2, "<</Type /Pages /Kids [3 0 R]>>"),
                                Object(3, "<</Type /Page " + c.Contents + ">>"), Stream(5, "<<>>", "BT /F1 12 Tf ET"),
                                Stream(6, "<<>>", "0 0 m 10 10 l S", true), Object(7, "[5 0 R 6 0 R]"), Object(8, "<</A 1>>"),
                                // Text after "stream" on its line is a format error.
                                Object(9, "<</Length 3>>\nstream junk\nabc\nendstream")});
        TPDFPtr<TPDFCatalog> catalog = document.ReadCatalog();
        TPDFPtr<TPDFPageData> data = catalog->GetPages()->GetPage(0)->GetData();
        // Data and contents exist even for a page with nothing to show, so a caller gets an empty
        // string and not a null object.
        ASSERT_TRUE(data);
        ASSERT_TRUE(data->GetContents());
        EXPECT_EQ(data->GetContents()->GetData(), c.Data);
    }
}

TEST(PageData, BlankRunsBetweenTokensAreHeldAsOneByteAsTheStreamsDecode)
{
    // The parser reads a run of white space between tokens as one separator; inside strings
    // and comments, and from an inline image on, every byte stays.
    using namespace std::string_literals;
    // First and Second are the two streams of one page; Data is what they become together,
    // separators included.
    struct Case {
        std::string Name;
        std::string First;
        std::string Second;
        std::string Data;
    };
    // The byte kept is the first of the run, so "0", carriage return, line feeds, tab, form feed
    // and space before "m" leaves just the carriage return. What the scan knows must carry over
    // from one stream to the next: the open string keeps its two spaces, the separator and two
    // more, five in all. After BI nothing is shortened, because the bytes of an image cannot be
    // told from white space.
    const std::vector<Case> cases = {
        {"runs between tokens", "1 \0\0\0 0\r\n\n\t\f m"s, "", "1 0\rm "},
        {"strings keep theirs, escapes and nesting included",
         "(a  (b  \\)  c)  d)   Tj", "", "(a  (b  \\)  c)  d) Tj "},
        {"comments keep theirs, parentheses in them do not open strings", "%  ( x\n   (y  z) Tj", "",
         "%  ( x\n (y  z) Tj "},
        {"a string running on into the next stream, the streams' separator included", "(a  ", "  b) Tj    q",
         "(a     b) Tj q "},
        {"from an inline image on", "q   BI /W 1 /H 1 /BPC 8 /CS /G ID \0  \0 EI   Q"s, "  q",
         "q BI /W 1 /H 1 /BPC 8 /CS /G ID \0  \0 EI   Q   q "s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The first stream is compressed and the second is not, so shortening has to work on both
        // ways in and across the change between them.
        TTestDocument document({Object(1, "<</Type /Catalog /Pages 2 0 R>>"), Object(2, "<</Type /Pages /Kids [3 0 R]>>"),
                                Object(3, "<</Type /Page /Contents [4 0 R 5 0 R]>>"), Stream(4, "<<>>", c.First, true),
                                Stream(5, "<<>>", c.Second)});
        TPDFPtr<TPDFCatalog> catalog = document.ReadCatalog();
        EXPECT_EQ(catalog->GetPages()->GetPage(0)->GetData()->GetContents()->GetData(), c.Data);
    }

    // Sixty-four megabytes of zeros between two operators are held as one byte.
    TTestDocument bomb({Object(1, "<</Type /Catalog /Pages 2 0 R>>"), Object(2, "<</Type /Pages /Kids [3 0 R]>>"),
                        Object(3, "<</Type /Page /Contents 4 0 R>>"),
                        Stream(4, "<<>>", "q" + std::string(size_t{64} << 20, '\0') + "Q", true)});
    // The page data is held by its own pointer, as the catalog it came from is a temporary that
    // ends with this statement.
    TPDFPtr<TPDFPageData> data = bomb.ReadCatalog()->GetPages()->GetPage(0)->GetData();
    size_t peak = 0;
    std::string held;
    {
        // The measurement covers this block alone. Building the file above needed the full 64
        // megabytes, which must not count.
        test::TPDFAllocationPeak measured;
        held = data->GetContents()->GetData();
        peak = measured.Get();
    }
    // The zero byte is kept as it is and not turned into a space, since it is the first byte of
    // the run.
    EXPECT_EQ(held, "q\0Q "s);
    // The limit is an eighth of the decoded size. It can be met just by shortening runs while the
    // stream is being decoded; decoding everything first and shrinking it afterwards would pass
    // the check on the text but not this one. Where allocations cannot be measured, the check is
    // left out.
    if (test::TPDFAllocationPeak::Available()) {
        EXPECT_LE(peak, size_t{8} << 20);
    }
}

TEST(PageData, UnreadablePageObjectGivesAnEmptyPageWithAWarning)
{
    // Object 4 has text after the word "stream" on its line, which is a format error, so its
    // dictionary is lost although it names the same contents as its neighbours.
    TTestDocument document({Object(1, "<</Type /Catalog /Pages 2 0 R>>"), Object(2, "<</Type /Pages /Kids [3 0 R 4 0 R 5 0 R]>>"),
                            Object(3, "<</Type /Page /Contents 6 0 R>>"),
                            Object(4, "<</Type /Page /Contents 6 0 R /Length 3>>\nstream junk\nabc\nendstream"),
                            Object(5, "<</Type /Page /Contents 6 0 R>>"), Stream(6, "<<>>", "q Q")});
    TPDFWarningLog log;
    // Set up before the catalog is read, because the warning is raised during the walk of the
    // tree. The log is declared first so that it outlives the scope that points to it.
    TPDFWarningScope scope(&log);
    TPDFPtr<TPDFCatalog> catalog = document.ReadCatalog();
    TPDFPages& pages = *catalog->GetPages();
    // The damaged page keeps its place, so the pages after it do not move up and page numbers
    // still match the file.
    EXPECT_EQ(PageNumbers(pages), (std::vector<int32_t>{3, 4, 5}));
    ASSERT_EQ(log.GetWarnings().size(), 1u);
    EXPECT_EQ(log.GetWarnings()[0].Kind, "page tree");
    EXPECT_EQ(pages.GetPage(1)->GetData()->GetContents()->GetData(), "");
    // The page after the damaged one reads the shared content stream as usual; the damage stays
    // with its own page.
    EXPECT_EQ(pages.GetPage(2)->GetData()->GetContents()->GetData(), "q Q ");
}

TEST(PageData, DataIsBuiltOnceFromThePageDictionary)
{
    // Object 4 has no Type and counts as a page. Object 5 calls itself a node but has no kids, so
    // it adds no page, and the tree has two.
    TTestDocument document({Object(1, "<</Type /Catalog /Pages 2 0 R>>"), Object(2, "<</Type /Pages /Kids [3 0 R 4 0 R 5 0 R]>>"),
                            Object(3, "<</Type /Page /Group <</S /Transparency>> /Contents 6 0 R>>"),
                            Object(4, "<</Contents 6 0 R /Group /NotADictionary>>"), Object(5, "<</Type /Pages>>"),
                            Stream(6, "<<>>", "q Q")});
    TPDFPtr<TPDFCatalog> catalog = document.ReadCatalog();
    TPDFPages& pages = *catalog->GetPages();
    ASSERT_EQ(pages.GetCount(), 2);

    TPDFPage* page = pages.GetPage(0);
    TPDFPtr<TPDFPageData> data = page->GetData();
    ASSERT_TRUE(data);
    // Asking twice gives the same object by pointer, so work done on the data is not repeated
    // until the page is packed.
    EXPECT_EQ(page->GetData(), data);
    EXPECT_EQ(data->GetTypeName(), "Page");
    EXPECT_EQ(data->GetPage(), page);
    EXPECT_EQ(data->GetDictionary(), page->GetDictionary());
    ASSERT_TRUE(data->GetTransparencyGroup());
    EXPECT_EQ(PDFGetNameValue(data->GetTransparencyGroup(), "S"), "Transparency");

    // A leaf the walk takes for a page shows its content even without Type.
    TPDFPtr<TPDFPageData> untyped = pages.GetPage(1)->GetData();
    ASSERT_TRUE(untyped);
    EXPECT_EQ(untyped->GetContents()->GetData(), "q Q ");
    // The Group entry of this page is a name and not a dictionary, which counts as having no
    // group.
    EXPECT_EQ(untyped->GetTransparencyGroup(), nullptr);
}

TEST(PageData, PackDropsDataAndRecognizedContent)
{
    TTestDocument document({Object(1, "<</Type /Catalog /Pages 2 0 R>>"), Object(2, "<</Type /Pages /Kids [3 0 R]>>"),
                            Object(3, "<</Type /Page /Contents 4 0 R>>"), Stream(4, "<<>>", "q Q")});
    TPDFPtr<TPDFCatalog> catalog = document.ReadCatalog();
    TPDFPage* page = catalog->GetPages()->GetPage(0);
    int packed = 0;
    // Pack calls the handler with the page itself, once for each call.
    page->FOnPack = [&](TPDFPage* sender) {
        EXPECT_EQ(sender, page);
        ++packed;
    };
    // A plain object stands for the content here, since the test looks just at whether the page
    // lets go of it.
    page->SetRecognizedContentData(MakePDF<TPDFBase>().Get());

    // Holding the old data does two things: it shows that packing drops the page's hold and not
    // the object, and it keeps the address in use, so that the comparison with the new data below
    // cannot be misled by memory used again.
    TPDFPtr<TPDFPageData> before = page->GetData();
    page->Pack();
    EXPECT_EQ(packed, 1);
    EXPECT_EQ(page->GetRecognizedContentData(), nullptr);
    // The caller's hold survived the pack; the page builds new data.
    TPDFPtr<TPDFPageData> after = page->GetData();
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_EQ(before->GetContents()->GetData(), "q Q ");
    EXPECT_EQ(after->GetContents()->GetData(), "q Q ");
}

// ---------------------------------------------------------------------------------------
// The page lock

TEST(PageLock, TryingSkipsWhileAnotherThreadHoldsTheLock)
{
    TTestDocument document({Object(1, "<</Type /Catalog /Pages 2 0 R>>"), Object(2, "<</Type /Page>>")});
    TPDFPtr<TPDFCatalog> catalog = document.ReadCatalog();
    TPDFPage* page = catalog->GetPages()->GetPage(0);

    // The promises put the threads in order without sleeping: entered says that the holder is
    // inside the lock, and release lets it leave.
    std::promise<void> entered;
    std::promise<void> release;
    std::thread holder([&] {
        page->LockAndExecute(
            [&] {
                entered.set_value();
                release.get_future().wait();
            },
            false);
    });
    entered.get_future().wait();
    EXPECT_TRUE(page->IsLocked());
    bool ran = false;
    // The last argument chooses between trying and waiting. With true a lock held elsewhere makes
    // the call return false at once, and the procedure is not run.
    EXPECT_FALSE(page->LockAndExecute([&] { ran = true; }, true));
    EXPECT_FALSE(ran);

    // Waiting runs once the holder lets go.
    auto waiting = std::async(std::launch::async, [&] { return page->LockAndExecute([&] { ran = true; }, false); });
    // A timeout means that the waiting call is still blocked. The wait is kept short, as it is
    // spent in full on every good run.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    EXPECT_TRUE(waiting.get());
    EXPECT_TRUE(ran);
    // Joined before the lock is checked, so that the holder has surely finished leaving it.
    holder.join();
    EXPECT_FALSE(page->IsLocked());

    // The lock is re-entrant for its thread, and a procedure that raises releases it.
    bool inner = false;
    // The inner call only tries. It succeeds because the same thread already holds the lock; one
    // that was not re-entrant would refuse it.
    EXPECT_TRUE(page->LockAndExecute([&] { inner = page->LockAndExecute([] {}, true); }, false));
    EXPECT_TRUE(inner);
    EXPECT_THROW(page->LockAndExecute([] { throw EPDFException("x"); }, false), EPDFException);
    EXPECT_FALSE(page->IsLocked());
    // Tried from another thread on purpose: on this one a hold left behind by the exception would
    // go unnoticed, since the lock lets its own thread in again.
    std::thread([&] { EXPECT_TRUE(page->LockAndExecute([] {}, true)); }).join();
}

// ---------------------------------------------------------------------------------------
// Document state and the class registry

TEST(PageDocumentState, RotationChangeIsReported)
{
    TPDFDocumentState state;
    std::vector<TPDFViewRotation> seen;
    // The handler reads the angle back from the state, so the new value has to be stored before
    // the handler is called.
    state.FOnRotationAngleChanged = [&] { seen.push_back(state.GetRotationAngle()); };
    for (TPDFViewRotation rotation : {ra0, raPlus90, raPlus90, ra180, ra0})
        state.SetRotationAngle(rotation);
    // Five calls give three reports. Setting ra0 on a fresh state and raPlus90 a second time
    // change nothing and stay silent.
    EXPECT_EQ(seen, (std::vector<TPDFViewRotation>{raPlus90, ra180, ra0}));
    EXPECT_EQ(state.GetFontDataStorage(), nullptr);
}

TEST(PageObjectRegistry, CreatesTheClassNamedUnderTheKey)
{
    // An empty repository is enough, as the objects made here are checked for where they belong
    // and not for their content.
    auto repository = MakePDF<TPDFDocumentRepository>(std::string());
    auto owner = MakePDF<TPDFObject>();
    owner->SetRepository(repository.Get());
    TPDFStructureParser parser(repository.Get());
    // Each key holds a different kind of value: a registered name, a name nobody registered, a
    // number, and a string that spells a registered name. The string works like a name; the rest
    // give no object.
    auto dictionary = PDFCast<TPDFDictionary>(parser.ReadObject("<</Type /Page /Subtype /NoSuchClass /N 5 /S (Pages)>>", 0));

    TPDFObjectPtr data = PDFCreateDocumentObject(owner.Get(), dictionary.Get(), "Type");
    ASSERT_TRUE(PDFCast<TPDFPageData>(data));
    EXPECT_EQ(data->GetOwner(), owner.Get());
    // The new object takes its repository from the owner, which is why the owner was given one
    // first.
    EXPECT_EQ(data->GetRepository(), repository.Get());
    EXPECT_TRUE(PDFCast<TPDFPages>(PDFCreateDocumentObject(owner.Get(), dictionary.Get(), "S")));
    for (const char* key : {"Subtype", "N", "Missing"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(PDFCreateDocumentObject(owner.Get(), dictionary.Get(), key));
    }
    for (const char* name : {"Catalog", "Pages", "Page", "Contents", "Resources"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(PDFIsDocumentObjectClassRegistered(name));
    }

    // A registration can be replaced and put back.
    TPDFDocumentObjectFactory previous = PDFRegisterDocumentObjectClass<TPDFPageContents>("Page");
    EXPECT_TRUE(PDFCast<TPDFPageContents>(PDFCreateDocumentObjectByName(owner.Get(), "Page")));
    PDFRegisterDocumentObjectClass("Page", previous);
    EXPECT_TRUE(PDFCast<TPDFPageData>(PDFCreateDocumentObjectByName(owner.Get(), "Page")));
}

} // namespace
} // namespace quillan

namespace quillan {
namespace {

using test::Object;
using test::PageNumbers;
using test::TTestDocument;

// A root over 15 nodes of 100 pages each: node i is object 3 + i, its pages 18 + 100i on.
// The Count of node 5 is given as declared (100 when it is right).
std::vector<test::TTestObject> LargeTree(const std::string& rootCount, int nodeFiveCount = 100)
{
    // The page at index i is object 18 + i, as the pages are numbered in tree order. Node 5 is
    // object 8 and holds objects 518 to 617, which are indexes 500 to 599.
    std::vector<test::TTestObject> objects = {Object(1, "<</Type /Catalog /Pages 2 0 R>>")};
    std::string rootKids;
    for (int node = 0; node < 15; ++node) {
        rootKids += std::to_string(3 + node) + " 0 R ";
        std::string kids;
        for (int page = 0; page < 100; ++page) {
            int32_t number = 18 + node * 100 + page;
            kids += std::to_string(number) + " 0 R ";
            objects.push_back(Object(number, "<</Type /Page /Parent " + std::to_string(3 + node) + " 0 R>>"));
        }
        // Just the declared count changes; the node still lists its 100 kids, so the tree itself
        // stays sound.
        int count = node == 5 ? nodeFiveCount : 100;
        objects.push_back(Object(3 + node, "<</Type /Pages /Count " + std::to_string(count) + " /Kids [" + kids + "]>>"));
    }
    // The root's count is passed in as a whole entry, such as "/Count 1500". The media box sits on
    // the root alone, so a page that reports a width of 300 has inherited it.
    objects.push_back(Object(2, "<</Type /Pages /MediaBox [0 0 300 400] " + rootCount + " /Kids [" + rootKids + "]>>"));
    return objects;
}

// The 1500 pages in tree order, objects 18 to 1517.
std::vector<int32_t> AllPageNumbers()
{
    std::vector<int32_t> numbers;
    for (int32_t number = 18; number < 18 + 1500; ++number)
        numbers.push_back(number);
    return numbers;
}

TEST(LazyPageTree, PagesAreFoundByCountWithoutReadingTheRest)
{
    TTestDocument document(LargeTree("/Count 1500"));
    TPDFPtr<TPDFCatalog> catalog = document.ReadCatalog();
    TPDFPages& pages = *catalog->GetPages();
    ASSERT_EQ(pages.GetCount(), 1500);
    // Peeks at the repository's entry without resolving it. Asking for the object in the usual way
    // would parse it and spoil the check.
    auto parsed = [&](int32_t number) { return !TPDFCustomRepository::IsUnresolvedEntry(document.Repository->PeekEntry(number)); };
    // The catalog has been read and the count asked for, yet not even the first page has been
    // parsed; the count comes from the root's entry.
    EXPECT_FALSE(parsed(18));

    // Reaching the last page means skipping 14 nodes by their counts and then going through the
    // kids of the last one.
    TPDFPage* last = pages.GetPage(1499);
    EXPECT_EQ(last->FNumber, 1517);
    EXPECT_EQ(pages.GetPage(0)->FNumber, 18);
    EXPECT_EQ(pages.GetPage(0)->GetBounds().Right, 300); // inherited from the root
    // Only the nodes (to learn their Counts) and, in the nodes on the way, the kids before
    // the page were read.
    EXPECT_TRUE(parsed(8));
    // Object 19 follows the first page in node 0, and object 1000 lies in node 9, which was
    // skipped as a whole. Object 8, checked above, is a node and had to be read for its count.
    EXPECT_FALSE(parsed(19));
    EXPECT_FALSE(parsed(1000));
    EXPECT_EQ(pages.IndexOf(last), 1499);
    EXPECT_EQ(pages.FindPage(1517), last);

    // Every page, in tree order, the same objects on a second look.
    EXPECT_EQ(PageNumbers(pages), AllPageNumbers());
    // The full walk must reuse the pages already made. Callers hold plain pointers to them, and a
    // second object for the same page would split its state.
    EXPECT_EQ(pages.GetPage(1499), last);
    EXPECT_EQ(pages.FindPage(600), pages.GetPage(582));
}

// Counts are taken on trust until a lookup runs into a contradiction. From then on the tree that
// was really walked decides, both for the page and for the total.
TEST(LazyPageTree, CountsThatDoNotHoldSendTheLookupToTheWholeWalk)
{
    struct Case {
        std::string Name;
        std::string RootCount;
        int NodeFiveCount;
        int Probe; // the page whose lookup finds the damage
    };
    // With 1510 announced, index 1505 looks valid but no page is there. With 150 announced, node 5
    // seems to cover indexes 500 to 649, so 620 is sought at its kid 120, which it does not have;
    // the right page is object 638 in node 6. With a count of -1, nothing behind node 5 can be
    // placed, and 1400 lies behind it.
    const std::vector<Case> cases = {
        {"a root that announces more pages than the tree holds", "/Count 1510", 100, 1505},
        {"a node that announces more pages than it holds", "/Count 1500", 150, 620},
        {"a node without a usable Count", "/Count 1500", -1, 1400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestDocument document(LargeTree(c.RootCount, c.NodeFiveCount));
        TPDFPtr<TPDFCatalog> catalog = document.ReadCatalog();
        TPDFPages& pages = *catalog->GetPages();
        // Taken before the damage is noticed, so that the check below can tell whether the full
        // walk kept this page or made another.
        TPDFPage* first = pages.GetPage(0);
        // The lookup past the damage walks the whole tree, whose count then holds; the page
        // made before stays the one handed out.
        if (c.Probe < 1500)
            EXPECT_EQ(pages.GetPage(c.Probe)->FNumber, 18 + c.Probe);
        else
            EXPECT_THROW(pages.GetPage(c.Probe), EPDFIndexError);
        // In the first row the count was 1510 until the lookup; in the others it was right from
        // the start and must not change.
        EXPECT_EQ(pages.GetCount(), 1500);
        EXPECT_EQ(pages.GetPage(0), first);
        EXPECT_EQ(PageNumbers(pages), AllPageNumbers());
    }
}

} // namespace
} // namespace quillan
