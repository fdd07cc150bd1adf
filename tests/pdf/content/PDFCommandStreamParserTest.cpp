#include "CommandRecorder.h"

#include "pdf/content/commands/PDFCommandsColor.h"
#include "pdf/content/commands/PDFCommandsGroup.h"
#include "pdf/content/commands/PDFCommandsText.h"
#include "pdf/content/commands/PDFCommandsXObject.h"
#include "pdf/document/PDFDeferredObject.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/document/PDFResources.h"
#include "support/PDFTestFile.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quillan {
namespace {

using test::ParseContent;
using test::Record;
using test::RecordContent;

struct TContentCase {
    std::string Content;
    std::string Log;
};

void ExpectLogs(const std::vector<TContentCase>& cases)
{
    for (const TContentCase& item : cases)
        EXPECT_EQ(RecordContent(item.Content), item.Log) << "content: " << item.Content;
}

TEST(CommandStreamParser, PathConstructionAndPainting)
{
    ExpectLogs({
        {"10 20 m 30 40 l 1 2 3 4 5 6 c 1 2 3 4 v 5 6 7 8 y h", "Move(10 20); Line(30 40); Curve(1 2, 3 4, 5 6); Curve(1 2, 3 4); Curve(5 6, 7 8, 7 8); Close"},
        {"1.5 -2 3 4 re", "Rect(1.5 -2 3 4)"},
        {"b", "Close; Transform; Fill(nz); Stroke; Recreate"},
        {"b*", "Close; Transform; Fill(eo); Stroke; Recreate"},
        {"B", "Transform; Fill(nz); Stroke; Recreate"},
        // B* is one operator, not B followed by *.
        {"0 0 m B*", "Move(0 0); Transform; Fill(eo); Stroke; Recreate"},
        {"f", "Transform; Fill(nz); Recreate"},
        {"F", "Transform; Fill(nz); Recreate"},
        {"f*", "Transform; Fill(eo); Recreate"},
        {"S", "Transform; Stroke; Recreate"},
        {"s", "Close; Transform; Stroke; Recreate"},
        {"W n W* n", "Clip(nz); Recreate; Clip(eo); Recreate"},
    });
}

TEST(CommandStreamParser, OperandsAreTakenFromTheTopAndLeftoversStay)
{
    ExpectLogs({
        // The stray operand stays on the stack and becomes a colour component.
        {"5 1 0 0 RG", "StrokeSpace(DeviceRGB); StrokeColor(5 1 0 0)"},
        // An unknown operator clears the stack.
        {"5 xx 1 0 0 RG", "Unknown(xx); StrokeSpace(DeviceRGB); StrokeColor(1 0 0)"},
        // The l takes 2 3; the 1 is left for the next l.
        {"1 2 3 l 4 l", "Line(2 3); Line(1 4)"},
        // Missing or mistyped operands give 0.
        {"l /x (y) l", "Line(0 0); Line(0 0)"},
        {"1 2 MP h", "Unknown(MP); Close"},
        {"0 0 m % a comment l\n1 1 l", "Move(0 0); Line(1 1)"},
        // Characters that start no operand are operators of their own.
        {"] > ) h", "Unknown(]); Unknown(>); Unknown()); Close"},
        {"1 0 d0 1 0 0 0 5 5 d1 h", "Close"},
    });
}

TEST(CommandStreamParser, GraphicsStateOperators)
{
    ExpectLogs({
        {"q 1 0 0 1 5 6 cm 2 w 3 M Q", "q; cm(1 0 0 1 5 6); Width(2); Miter(3); Q"},
        // A real is no integer: 2.0 gives the butt cap.
        {"2.0 J 2 J 7 J", "Cap(0); Cap(2); Cap(0)"},
        {"1 j 5 j", "Join(1); Join(0)"},
        {"150 i -1 i 0.5 i", "Flatness(100); Flatness(0); Flatness(0.5)"},
        {"/Perceptual ri /Saturation ri /Foo ri", "Intent(3); Intent(2); Intent(0)"},
        {"[3 2] 1 d [] 0 d d", "Dash([3 2] 1); Dash([] 0); Dash([] 0)"},
        // Lengths that cannot be drawn as dashes give a solid line.
        {"[-1 2] 0 d [0 0] 0 d", "Dash([] 0); Dash([] 0)"},
        // Parameters the resources do not hold do nothing.
        {"/GS1 gs h", "Close"},
    });
}

TEST(CommandStreamParser, ColourOperators)
{
    ExpectLogs({
        {"0.5 g 2 G", "FillSpace(DeviceGray); FillColor(0.5); StrokeSpace(DeviceGray); StrokeColor(1)"},
        {"0 0 1 rg 0 0 0 1 k 1 0 0 0 K", "FillSpace(DeviceRGB); FillColor(0 0 1); FillSpace(DeviceCMYK); FillColor(0 0 0 1); "
                                         "StrokeSpace(DeviceCMYK); StrokeColor(1 0 0 0)"},
        {"/DeviceRGB cs 1 0 0 sc 0.25 SC", "FillSpace(DeviceRGB); FillColor(1 0 0); StrokeColor(0.25)"},
        // A name that gives no colour space changes nothing.
        {"/NoSuchSpace CS h", "Close"},
        // A name on top of scn is a pattern name, not a component.
        {"/Pattern cs 0.2 0.3 /P0 scn 0.4 scn", "FillSpace(Pattern); FillColor(0.2 0.3); FillColor(0.4)"},
    });
}

TEST(CommandStreamParser, TextOperators)
{
    ExpectLogs({
        {"BT 1 Tc 2 Tw 50 Tz 12 TL 3 Ts 3 Tr ET", "BT; Tc(1); Tw(2); Tz(50); TL(12); Ts(3); Tr(3); ET"},
        {"10 20 Td 5 -6 TD 1 0 0 1 7 8 Tm T*", "Td(10 20); TL(6); Td(5 -6); Tm(1 0 0 1 7 8); T*"},
        {"(Hi) Tj () Tj <41 42> Tj (x) '", "Show(Hi); Show(); Show(AB); T*; Show(x)"},
        // The standard form of ": word spacing, character spacing, then as '.
        {"5 6 (z) \"", "Tw(5); Tc(6); T*; Show(z)"},
        // No font resources: an empty substitute font stands in.
        {"/F1 12 Tf", "Font(Font 12)"},
        // BT followed directly by a name: BT, then the name is an operand.
        {"BT/F1 12 Tf ET", "BT; Font(Font 12); ET"},
        {"9 Tr", "Tr(0)"},
    });
}

TEST(CommandStreamParser, TextWithGlyphPositioning)
{
    ExpectLogs({
        {"[(AB) -250 (C)] TJ", "ShowTJ(ABC | 0 0 -250 0)"},
        {"[(A) 10 20] TJ", "ShowTJ(A | 0 30)"},
        // An empty string holds no byte: its adjustment runs on to the next byte.
        {"[(A) 100 () 200 (B)] TJ", "ShowTJ(AB | 0 300 0)"},
        {"[/Name (A) [1] 5.5] TJ", "ShowTJ(A | 0 5.5)"},
        {"[] TJ 5 TJ", "ShowTJ( | 0); ShowTJ( | 0)"},
        // A bare word inside the array is ignored, not shown.
        {"[(A) Tj] TJ", "ShowTJ(A | 0 0)"},
    });
}

TEST(CommandStreamParser, GroupsAndMarkedContent)
{
    ExpectLogs({
        {"/Tag BMC 0 0 m EMC h", "Group[Move(0 0)]; Close"},
        // Two operands make no group: the contents join the enclosing list.
        {"/A /Tag BMC 0 0 m EMC", "Unknown(BMC); Move(0 0); Unknown(EMC)"},
        {"/Span <</ActualText (x)>> BDC (a) Tj EMC", "Group[Show(a)]"},
        {"/OC /MC0 BDC h EMC", "Group[Close]"},
        {"/P BDC h EMC", "Unknown(BDC); Close; Unknown(EMC)"},
        {"/P 5 BDC h EMC", "Unknown(BDC); Close; Unknown(EMC)"},
        {"BX 0 0 m foo EX h", "Group[Move(0 0); Unknown(foo)]; Close"},
        {"BX /T BMC h EMC EX", "Group[Group[Close]]"},
        // A group without its end runs to the end of the content.
        {"/T BMC h", "Group[Close]"},
        {"EMC EX", "Unknown(EMC); Unknown(EX)"},
    });
}

TEST(CommandStreamParser, MarkedContentKeepsTagAndProperties)
{
    TPDFCommandListPtr commands = ParseContent("/Span <</ActualText (x)>> BDC EMC /Artifact BMC EMC");
    ASSERT_EQ(commands->Count(), 2);
    auto* span = dynamic_cast<TPDFMarkedContentCommand*>(commands->Items(0));
    auto* artifact = dynamic_cast<TPDFMarkedContentCommand*>(commands->Items(1));
    ASSERT_TRUE(span && artifact);
    EXPECT_EQ(span->FTag, "Span");
    ASSERT_TRUE(span->FProperties && span->FProperties->GetDictionary());
    EXPECT_EQ(span->FProperties->GetDictionary()->GetBytes("ActualText"), "x");
    EXPECT_EQ(artifact->FTag, "Artifact");
    EXPECT_FALSE(artifact->FProperties);
}

TEST(CommandStreamParser, MalformedContentKeepsWhatCameBefore)
{
    ExpectLogs({
        {"0 0 m BDD 1 1 l", "Move(0 0)"},
        // A failure inside a group keeps the group and what it read so far.
        {"/T BMC 0 0 m BDD 1 1 l EMC h", "Group[Move(0 0)]"},
        {"h BMC h", "Close"},
        {"h BM", "Close"},
        // A dash phase that is not a number is a conversion error.
        {"h [1] (a) d h", "Close"},
        {"h [1 (a)] 0 d h", "Close"},
        // Arrays nested without end.
        {"h " + std::string(5000, '['), "Close"},
    });
}

TEST(CommandStreamParser, InlineImages)
{
    ExpectLogs({
        // Without filters the data is counted, even when it holds " EI "; the EI that follows
        // is an unknown operator.
        {"BI /W 4 /H 1 /BPC 8 /CS /G ID  EI  EI h", "Image(4x1 bpc8 DeviceGray [] ' EI '); Unknown(EI); Close"},
        {"BI /Width 4 /Height 2 /BitsPerComponent 4 /ColorSpace /DeviceGray ID abcdEI h",
         "Image(4x2 bpc4 DeviceGray [] 'abcd'); Unknown(EI); Close"},
        // With a filter the data runs to an EI between white space.
        {"BI /W 2 /H 1 /BPC 8 /CS /RGB /F /AHx ID 45EI 00> EI h",
         "Image(2x1 bpc8 DeviceRGB [ASCIIHexDecode] '45EI 00>'); Close"},
        {"BI /W 1 /H 1 /BPC 8 /F [/AHx /Fl] /DP [null <</Predictor 1>>] ID xyz\nEI\nh",
         "Image(1x1 bpc8 none [ASCIIHexDecode,FlateDecode] 'xyz'); Close"},
        {"BI /W 9 /H 2 /IM true ID \x01\x02\x03\x04 EI", "Image(9x2 bpc1 mask none [] '\\x01\\x02\\x03\\x04'); Unknown(EI)"},
        // A declared size beyond the data takes what is there, allocating nothing more.
        {"BI /W 2000000000 /H 2000000000 /BPC 16 /CS /CMYK ID abc", "Image(2000000000x2000000000 bpc16 DeviceCMYK [] 'abc')"},
        // Malformed: a mask with 8 bits, no bits per component, no data after ID.
        {"h BI /W 1 /H 1 /IM true /BPC 8 ID x EI h", "Close"},
        {"h BI /W 1 /H 1 ID x EI h", "Close"},
        {"h BI /W 1 /H 1 /BPC 8 ID", "Close"},
        // A dictionary that never ends makes no image.
        {"h BI /W 1 /H", "Close"},
    });
}

TEST(CommandStreamParser, DeepNestingIsBounded)
{
    constexpr int Depth = 1000;
    std::string groups;
    for (int i = 0; i < Depth; ++i)
        groups += "BX ";
    std::string marks;
    for (int i = 0; i < Depth; ++i)
        marks += "/T BMC ";
    for (const std::string& content : {groups + "h", marks + "h"}) {
        TPDFCommandListPtr commands = ParseContent(content);
        int depth = 0;
        const TPDFCommandList* list = commands.Get();
        while (list->Count() > 0) {
            auto* group = dynamic_cast<TPDFCommandGroup*>(list->Items(0));
            if (!group)
                break;
            ++depth;
            list = &group->GetCommands();
        }
        EXPECT_EQ(depth, TPDFCommandStreamParser::MaxGroupDepth);
        // The opens past the limit are unknown operators in the innermost list.
        ASSERT_EQ(list->Count(), Depth - TPDFCommandStreamParser::MaxGroupDepth + 1);
        EXPECT_EQ(list->Items(0)->GetName(), "");
        EXPECT_EQ(list->Items(list->Count() - 1)->GetName(), "h");
    }
}

TEST(CommandStreamParser, OperandStackIsBounded)
{
    std::string content;
    for (size_t i = 0; i < TPDFCommandOperandStack::MaxCount + 5000; ++i)
        content += std::to_string(i % 7) + " ";
    content += "rg";
    auto start = std::chrono::steady_clock::now();
    TPDFCommandListPtr commands = ParseContent(content);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    ASSERT_EQ(commands->Count(), 1);
    auto* color = dynamic_cast<TPDFCustomSetColorCommand*>(commands->Items(0));
    ASSERT_TRUE(color);
    // The oldest operands were dropped; the newest are kept in order.
    ASSERT_EQ(color->FColor->FComponents.size(), TPDFCommandOperandStack::MaxCount);
    size_t last = TPDFCommandOperandStack::MaxCount + 5000 - 1;
    EXPECT_EQ(color->FColor->FComponents.back(), static_cast<double>(last % 7));
    EXPECT_EQ(color->FColor->FComponents.front(), static_cast<double>((last + 1 - TPDFCommandOperandStack::MaxCount) % 7));
}

// Every operator of the content language that has a command class is registered, and nothing
// else; the unknown command sits under the empty text.
TEST(CommandStreamParser, FactoryKnowsTheOperators)
{
    std::vector<std::string> expected = {"",   "\"", "'",  "B",  "B*", "BT", "CS", "Do", "ET", "F",  "G",  "J",
                                         "K",  "M",   "Q",  "RG", "S",  "SC", "SCN", "T*", "TD", "TJ", "TL", "Tc",
                                         "Td", "Tf",  "Tj", "Tm", "Tr", "Ts", "Tw",  "Tz", "W",  "W*", "b",  "b*",
                                         "c",  "cm",  "cs", "d",  "d0", "d1", "f",   "f*", "g",  "gs", "h",  "i",
                                         "j",  "k",   "l",  "m",  "n",  "q",  "re",  "rg", "ri", "s",  "sc", "scn",
                                         "sh", "v",   "w",  "y"};
    EXPECT_EQ(TPDFCommandFactory::Instance().GetNames(), expected);
    // Groups, marked content and inline images are the parser's own.
    for (std::string_view name : {"BI", "ID", "EI", "BX", "EX", "BMC", "BDC", "EMC", "MP", "DP"})
        EXPECT_EQ(TPDFCommandFactory::Instance().FindCommand(name), nullptr) << name;
}

TEST(CommandStreamParser, OperandStackConversions)
{
    TPDFCommandOperandStack stack;
    stack.Push(MakePDF<TPDFDouble>(1e300));
    stack.Push(MakePDF<TPDFDouble>(1.0));
    stack.Push(MakePDF<TPDFName>("N"));
    stack.Push(MakePDF<TPDFInteger>(7));
    EXPECT_EQ(stack.TryPopLastName(), "");
    EXPECT_EQ(stack.GetCount(), 4);
    EXPECT_EQ(stack.PopAsString(), "");
    EXPECT_EQ(stack.TryPopLastName(), "N");
    EXPECT_EQ(stack.PopAsInteger(), 0);
    EXPECT_EQ(stack.PopAsSingle(), std::numeric_limits<float>::max());
    EXPECT_EQ(stack.PopAsSingle(), 0.0f);
    EXPECT_FALSE(stack.PopAsObject());
    EXPECT_FALSE(stack.PopAsArray());
    EXPECT_TRUE(stack.PopAsBytes().empty());
}

// Writing the commands and reading them again gives the same drawing. (An inline image read by
// count leaves its EI behind as an unknown command, which would be written twice; the image
// here is a filtered one.)
TEST(CommandStreamParser, WrittenCommandsReadBackTheSame)
{
    const std::string content =
        "q 1 0 0 1 5.25 -6 cm 2 J 1 j [3 2] 1 d 0.5 w /Perceptual ri 10 20 m 30 40 l 1 2 3 4 5 6 c 1 2 3 4 v "
        "5 6 7 8 y h 1 2 3 4 re W n b* 0.1 0.2 0.3 rg 1 G /DeviceCMYK CS 0 0 0 1 SC /P0 scn "
        "BT /F1 9.5 Tf 2 Tr 1 Tc 2 Tw 80 Tz 14 TL 1 Ts 1 2 Td 3 4 TD 1 0 0 1 0 0 Tm T* (a\\)b) Tj (c) ' 1 2 (d) \" "
        "[(AB) -250 (C) 5] TJ ET /Span <</MCID 3 /Alt (x)>> BDC /T BMC BX h EX EMC EMC /X0 Do /Sh sh /G0 gs "
        "BI /W 1 /H 1 /BPC 8 /F /AHx ID 41> EI 1 0 d0 1 0 0 0 5 5 d1 foo Q";
    TPDFCommandListPtr commands = ParseContent(content);
    std::string written;
    commands->Write(written, nullptr);
    EXPECT_EQ(RecordContent(written), Record(*commands)) << written;
}

// ---------------------------------------------------------------------------------------
// Page contents through the document

// Registers a builder for form XObjects for the test's lifetime.
class TFormBuilderGuard {
public:
    TFormBuilderGuard()
    {
        FPrevious = PDFRegisterDeferredObjectBuilder("Form", [](TPDFDeferredObject&, TPDFReaderDictionary*) {
            return TPDFObjectPtr(MakePDF<TTestForm>());
        });
    }
    ~TFormBuilderGuard() { PDFRegisterDeferredObjectBuilder("Form", FPrevious); }

private:
    class TTestForm : public TPDFObject {
    public:
        std::string GetTypeName() const override { return "TestForm"; }
    };
    TPDFDeferredObjectBuilder FPrevious;
};

std::string PageFile(const std::string& contents, const std::vector<std::pair<int32_t, std::string>>& streams)
{
    test::TPDFTestFile file;
    file.AddObject(1, "<</Type /Catalog /Pages 2 0 R>>");
    file.AddObject(2, "<</Type /Pages /Kids [3 0 R] /Count 1>>");
    file.AddObject(3, "<</Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " + contents +
                          " /Resources <</ColorSpace <</CS0 /DeviceCMYK>> /XObject <</X0 9 0 R>>"
                          " /Properties <</MC0 <</Title (mark)>>>>>>>>");
    for (const auto& [number, data] : streams)
        file.AddStream(number, "<<>>", data);
    file.AddStream(9, "<</Type /XObject /Subtype /Form /BBox [0 0 1 1]>>", "h");
    file.AddXrefTable("/Size 10 /Root 1 0 R");
    return file.Data();
}

TEST(CommandStreamParser, PageContentArrayIsParsedAsOne)
{
    TPDFDocument document;
    // The operands of l lie in the first stream, the operator in the second.
    document.Load(PageFile("[4 0 R 5 0 R]", {{4, "0 0 m 100"}, {5, "100 l S"}}));
    TPDFPtr<TPDFPageData> data = document.GetPages()->GetPage(0)->GetData();
    ASSERT_TRUE(data);
    TPDFCommandListPtr commands = PDFGetPageCommands(*data);
    EXPECT_EQ(Record(*commands), "Move(0 0); Line(100 100); Transform; Stroke; Recreate");
    // Parsed once and kept.
    EXPECT_EQ(PDFGetPageCommands(*data), commands);
}

TEST(CommandStreamParser, PageResourcesAreLookedUp)
{
    TFormBuilderGuard formBuilder;
    TPDFDocument document;
    document.Load(PageFile("4 0 R", {{4, "/CS0 cs /X0 Do /X1 Do /OC /MC0 BDC EMC "
                                         "BI /W 1 /H 1 /BPC 8 /CS /CS0 ID abcd EI"}}));
    TPDFPage* page = document.GetPages()->GetPage(0);
    TPDFPtr<TPDFPageData> data = page->GetData();
    ASSERT_TRUE(data);
    TPDFCommandListPtr commands = PDFGetPageCommands(*data);
    test::TCommandRecorder recorder;
    recorder.Run(*commands);
    EXPECT_EQ(recorder.Text(), "FillSpace(DeviceCMYK); Paint(TestForm); Group[]; "
                               "Image(1x1 bpc8 DeviceCMYK [] 'abcd'); Unknown(EI)");
    EXPECT_EQ(recorder.PaintResources, page->GetResources());
    auto* marked = dynamic_cast<TPDFMarkedContentCommand*>(commands->Items(3));
    ASSERT_TRUE(marked && marked->FProperties && marked->FProperties->GetDictionary());
    EXPECT_EQ(marked->FProperties->FName, "MC0");
    EXPECT_EQ(marked->FProperties->GetDictionary()->GetBytes("Title"), "mark");
}

TEST(CommandStreamParser, PackDropsTheCommands)
{
    TPDFDocument document;
    document.Load(PageFile("4 0 R", {{4, "h"}}));
    TPDFPage* page = document.GetPages()->GetPage(0);
    TPDFCommandListPtr before = PDFGetPageCommands(*page->GetData());
    page->Pack();
    TPDFCommandListPtr after = PDFGetPageCommands(*page->GetData());
    EXPECT_NE(before, after);
    EXPECT_EQ(Record(*after), "Close");
}

} // namespace
} // namespace quillan
