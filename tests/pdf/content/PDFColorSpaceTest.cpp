/*
 * Parses colour spaces written as PDF text and checks what comes back. A case gives a body and the
 * numbered objects it refers to; ParseColorSpace turns them into a space whose type name,
 * component count, alternate or fields are then read. The body can itself be reached as object 2,
 * which is how looping cases refer back to it. Failure takes two forms, tested apart: an unknown
 * or circular space gives null, a malformed one throws. The last test goes through TPDFResources,
 * where names can stand for other names.
 */
#include "ColorSpaceTestDocument.h"

#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFResources.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

using test::Object;
using test::ParseColorSpace;
using test::Stream;
using test::TColorSpaceDocument;
using test::TTestObject;

// Two entries of three bytes, since the base has three components: index 0 is FF0000, red, and
// index 1 is 00FF00, green.
const char* const RedGreenLookup = "[/Indexed /DeviceRGB 1 <FF000000FF00>]";
// Maps one tint to four values by C0 + t * (C1 - C0), so a tint of 0.5 gives (0.5, 0, 0, 0). The
// output count has to match the alternate space, which makes this fit DeviceCMYK.
const char* const CmykTint = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >>";
// Two inputs to RGB: (0,0) white, (1,0) red, (0,1) blue, (1,1) black.
const TTestObject TwoInkSampledFunction = Stream(
    9, "<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [2 2] /BitsPerSample 8 >>",
    std::string("\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\x00\x00\x00", 12));

// Short names, one-element arrays and even a string in place of a name lead to the same families
// as the full names.
TEST(ColorSpaceParse, FamiliesFromNamesAndArrays)
{
    struct TCase {
        std::string Body;
        std::vector<TTestObject> Objects;
        std::string TypeName;
        // Counts the values a colour takes, not those of the base: Indexed over DeviceRGB has 1,
        // DeviceN one per name. Pattern instead reports its underlying space, 4 for DeviceCMYK,
        // and 3 when none is given.
        int Components;
    };
    const std::vector<TCase> cases = {
        {"/DeviceGray", {}, "DeviceGray", 1},
        {"/G", {}, "DeviceGray", 1},
        {"/DeviceRGB", {}, "DeviceRGB", 3},
        {"/RGB", {}, "DeviceRGB", 3},
        {"/DeviceCMYK", {}, "DeviceCMYK", 4},
        {"/CMYK", {}, "DeviceCMYK", 4},
        {"(DeviceRGB)", {}, "DeviceRGB", 3},
        {"[/DeviceCMYK]", {}, "DeviceCMYK", 4},
        {"/Pattern", {}, "Pattern", 3},
        {"[/Pattern /DeviceCMYK]", {}, "Pattern", 4},
        {RedGreenLookup, {}, "Indexed", 1},
        {"[/I /G 1 <00FF>]", {}, "Indexed", 1},
        {"[/ICCBased 3 0 R]", {Stream(3, "<< /N 4 >>", "profile")}, "ICCBased", 4},
        {"[/CalGray << /WhitePoint [0.9505 1 1.089] >>]", {}, "CalGray", 1},
        {"[/CalRGB 3 0 R]", {Object(3, "<< /WhitePoint [0.9505 1 1.089] >>")}, "CalRGB", 3},
        {"[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>]", {}, "Lab", 3},
        {std::string("[/Separation /Spot /DeviceCMYK ") + CmykTint + "]", {}, "Separation", 1},
        {"[/DeviceN [/A /B] /DeviceRGB 9 0 R]", {TwoInkSampledFunction}, "DeviceN", 2},
        // Five elements: the attributes dictionary chooses the family.
        {"[/DeviceN [/A /B] /DeviceRGB 9 0 R << >>]", {TwoInkSampledFunction}, "DeviceN", 2},
        {"[/DeviceN [/A /B] /DeviceRGB 9 0 R << /Subtype /NChannel >>]", {TwoInkSampledFunction}, "NChannel", 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        TPDFPtr<TPDFCustomColorSpace> space = ParseColorSpace(c.Body, c.Objects);
        ASSERT_TRUE(space);
        EXPECT_EQ(space->GetTypeName(), c.TypeName);
        EXPECT_EQ(space->GetComponentCount(), c.Components);
    }
}

// These bodies give null without an exception. A loop spoils the whole space: ICCBased gives null
// when its alternate leads back to it, although N 4 would allow a default alternate.
TEST(ColorSpaceParse, NothingForUnknownOrLoopingSpaces)
{
    struct TCase {
        std::string Body;
        std::vector<TTestObject> Objects;
    };
    const std::vector<TCase> cases = {
        {"/NoSuchSpace", {}},
        {"/Resources", {}}, // registered, but not a colour space
        {"[/NoSuchSpace 1 2]", {}},
        {"[1 /DeviceRGB]", {}},
        {"[]", {}},
        {"42", {}},
        {"[/Indexed /NoSuchBase 1 <00>]", {}},
        // Bases and alternates that lead back to the array itself.
        {"[/Indexed 2 0 R 1 <FF00>]", {}},
        {"[/Pattern 2 0 R]", {}},
        {std::string("[/Separation /S 2 0 R ") + CmykTint + "]", {}},
        {"[/Indexed 3 0 R 1 <00>]", {Object(3, "[/Pattern 4 0 R]"), Object(4, "[/Indexed 3 0 R 1 <00>]")}},
        {"[/ICCBased 3 0 R]", {Stream(3, "<< /N 4 /Alternate 2 0 R >>", "")}},
        // A reference to itself.
        {"2 0 R", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        EXPECT_FALSE(ParseColorSpace(c.Body, c.Objects));
    }
}

TEST(ColorSpaceParse, FormatErrors)
{
    struct TCase {
        std::string Body;
        std::vector<TTestObject> Objects;
    };
    // Among the rules broken here: N must be present and in range; Range needs two numbers per
    // component, so N 3 wants six and gets two; the Y of a white point must be 1, and an X of 0 is
    // refused; a minimum may not exceed its maximum.
    const std::vector<TCase> cases = {
        {"[/ICCBased 3 0 R]", {Stream(3, "<< /Alternate /DeviceRGB >>", "")}},
        {"[/ICCBased 3 0 R]", {Stream(3, "<< /N 1000 >>", "")}},
        {"[/ICCBased 3 0 R]", {Stream(3, "<< /N 3 /Range [0 1] >>", "")}},
        {"[/ICCBased 3 0 R 4]", {Stream(3, "<< /N 3 >>", "")}},
        {"[/CalGray << /WhitePoint [0.9505 0.9 1.089] >>]", {}},
        {"[/CalGray << /WhitePoint [0 1 1.089] >>]", {}},
        {"[/CalGray << /Gamma 2.2 >>]", {}},
        {"[/CalRGB 3 0 R]", {}},
        {"[/Lab << /WhitePoint [0.9505 1 1.089] /Range [100 -100 -100 100] >>]", {}},
        // Three outputs for a four-component alternate.
        {"[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >>]", {}},
        {std::string("[/Separation 7 /DeviceCMYK ") + CmykTint + "]", {}},
        {std::string("[/Separation /Spot /DeviceCMYK /NotAFunction]"), {}},
        {"[/DeviceN [/A /B] /Pattern 9 0 R]", {TwoInkSampledFunction}},
        {"[/DeviceN [/A 5] /DeviceRGB 9 0 R]", {TwoInkSampledFunction}},
        // A colorant whose name differs from its key.
        {std::string("[/DeviceN [/A /B] /DeviceRGB 9 0 R << /Subtype /NChannel /Colorants << /A [/Separation /B "
                     "/DeviceCMYK ") + CmykTint + "] >> >>]",
         {TwoInkSampledFunction}},
        // Process components that do not match the process space.
        {"[/DeviceN [/A /B] /DeviceRGB 9 0 R << /Subtype /NChannel /Process << /ColorSpace /DeviceCMYK "
         "/Components [/Cyan] >> >>]",
         {TwoInkSampledFunction}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        EXPECT_THROW(ParseColorSpace(c.Body, c.Objects), EPDFAbortException);
    }
    // The fourth element, the lookup table, is absent, which surfaces as an index error instead of
    // the type expected above.
    EXPECT_THROW(ParseColorSpace("[/Indexed /DeviceRGB 1]"), EPDFIndexError);
}

// The table holds (MaxIndex + 1) times the base's component count in bytes. Extra bytes are
// dropped and missing ones become zeros: DeviceGray with a maximum of 3 needs 4 bytes, so 0A0B
// becomes 0A 0B 00 00.
TEST(ColorSpaceParse, IndexedTableIsSizedByMaximumIndex)
{
    struct TCase {
        std::string Body;
        std::vector<TTestObject> Objects;
        int MaxIndex;
        std::string Table;
    };
    // The maximum is brought into 0 to 255 first, so 300 gives 256 * 3 = 768 bytes and -4 gives
    // one entry of 3. The real number 1.5 counts as 0, not 1. The literal with embedded zeros
    // carries a length, or it would end at the first zero.
    const std::vector<TCase> cases = {
        {"[/Indexed /DeviceRGB 300 <>]", {}, 255, std::string(256 * 3, '\0')},
        {"[/Indexed /DeviceRGB -4 <0102030405>]", {}, 0, "\x01\x02\x03"},
        {"[/Indexed /DeviceRGB 1.5 <0102030405>]", {}, 0, "\x01\x02\x03"},
        {"[/Indexed /DeviceGray 3 <0A0B>]", {}, 3, std::string("\x0A\x0B\0\0", 4)},
        {"[/Indexed /DeviceGray 1 3 0 R]", {Stream(3, "<< >>", "\x0C\x0D\x0E")}, 1, "\x0C\x0D"},
        {"[/Indexed /DeviceCMYK 0 (abcdef)]", {}, 0, "abcd"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        auto space = PDFCast<TPDFIndexedColorSpace>(ParseColorSpace(c.Body, c.Objects));
        ASSERT_TRUE(space);
        EXPECT_EQ(space->FMaxIndex, c.MaxIndex);
        EXPECT_EQ(space->FLookupTable, c.Table);
    }
}

// Without a usable Alternate, N picks one: 1 gives DeviceGray, 3 DeviceRGB, 4 DeviceCMYK, and 2,
// which fits no device space, DeviceRGB.
TEST(ColorSpaceParse, AlternatesAndRanges)
{
    struct TCase {
        std::string Body;
        std::vector<TTestObject> Objects;
        std::string Alternate;
    };
    // In the last two cases the tint transform has three outputs, so the three-component CalRGB
    // takes over, while the four-component DeviceCMYK cannot and the declared DeviceRGB stays.
    const std::vector<TCase> cases = {
        {"[/ICCBased 3 0 R]", {Stream(3, "<< /N 1 >>", "")}, "DeviceGray"},
        {"[/ICCBased 3 0 R]", {Stream(3, "<< /N 3 >>", "")}, "DeviceRGB"},
        {"[/ICCBased 3 0 R]", {Stream(3, "<< /N 4 >>", "")}, "DeviceCMYK"},
        {"[/ICCBased 3 0 R]", {Stream(3, "<< /N 2 >>", "")}, "DeviceRGB"},
        {"[/ICCBased 3 0 R]", {Stream(3, "<< /N 3 /Alternate [/CalRGB << /WhitePoint [1 1 1] >>] >>", "")}, "CalRGB"},
        // An alternate that cannot paint N components is replaced.
        {"[/ICCBased 3 0 R]", {Stream(3, "<< /N 3 /Alternate /DeviceGray >>", "")}, "DeviceRGB"},
        {"[/Pattern]", {}, "DeviceRGB"},
        {"[/Pattern /DeviceGray]", {}, "DeviceGray"},
        // The process space replaces the alternate when it takes the tint transform's outputs.
        {"[/DeviceN [/A /B] /DeviceRGB 9 0 R << /Subtype /NChannel /Process << /ColorSpace [/CalRGB << "
         "/WhitePoint [1 1 1] >>] /Components [/R /G /B] >> >>]",
         {TwoInkSampledFunction},
         "CalRGB"},
        {"[/DeviceN [/A /B] /DeviceRGB 9 0 R << /Subtype /NChannel /Process << /ColorSpace /DeviceCMYK "
         "/Components [/C /M /Y /K] >> >>]",
         {TwoInkSampledFunction},
         "DeviceRGB"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        TPDFPtr<TPDFCustomColorSpace> space = ParseColorSpace(c.Body, c.Objects);
        ASSERT_TRUE(space);
        ASSERT_TRUE(space->GetAlternateColorSpace());
        EXPECT_EQ(space->GetAlternateColorSpace()->GetTypeName(), c.Alternate);
    }

    // Range holds a minimum and a maximum per component, so N 2 takes four numbers and yields two
    // pairs.
    auto icc = PDFCast<TPDFICCBasedColorSpace>(
        ParseColorSpace("[/ICCBased 3 0 R]", {Stream(3, "<< /N 2 /Range [0 100 -1 1] >>", "")}));
    ASSERT_TRUE(icc);
    ASSERT_EQ(icc->FRanges.size(), 2u);
    EXPECT_TRUE(icc->FRanges[0].IsSame({0, 100}));
    EXPECT_TRUE(icc->FRanges[1].IsSame({-1, 1}));

    // The array itself can name the family NChannel. The colorant's key and its Separation name
    // have to agree, here on A; B has no colorant, yet it stays in FNames.
    auto nchannel = PDFCast<TPDFNChannelColorSpace>(ParseColorSpace(
        std::string("[/NChannel [/A /B] /DeviceRGB 9 0 R << /Subtype /NChannel /Colorants << /A [/Separation /A "
                    "/DeviceCMYK ") + CmykTint + "] >> >>]",
        {TwoInkSampledFunction}));
    ASSERT_TRUE(nchannel);
    ASSERT_EQ(nchannel->FColorants.size(), 1u);
    EXPECT_EQ(nchannel->FColorants[0]->FName, "A");
    EXPECT_EQ(nchannel->FNames, (std::vector<std::string>{"A", "B"}));
}

TEST(ColorSpaceParse, CIEParameters)
{
    // In the black point, -1 and the string (x) become 0 while 0.5 stays, so one bad entry does
    // not discard the others. The matrix ends in 2 so that one left at its identity default would
    // be noticed.
    auto calRGB = PDFCast<TPDFCalRGBColorSpace>(ParseColorSpace(
        "[/CalRGB << /WhitePoint [0.9505 1 1.089] /BlackPoint [-1 0.5 (x)] /Gamma [1.8 2 2.2] "
        "/Matrix [1 0 0 0 1 0 0 0 2] >>]"));
    ASSERT_TRUE(calRGB);
    EXPECT_DOUBLE_EQ(calRGB->FWhitePoint.X, 0.9505);
    EXPECT_DOUBLE_EQ(calRGB->FBlackPoint.X, 0);
    EXPECT_DOUBLE_EQ(calRGB->FBlackPoint.Y, 0.5);
    EXPECT_DOUBLE_EQ(calRGB->FBlackPoint.Z, 0);
    EXPECT_DOUBLE_EQ(calRGB->FGamma.FBlue, 2.2);
    EXPECT_FALSE(calRGB->FMatrix.IsIdentity());

    // Arrays of the wrong length keep the defaults.
    auto plain = PDFCast<TPDFCalRGBColorSpace>(
        ParseColorSpace("[/CalRGB << /WhitePoint [1 1 1] /Gamma [2 2] /Matrix [1 0 0] >>]"));
    ASSERT_TRUE(plain);
    EXPECT_DOUBLE_EQ(plain->FGamma.FRed, 1);
    EXPECT_TRUE(plain->FMatrix.IsIdentity());

    auto calGray = PDFCast<TPDFCalGrayColorSpace>(ParseColorSpace("[/CalGray << /WhitePoint [1 1 1] /Gamma -2 >>]"));
    ASSERT_TRUE(calGray);
    // A gamma of -2 is raised to 0 and does not make the space fail.
    EXPECT_DOUBLE_EQ(calGray->FGammaValue, 0);

    auto lab = PDFCast<TPDFLabColorSpace>(ParseColorSpace("[/Lab << /WhitePoint [1 1 1] /Range [-128 127 0 50] >>]"));
    ASSERT_TRUE(lab);
    EXPECT_TRUE(lab->FRangeA.IsSame({-128, 127}));
    EXPECT_TRUE(lab->FRangeB.IsSame({0, 50}));
}

TEST(ColorSpaceParse, ResourceNames)
{
    // CS1 holds a name, so it is looked up again and ends at CS0's Indexed space. Loop names
    // itself, and Ping and Pong name each other; such lookups must end in null instead of
    // recursing without end.
    TColorSpaceDocument document("<< /ColorSpace << /CS0 [/Indexed /DeviceRGB 0 <FF0000>] /CS1 /CS0 /Loop /Loop "
                                 "/Ping /Pong /Pong /Ping >> >>");
    auto dictionary = PDFCast<TPDFReaderDictionary>(document.Document->Repository->GetDictionary(2));
    ASSERT_TRUE(dictionary);
    auto resources = MakePDF<TPDFResources>();
    resources->SetRepository(document.Document->Repository.Get());
    resources->Read(dictionary.Get());

    struct TCase {
        std::string Name;
        std::string TypeName; // empty: none
    };
    const std::vector<TCase> cases = {
        {"CS0", "Indexed"}, {"CS1", "Indexed"}, {"DeviceRGB", "DeviceRGB"}, {"Missing", ""},
        {"Loop", ""},       {"Ping", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPDFPtr<TPDFCustomColorSpace> space = TPDFCustomColorSpace::CreateColorSpace(c.Name, resources.Get());
        // Null is mapped to the empty string, so one comparison covers found and missing names.
        EXPECT_EQ(space ? space->GetTypeName() : std::string(), c.TypeName);
    }
    // Without resources a family name still works, as the next lines show, but CS0 has nowhere to
    // be looked up.
    EXPECT_FALSE(TPDFCustomColorSpace::CreateColorSpace("CS0", nullptr));

    // Each family name gives a fresh instance.
    EXPECT_NE(TPDFCustomColorSpace::CreateColorSpace("DeviceRGB", nullptr),
              TPDFCustomColorSpace::CreateColorSpace("DeviceRGB", nullptr));
}

} // namespace
} // namespace quillan
