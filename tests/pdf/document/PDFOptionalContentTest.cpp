/*
 * Checks which layers and membership dictionaries of a loaded document count as visible.
 * TLayeredDocument writes the same groups and memberships each time and varies only the
 * configuration text; its Visible helper turns an object number into a dictionary and asks
 * TPDFOptionalContent about it. The tests go from the default state through switching a group to
 * damaged input, where content is shown rather than hidden.
 */
#include "pdf/content/PageTestFile.h"

#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/document/PDFCatalog.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFOptionalContent.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

using test::MakeFile;
using test::TTestPage;

// Groups 10 (shown), 11 (hidden by the default configuration) and 12 (shown), and membership
// dictionaries over them from 20 on.
struct TLayeredDocument {
    TPDFDocument Document;

    explicit TLayeredDocument(const std::string& configuration = "/D <</OFF [11 0 R]>>")
    {
        TTestPage page;
        // The configuration is pasted into the properties dictionary, so it has to bring its own
        // /D key. Group 13 is left out of /OCGs on purpose.
        page.CatalogEntries = "/OCProperties <</OCGs [10 0 R 11 0 R 12 0 R] " + configuration + ">>";
        page.Objects = {
            {10, "<</Type /OCG /Name (Roads)>>"},
            {11, "<</Type /OCG /Name <FEFF004C00e1006D>>>"},
            {12, "<</Type /OCG /Name (Labels)>>"},
            {13, "<</Type /OCG /Name (Unlisted)>>"},
            {20, "<</Type /OCMD /OCGs [10 0 R 11 0 R] /P /AllOn>>"},
            {21, "<</Type /OCMD /OCGs [10 0 R 11 0 R]>>"},
            {22, "<</Type /OCMD /OCGs [10 0 R 11 0 R] /P /AnyOff>>"},
            {23, "<</Type /OCMD /OCGs 11 0 R /P /AllOff>>"},
            {24, "<</Type /OCMD /VE [/And 10 0 R [/Not 11 0 R]] /OCGs 11 0 R>>"},
            {25, "<</Type /OCMD /VE [/Or 11 0 R [/And 12 0 R 11 0 R]]>>"},
            {26, "<</Type /OCMD /OCGs []>>"},
        };
        Document.Load(MakeFile(page));
    }

    TPDFOptionalContent& Content() { return *Document.GetCatalog()->GetOptionalContent(); }
    bool Visible(int32_t number)
    {
        return Content().IsVisible(Document.GetRepository()->GetDictionary(number).Get());
    }
};

TEST(TPDFOptionalContent, GroupsFollowTheDefaultConfigurationAndMembershipPolicies)
{
    TLayeredDocument document;
    // With 11 hidden, /AllOn fails for 20, while 21 has no policy and needs just one visible
    // group. In 24 the expression wins over /OCGs: 10 and not 11 is true, though 11 alone would
    // hide it. In 25 both branches need 11, so it is hidden. An unlisted group and an empty
    // membership are shown.
    const std::vector<std::pair<int32_t, bool>> expected = {
        {10, true}, {11, false}, {12, true}, {13, true}, {20, false}, {21, true},
        {22, true}, {23, true},  {24, true}, {25, false}, {26, true},
    };
    for (const auto& [number, visible] : expected)
        EXPECT_EQ(document.Visible(number), visible) << number;

    const std::vector<TPDFOptionalContent::TGroup> groups = document.Content().GetGroups();
    ASSERT_EQ(groups.size(), 3u);
    // Groups keep the order of the /OCGs array, so index 1 is object 11. Its name is UTF-16 in the
    // file and UTF-8 here.
    EXPECT_EQ(groups[1].Name, "Lám");
    EXPECT_FALSE(groups[1].Visible);
}

TEST(TPDFOptionalContent, SwitchingAGroupChangesWhatItsMembersShow)
{
    TLayeredDocument document;
    // The argument is an index into GetGroups, not an object number: 1 means object 11.
    document.Content().SetGroupVisible(1, true);
    EXPECT_TRUE(document.Visible(11));
    EXPECT_TRUE(document.Visible(20));
    EXPECT_FALSE(document.Visible(23));
    EXPECT_FALSE(document.Visible(24));
    EXPECT_TRUE(document.Visible(25));
    document.Content().SetGroupVisible(7, false); // no such group: nothing changes
    EXPECT_TRUE(document.Visible(10));
}

TEST(TPDFOptionalContent, BaseStateOffHidesEveryGroupNotTurnedOn)
{
    TLayeredDocument document("/D <</BaseState /OFF /ON [12 0 R]>>");
    EXPECT_FALSE(document.Visible(10));
    EXPECT_FALSE(document.Visible(11));
    EXPECT_TRUE(document.Visible(12));
}

TEST(TPDFOptionalContent, DamagedPropertiesAndExpressionsShowTheContent)
{
    // A /D that is no dictionary, an /OFF that is no array, and an /OFF list without a usable
    // group.
    for (const char* configuration : {"/D 5", "/D <</OFF 7>>", "/D <</OFF [(x) 99 0 R]>>"}) {
        TLayeredDocument document(configuration);
        EXPECT_TRUE(document.Visible(11)) << configuration;
    }
    TTestPage page;
    std::string deep = "10 0 R";
    // An even number of negations cancels out, so full evaluation would give the state of group
    // 10, which is hidden below. A visible result therefore means that evaluation gave up at this
    // depth.
    for (int i = 0; i < 100; ++i)
        deep = "[/Not " + deep + "]";
    page.CatalogEntries = "/OCProperties <</OCGs [10 0 R] /D <</OFF [10 0 R]>>>>";
    // Group 10 is off, so it cannot be the source of a visible result. Object 21 has an unknown
    // operator, and the expression of 22 leads to a dictionary instead of an array.
    page.Objects = {{10, "<</Type /OCG /Name (A)>>"}, {20, "<</Type /OCMD /VE " + deep + ">>"},
                    {21, "<</Type /OCMD /VE [/Xor 10 0 R 10 0 R]>>"}, {22, "<</Type /OCMD /VE 21 0 R>>"}};
    TPDFDocument document;
    document.Load(MakeFile(page));
    TPDFOptionalContent& content = *document.GetCatalog()->GetOptionalContent();
    for (int32_t number : {20, 21, 22})
        EXPECT_TRUE(content.IsVisible(document.GetRepository()->GetDictionary(number).Get())) << number;
}

} // namespace
} // namespace quillan
