/*
 * The tests build small PDFs in memory, read the page tree and follow a page's Resources
 * dictionary into a TPDFResources. They check which owners share one instance, when its entries
 * are built, what names new entries get and what packing a page drops. Builders and classes are
 * registered by key outside any document, so two guards swap in test versions and put the previous
 * ones back at scope end. A guard must exist before the first lookup it is meant to observe,
 * because a built entry is kept and later lookups do not call the builder again.
 */
#include "DocumentTestFile.h"

#include "pdf/common/PDFExceptions.h"
#include "pdf/content/PageTestFile.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/render/PDFGraphicsDevice.h"
#include "platform/PDFCairoCanvas.h"

#include <gtest/gtest.h>

#include <regex>

namespace quillan {
namespace {

using test::Object;
using test::Stream;
using test::TTestDocument;

// What a builder saw when it built an entry.
class TRecordedObject : public TPDFObject {
public:
    std::string Name;
    // Stays at PDFInvalidValue for an entry written directly in its list; an entry given as "20 0
    // R" records 20.
    int32_t Number = PDFInvalidValue;
    // Not owned. The tests only check that it is set and do not follow it once the builder has
    // returned.
    TPDFReaderDictionary* Source = nullptr;
};

// Registers a recording builder under the key for the test's lifetime, then puts back what
// was registered before.
class TBuilderGuard {
public:
    // The lambda keeps a reference to calls, so the counter must be declared before the guard and
    // outlive it.
    TBuilderGuard(std::string key, int& calls) : FKey(std::move(key))
    {
        // Registering returns the builder it replaces, so one call both installs the recorder and
        // saves what the destructor needs.
        FPrevious = PDFRegisterDeferredObjectBuilder(FKey, [&calls](TPDFDeferredObject& entry, TPDFReaderDictionary* source) {
            ++calls;
            auto object = MakePDF<TRecordedObject>();
            object->Name = entry.GetInfo().Name;
            object->Number = entry.GetInfo().Number;
            object->Source = source;
            return TPDFObjectPtr(object);
        });
    }
    // Two guards on one key have to end in reverse order of creation, as locals do, or the wrong
    // builder would be left registered.
    ~TBuilderGuard() { PDFRegisterDeferredObjectBuilder(FKey, FPrevious); }

private:
    std::string FKey;
    TPDFDeferredObjectBuilder FPrevious;
};

// An XObject class read from its own dictionary.
class TTestWidget : public TPDFObject {
public:
    std::string GetTypeName() const override { return "QuillanTestWidget"; }
    // A missing Width reads as 0, so the tests use 7 and 3 to prove that this method ran on the
    // right dictionary.
    void ReadProperties(TPDFReaderDictionary* dictionary) override { Width = dictionary->GetInteger("Width", 0); }
    int32_t Width = 0;
};

// Does for document object classes what TBuilderGuard does for builders. The template overload
// installs TTestWidget and returns the earlier factory; the destructor hands that factory to the
// overload that takes one.
class TClassGuard {
public:
    explicit TClassGuard(std::string name) : FName(std::move(name)) { FPrevious = PDFRegisterDocumentObjectClass<TTestWidget>(FName); }
    ~TClassGuard() { PDFRegisterDocumentObjectClass(FName, FPrevious); }

private:
    std::string FName;
    TPDFDocumentObjectFactory FPrevious;
};

TEST(ResourcesShared, ResourcesAreSharedByTheirDictionary)
{
    // Page indexes follow Kids, so index 0 is object 3 and index 4 is object 7. Objects 3 and 4
    // point at the same dictionary 9, object 5 has no Resources, object 6 writes its own inline,
    // and object 7 holds a name where a dictionary belongs. Object 10 is what the parent node
    // offers to pages without usable resources.
    TTestDocument document({Object(1, "<</Type /Catalog /Pages 2 0 R>>"),
                            Object(2, "<</Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] /Resources 10 0 R>>"),
                            Object(3, "<</Type /Page /Resources 9 0 R>>"), Object(4, "<</Type /Page /Resources 9 0 R>>"),
                            Object(5, "<</Type /Page>>"), Object(6, "<</Type /Page /Resources <</Font <<>>>>>>"),
                            Object(7, "<</Type /Page /Resources /NotADictionary>>"), Object(9, "<</Font <<>>>>"),
                            Object(10, "<</ExtGState <<>>>>"), Stream(11, "<</Resources <</Font <<>>>>>>", "q Q")});
    TPDFPtr<TPDFCatalog> catalog = document.ReadCatalog();
    TPDFPages& pages = *catalog->GetPages();
    ASSERT_EQ(pages.GetCount(), 5);
    TPDFResources* shared = pages.GetPage(0)->GetResources();
    TPDFResources* parents = pages.GetNodeList()->GetResources();
    TPDFResources* direct = pages.GetPage(3)->GetResources();
    ASSERT_TRUE(shared && parents && direct);

    // The same indirect object: one TPDFResources.
    EXPECT_EQ(pages.GetPage(1)->GetResources(), shared);
    // Compares addresses: the resources wrap the repository's own dictionary 9, not a copy of it.
    EXPECT_EQ(shared->GetDictionary(), document.Repository->GetDictionary(9).Get());
    // No Resources, or one that is not a dictionary: the parent's.
    EXPECT_EQ(pages.GetPage(2)->FResources, nullptr);
    EXPECT_EQ(pages.GetPage(2)->GetResources(), parents);
    EXPECT_EQ(pages.GetPage(4)->GetResources(), parents);
    // The page data has to fall back to the parent in the same way as the page itself.
    EXPECT_EQ(pages.GetPage(2)->GetData()->GetResources(), parents);
    // A direct dictionary belongs to its owner object: asked again, the same resources.
    EXPECT_NE(direct, shared);
    EXPECT_NE(direct, parents);
    // PDFGetResources takes the dictionary that contains the Resources entry, not the resource
    // dictionary. The inline one in object 6 has no number of its own, so it must be found again
    // through its owner.
    EXPECT_EQ(PDFGetResources(document.Repository.Get(), pages.GetPage(3)->GetDictionary()).Get(), direct);
    // A stream's dictionary shares by the stream's number.
    TPDFPtr<TPDFDictionary> streamDictionary = document.Repository->GetDictionary(11);
    TPDFResourcesPtr fromStream = PDFGetResources(document.Repository.Get(), streamDictionary.Get());
    ASSERT_TRUE(fromStream);
    EXPECT_EQ(PDFGetResources(document.Repository.Get(), streamDictionary.Get()), fromStream);

    auto* table = dynamic_cast<TPDFSharedResources*>(document.Repository->GetSharedResources());
    ASSERT_TRUE(table);
    // The four are dictionary 9, dictionary 10, the inline one of object 6 and the inline one of
    // stream 11. The pages that fall back to their parent add nothing.
    EXPECT_EQ(table->GetCount(), 4);
    EXPECT_EQ(PDFGetResources(document.Repository.Get(), nullptr), nullptr);
}

// Packing makes the next render build the page's content again. If inline dictionaries were
// registered as new owners on each rebuild, the shared table would grow with every round.
TEST(ResourcesShared, PackingAndRebuildingAPageAddsNoResources)
{
    // The page's resources are written out in the page, and hold a Type 3 font written out
    // in them, whose own resources (with a font of their own) have no object number at all.
    test::TTestPage layout("BT /T3 50 Tf 20 20 Td (a) Tj ET");
    // Code 97 maps to the glyph "a", drawn by stream 10 as a square of 100 units. The font matrix
    // scales by 0.01 and the font size by 50, so the square is 50 points wide and, placed at 20
    // 20, covers 20 to 70 on both axes. The glyph also selects /F, which is listed only in the
    // font's own resources.
    layout.Resources = "<</Font <</T3 <</Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [0.01 0 0 0.01 0 0] "
                       "/CharProcs <</a 10 0 R>> /Encoding <</Differences [97 /a]>> /FirstChar 97 /LastChar 97 "
                       "/Widths [100] /Resources <</Font <</F 11 0 R>>>>>>>>>>";
    layout.Objects = {{11, "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>"}};
    layout.Streams = {{10, "<<>>", "100 0 d0 0 0 100 100 re f BT /F 1 Tf ET"}};
    TPDFDocument document;
    document.Load(test::MakeFile(layout));
    TPDFPage& page = *document.GetPages()->GetPage(0);

    int count = -1;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        std::shared_ptr<TCanvasBitmap> bitmap = PDFRenderPage(page, 72);
        ASSERT_TRUE(bitmap);
        // At 72 dpi one pixel is one point. Bitmap rows count from the top and the page is taken
        // as 200 high, so row 160 is 40 points above the bottom, well inside the black square.
        TCanvasColor glyph = bitmap->GetPixel(40, 200 - 40);
        EXPECT_LT(glyph.R, 128) << "the glyph draws each time the page is built again";
        auto* table = dynamic_cast<TPDFSharedResources*>(document.GetRepository()->GetSharedResources());
        ASSERT_TRUE(table);
        // The first round fixes the expected count; later rounds are compared with it after the
        // page was packed and built again.
        if (round == 0) {
            count = table->GetCount();
            EXPECT_EQ(count, 2) << "the page's resources and the font's";
        }
        EXPECT_EQ(table->GetCount(), count);
        page.Pack();
    }
}

TEST(ResourcesShared, EachInstanceHasItsOwnID)
{
    auto first = MakePDF<TPDFResources>();
    auto second = MakePDF<TPDFResources>();
    // The form of a random (version 4) GUID in braces with uppercase digits: the third group
    // starts with 4 and the fourth with 8, 9, A or B. regex_match needs the whole string to fit,
    // so extra characters fail.
    const std::regex guid(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})");
    EXPECT_TRUE(std::regex_match(first->GetID(), guid)) << first->GetID();
    EXPECT_NE(first->GetID(), second->GetID());
}

TEST(ResourcesLookup, EntriesAreBuiltOnceOnFirstUseByTheirKind)
{
    using TLookup = TPDFObjectPtr (TPDFResources::*)(std::string_view);
    // One row per resource kind. The member pointer lets a single loop body drive six different
    // getters.
    struct Case {
        std::string Builder; // the key the kind's builder is registered under
        TLookup Lookup;
        std::string Resources;
        int32_t Number; // of the entry "A"
    };
    // A is a reference in some rows and a direct value in others, which decides the number the
    // builder should see. XObjects differ from the rest: their builder is found by the stream's
    // Subtype, not by the name of the list, and their entry C is a direct dictionary that must be
    // refused.
    const std::vector<Case> cases = {
        {"Font", &TPDFResources::GetFont, "/Font <</A 20 0 R /B <</Type /Font>>>>", 20},
        {"ColorSpace", &TPDFResources::GetColorSpace, "/ColorSpace <</A [/Indexed /DeviceRGB 1 <00>] /B 20 0 R>>", PDFInvalidValue},
        {"Pattern", &TPDFResources::GetPattern, "/Pattern <</A 20 0 R /B 20 0 R>>", 20},
        {"Shading", &TPDFResources::GetShading, "/Shading <</A 20 0 R /B 20 0 R>>", 20},
        {"ExtGState", &TPDFResources::GetGraphicsStateParameters, "/ExtGState <</A <</LW 2>> /B 20 0 R>>", PDFInvalidValue},
        {"QuillanTestKind", &TPDFResources::GetXObject, "/XObject <</A 21 0 R /B 21 0 R /C <</Subtype /QuillanTestKind>>>>", 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Builder);
        // The catalog's Pages entry leads straight to a page here, so page 0 is found without a
        // Pages node or Kids.
        TTestDocument document({Object(1, "<</Type /Catalog /Pages 2 0 R>>"), Object(2, "<</Type /Page /Resources 3 0 R>>"),
                                Object(3, "<<" + c.Resources + ">>"), Object(20, "<</Type /Font>>"),
                                Stream(21, "<</Subtype /QuillanTestKind>>", "")});
        TPDFPtr<TPDFCatalog> catalog = document.ReadCatalog();
        TPDFResources* resources = catalog->GetPages()->GetPage(0)->GetResources();
        ASSERT_TRUE(resources);
        int calls = 0;
        TBuilderGuard guard(c.Builder, calls);

        TPDFObjectPtr a = (resources->*c.Lookup)("A");
        ASSERT_TRUE(a);
        EXPECT_EQ((resources->*c.Lookup)("A"), a);
        EXPECT_EQ(calls, 1);
        auto* recorded = dynamic_cast<TRecordedObject*>(a.Get());
        ASSERT_TRUE(recorded);
        EXPECT_EQ(recorded->Name, "A");
        EXPECT_EQ(recorded->Number, c.Number);
        // The recording builder sets no owner, so the lookup has to do it after the builder
        // returns.
        EXPECT_EQ(recorded->GetOwner(), resources);
        // A dictionary reaches the builder even when the entry's value is none, as with the
        // Indexed array of the ColorSpace row.
        ASSERT_TRUE(recorded->Source);
        // Entries are kept by name, not by object number: in the Pattern row A and B both point at
        // object 20 and still give two objects and two builder calls.
        EXPECT_NE((resources->*c.Lookup)("B"), a);
        EXPECT_EQ(calls, 2);
        // Names that are not listed, and XObjects given directly, are no entries.
        EXPECT_FALSE((resources->*c.Lookup)("C"));
        EXPECT_FALSE((resources->*c.Lookup)("Z"));
        // A failed lookup must not reach the builder at all.
        EXPECT_EQ(calls, 2);
    }
}

// No builder is installed for this Subtype, so the lookup has to go through the class registry,
// create the object and let it read the stream's dictionary.
TEST(ResourcesLookup, XObjectsAreMadeFromTheClassTheirSubtypeNames)
{
    TTestDocument document({Object(1, "<</Type /Catalog /Pages 2 0 R>>"), Object(2, "<</Type /Page /Resources 3 0 R>>"),
                            Object(3, "<</XObject <</W 21 0 R /U 22 0 R /M 99 0 R /N 23 0 R>>>>"),
                            Stream(21, "<</Subtype /QuillanTestWidget /Width 7>>", ""),
                            Stream(22, "<</Subtype /QuillanUnknownKind>>", ""), Object(23, "17")});
    TPDFPtr<TPDFCatalog> catalog = document.ReadCatalog();
    TPDFResources* resources = catalog->GetPages()->GetPage(0)->GetResources();
    TClassGuard guard("QuillanTestWidget");

    auto widget = PDFCast<TTestWidget>(resources->GetXObject("W"));
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->Width, 7);
    EXPECT_EQ(widget->FNumber, 21);
    EXPECT_EQ(widget->GetOwner(), resources);
    EXPECT_EQ(widget->GetRepository(), document.Repository.Get());
    // U is a stream with an unregistered Subtype, M refers to object 99, which does not exist, and
    // N refers to a plain number. Each must give null without throwing.
    for (const char* name : {"U", "M", "N"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(resources->GetXObject(name));
    }
}

TEST(ResourcesLookup, AbsentBuildersYieldNothing)
{
    // Kinds whose layer has not registered a builder are not available yet; a name under
    // Subtype that no class is registered for gives nothing either.
    TTestDocument document({Object(1, "<</Type /Catalog /Pages 2 0 R>>"), Object(2, "<</Type /Page /Resources 3 0 R>>"),
                            Object(3, "<</ColorSpace <</Type /Page>> /XObject <</X 4 0 R>>>>"),
                            Stream(4, "<</Subtype /QuillanNoSuchKind>>", "")});
    TPDFPtr<TPDFCatalog> catalog = document.ReadCatalog();
    TPDFResources* resources = catalog->GetPages()->GetPage(0)->GetResources();
    int calls = 0;
    // The guard matters here for its destructor, which restores the real builder after the next
    // statement has cleared the key.
    TBuilderGuard removed("ColorSpace", calls);
    PDFRegisterDeferredObjectBuilder("ColorSpace", {});
    // The entry's value names a registered class, which must not be used for a resource kind.
    EXPECT_FALSE(resources->GetColorSpace("Type"));
    EXPECT_FALSE(resources->GetXObject("X"));
    // Also shows that clearing the key really took the guard's recorder out of use.
    EXPECT_EQ(calls, 0);
}

// A new name is the kind's prefix and a number not yet taken in that list. With F0 and F1 listed
// the next font is F2, and with O0 listed the next XObject is O1.
TEST(ResourcesNames, AddHandsOutNewNamesAndKeepsExistingOnes)
{
    TTestDocument document({Object(1, "<</Type /Catalog /Pages 2 0 R>>"), Object(2, "<</Type /Page /Resources 3 0 R>>"),
                            Object(3, "<</Font <</F0 20 0 R /F1 20 0 R>> /XObject <</O0 21 0 R>>>>"), Object(20, "<</Type /Font>>"),
                            Stream(21, "<</Subtype /QuillanTestWidget /Width 3>>", "")});
    TPDFPtr<TPDFCatalog> catalog = document.ReadCatalog();
    TPDFResources* resources = catalog->GetPages()->GetPage(0)->GetResources();
    int calls = 0;
    // F0 is read from the file below, so its lookup needs a font builder; objects passed to
    // AddFont are already built and do not.
    TBuilderGuard fonts("Font", calls);
    TClassGuard widgets("QuillanTestWidget");

    auto font = MakePDF<TPDFObject>();
    EXPECT_EQ(resources->AddFont(font.Get()), "F2");
    // Adding is idempotent: the same object is recognised and gets its first name back, not F3.
    EXPECT_EQ(resources->AddFont(font.Get()), "F2");
    EXPECT_EQ(resources->GetFont("F2"), font);
    // An object built from an entry keeps that entry's name.
    TPDFObjectPtr listed = resources->GetFont("F0");
    EXPECT_EQ(resources->AddFont(listed.Get()), "F0");
    // Null is accepted and answered with an empty name.
    EXPECT_EQ(resources->AddFont(nullptr), "");

    auto pattern = MakePDF<TPDFObject>();
    auto state = MakePDF<TPDFObject>();
    EXPECT_EQ(resources->AddPattern(pattern.Get()), "Ptrn0");
    EXPECT_EQ(resources->AddGraphicsStateParameters(state.Get()), "P0");
    // A different object from state, so it takes the next number. Each kind has its own prefix and
    // counts from 0.
    EXPECT_EQ(resources->AddGraphicsStateParameters(MakePDF<TPDFObject>().Get()), "P1");
    EXPECT_EQ(resources->GetPattern("Ptrn0"), pattern);

    // XObjects are added by object number, not by pointer. The widget is created only when the new
    // name is looked up, which is why the class guard must still be in place then.
    std::string name = resources->AddXObject(21);
    EXPECT_EQ(name, "O1");
    auto widget = PDFCast<TTestWidget>(resources->GetXObject(name));
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->Width, 3);
    EXPECT_EQ(resources->AddXObject(PDFInvalidValue), "");
}

TEST(ResourcesNames, AppendCopiesFourKindsReplacingEqualNames)
{
    TTestDocument document({Object(1, "<</Type /Catalog /Pages 2 0 R>>"), Object(2, "<</Type /Pages /Kids [3 0 R 4 0 R]>>"),
                            Object(3, "<</Type /Page /Resources <</Font <</F1 20 0 R>> /Pattern <</P1 20 0 R>>>>>>"),
                            Object(4, "<</Type /Page /Resources <</Font <</F1 20 0 R /F5 20 0 R>> /ExtGState <</G 20 0 R>>"
                                      " /ColorSpace <</C 20 0 R>> /XObject <</X 20 0 R>> /Pattern <</P2 20 0 R>>>>>>"),
                            Object(20, "<<>>")});
    TPDFPtr<TPDFCatalog> catalog = document.ReadCatalog();
    TPDFResources* ours = catalog->GetPages()->GetPage(0)->GetResources();
    TPDFResources* theirs = catalog->GetPages()->GetPage(1)->GetResources();
    int calls = 0;
    TBuilderGuard fonts("Font", calls);
    TBuilderGuard states("ExtGState", calls);
    TBuilderGuard spaces("ColorSpace", calls);
    TBuilderGuard patterns("Pattern", calls);

    // Builds our F1 before appending, so that there is an object to be replaced. Holding the
    // pointer also keeps its address from being reused, which the inequality below relies on.
    TPDFObjectPtr ownF1 = ours->GetFont("F1");
    ours->Append(theirs);
    // Appending a set to itself must leave its lists as they are.
    ours->Append(ours);
    EXPECT_NE(ours->GetFont("F1"), ownF1);
    // Nothing was looked up in theirs before the append, so equal pointers show that both lists
    // yield one object and do not build one each, although both F1 entries named object 20 from
    // the start.
    EXPECT_EQ(ours->GetFont("F1"), theirs->GetFont("F1"));
    EXPECT_EQ(ours->GetFont("F5"), theirs->GetFont("F5"));
    EXPECT_EQ(ours->GetGraphicsStateParameters("G"), theirs->GetGraphicsStateParameters("G"));
    EXPECT_EQ(ours->GetColorSpace("C"), theirs->GetColorSpace("C"));
    // Compares entries and not objects, since object 20 is no stream with a Subtype from which an
    // XObject could be made.
    EXPECT_EQ(ours->GetXObjects()->FindEntry("X"), theirs->GetXObjects()->FindEntry("X"));
    // Patterns are not copied.
    EXPECT_TRUE(ours->GetPattern("P1"));
    EXPECT_FALSE(ours->GetPattern("P2"));
}

// Objects 3 and 4 share dictionary 9, while dictionary 10 serves object 5 alone. Packing one of
// the sharing pages must not take the lists away from the other.
TEST(ResourcesPack, ListsAreDroppedOnlyWhenOnePageHoldsThem)
{
    TTestDocument document({Object(1, "<</Type /Catalog /Pages 2 0 R>>"), Object(2, "<</Type /Pages /Kids [3 0 R 4 0 R 5 0 R]>>"),
                            Object(3, "<</Type /Page /Resources 9 0 R>>"), Object(4, "<</Type /Page /Resources 9 0 R>>"),
                            Object(5, "<</Type /Page /Resources 10 0 R>>"), Object(9, "<</Font <</F 20 0 R>>>>"),
                            Object(10, "<</Font <</F 20 0 R>>>>"), Object(20, "<<>>")});
    TPDFPtr<TPDFCatalog> catalog = document.ReadCatalog();
    TPDFPages& pages = *catalog->GetPages();
    int calls = 0;
    TBuilderGuard fonts("Font", calls);

    TPDFResources* shared = pages.GetPage(0)->GetResources();
    TPDFResources* single = pages.GetPage(2)->GetResources();
    // Strong references keep the old lists alive, so a new list cannot turn up at the same address
    // and spoil the comparison after packing.
    TPDFPtr<TPDFFonts> sharedFonts = shared->GetFonts();
    TPDFPtr<TPDFFonts> singleFonts = single->GetFonts();
    TPDFObjectPtr font = single->GetFont("F");
    ASSERT_TRUE(font);

    pages.GetPage(0)->Pack();
    pages.GetPage(2)->Pack();
    EXPECT_EQ(shared->GetFonts(), sharedFonts);
    EXPECT_NE(single->GetFonts(), singleFonts);
    // The next lookup builds the entry again; what a caller held stays valid.
    EXPECT_NE(single->GetFont("F"), font);
    // One build before packing and one after. The shared set only had its list fetched, never an
    // entry, so it adds no call.
    EXPECT_EQ(calls, 2);
    // The owner is the TPDFResources and not the dropped list, so it still holds for a font built
    // before the pack.
    EXPECT_EQ(font->GetOwner(), single);
}

} // namespace
} // namespace quillan
