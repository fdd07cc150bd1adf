/*
 * Writes tiny PDF files in memory whose object 2 is a function, reads them back through the real
 * repository and parser, and checks what TPDFCustomFunction::Parse makes of them. The helpers
 * build the function objects as text; ParseFunction turns them into a file, opens it and resolves
 * the reference to object 2. The table tests then evaluate the function and compare its outputs,
 * or expect no function at all. The last test leaves documents aside and feeds packed bytes
 * straight to the sample converters.
 */
#include "pdf/content/functions/PDFExponentialFunction.h"
#include "pdf/content/functions/PDFPostScriptFunction.h"
#include "pdf/content/functions/PDFPredefinedFunctions.h"
#include "pdf/content/functions/PDFSampledFunction.h"
#include "pdf/content/functions/PDFStitchingFunction.h"

#include "pdf/document/DocumentTestFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillan {
namespace {

using test::Object;
using test::Stream;
using test::TTestDocument;
using test::TTestObject;

// The function stored as object 2 of a document made of the objects (a catalog is added).
TPDFCustomFunctionPtr ParseFunction(std::vector<TTestObject> objects, TPDFPtr<TPDFDocumentRepository>* keep = nullptr)
{
    // The catalog takes object number 1, so callers number their objects from 2. It has no Pages
    // entry, which is enough here because the test document reads just the catalog's dictionary
    // and not the page tree.
    objects.insert(objects.begin(), Object(1, "<< /Type /Catalog >>"));
    TTestDocument document(objects);
    // The document is local and gives up its hold on the repository at return. A caller that wants
    // to parse further objects of the same file takes its own hold here.
    if (keep)
        *keep = document.Repository;
    auto reference = MakePDF<TPDFReference>(2, 0);
    return TPDFCustomFunction::Parse(document.Repository.Get(), reference.Get());
}

// Takes ints so that values above 127 can be written without a narrowing error, and appends them
// one by one so that zero bytes stay in the string instead of ending it.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

// C0 and C1 are given without their brackets, so "0 0" makes a function of two outputs. With the
// default N of 1 the function is linear: C0 "10" and C1 "20" give 15 at 0.5.
TTestObject Exponential(int32_t number, const std::string& c0, const std::string& c1, const std::string& n = "1")
{
    return Object(number, "<< /FunctionType 2 /Domain [0 1] /C0 [" + c0 + "] /C1 [" + c1 + "] /N " + n + " >>");
}

// Builds the function as object 2, the number ParseFunction looks for, so a document can hold one
// of these. Each pair in the domain stands for an argument and each pair in the range for a
// result; the program must leave that many numbers on the stack.
TTestObject Calculator(const std::string& program, const std::string& domain = "0 1", const std::string& range = "0 1")
{
    return Stream(2, "<< /FunctionType 4 /Domain [" + domain + "] /Range [" + range + "] >>", program);
}

TEST(FunctionTest, EvaluatesEachTypeAtSamplePoints)
{
    // One row of the table. Objects must contain object 2, and the length of Expected doubles as
    // the number of outputs the function has to report.
    struct TCase {
        const char* Name;
        std::vector<TTestObject> Objects;
        std::vector<double> Arguments;
        std::vector<double> Expected;
    };
    // Left open inside Encode after the first pair; a case adds the other two pairs and the
    // closing brackets. The bounds cut the domain at 0.3 and 0.6, and a bound belongs to the
    // interval on its right: 0.3 gives 10, the start of the second function. With the second pair
    // reversed, 0.4 lies a third of the way in, is encoded as 2/3 and gives 10 + 20/3, which the
    // table writes as 20 - 10/3.
    const std::string stitching = "<< /FunctionType 3 /Domain [0 1] /Bounds [0.3 0.6] /Functions [3 0 R 4 0 R 5 0 R] /Encode [0 1 ";
    // The three outputs cover separate ranges, 0 to 1, 10 to 20 and 100 to 200, so a wrong choice
    // of sub-function shows in the size of the result.
    const std::vector<TTestObject> parts = {Exponential(3, "0", "1"), Exponential(4, "10", "20"), Exponential(5, "100", "200")};
    // Copies the parts for each case, since the vector is moved into the row. The stitching
    // function can come last because it is found by its number and not by its place.
    auto withParts = [&](TTestObject function) {
        std::vector<TTestObject> objects = parts;
        objects.push_back(std::move(function));
        return objects;
    };
    // Sampled inputs are scaled to the sample grid and interpolated: with three samples 0.75 falls
    // at 1.5, halfway between 255 and 51, so 153 / 255 = 0.6. With two inputs the first one varies
    // fastest in the data: (0.25, 1) lies between 200 and 255 and gives 200 + 0.25 * 55 = 213.75,
    // while the centre is the mean of all four samples, 138.75.
    const std::vector<TCase> cases = {
        {"sampled 8-bit, two samples", {Stream(2, "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>", Bytes({0, 255}))}, {0.25}, {0.25}},
        {"sampled 8-bit, between the second and third sample",
         {Stream(2, "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [3] /BitsPerSample 8 >>", Bytes({0, 255, 51}))}, {0.75}, {0.6}},
        {"sampled 8-bit, Encode reversed",
         {Stream(2, "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 /Encode [1 0] >>", Bytes({0, 255}))}, {0.25}, {0.75}},
        {"sampled 8-bit, two inputs, centre",
         {Stream(2, "<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 255] /Size [2 2] /BitsPerSample 8 >>", Bytes({0, 100, 200, 255}))},
         {0.5, 0.5}, {138.75}},
        {"sampled 8-bit, two inputs, on an edge",
         {Stream(2, "<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 255] /Size [2 2] /BitsPerSample 8 >>", Bytes({0, 100, 200, 255}))},
         {0.25, 1}, {213.75}},
        {"sampled 16-bit with Decode",
         {Stream(2, "<< /FunctionType 0 /Domain [0 1] /Range [0 100] /Decode [0 100] /Size [2] /BitsPerSample 16 >>", Bytes({0, 0, 0xFF, 0xFF}))},
         {0.3}, {30}},
        {"sampled 16-bit, two inputs",
         {Stream(2, "<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [2 2] /BitsPerSample 16 >>", Bytes({0, 0, 0xFF, 0xFF, 0x80, 0, 0, 0}))},
         {0.5, 0.5}, {0.3750019073777371}},
        {"sampled, two outputs, input clipped",
         {Stream(2, "<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1] /Size [2] /BitsPerSample 8 >>", Bytes({0, 255, 255, 0}))},
         {3}, {1, 0}},
        {"exponential N 1, two outputs", {Object(2, "<< /FunctionType 2 /Domain [0 1] /C0 [0 0.5] /C1 [1 1] /N 1 >>")}, {0.5}, {0.5, 0.75}},
        {"exponential N 2", {Exponential(2, "0", "1", "2")}, {0.5}, {0.25}},
        {"exponential N 2, input clipped to the domain", {Exponential(2, "0", "1", "2")}, {2}, {1}},
        {"exponential, output clipped to the range", {Object(2, "<< /FunctionType 2 /Domain [0 1] /Range [0 0.5] /N 1 >>")}, {0.8}, {0.5}},
        {"stitching, inside the second interval", withParts(Object(2, stitching + "0 1 0 1] >>")), {0.45}, {15}},
        {"stitching, on a bound", withParts(Object(2, stitching + "0 1 0 1] >>")), {0.3}, {10}},
        {"stitching, first interval", withParts(Object(2, stitching + "0 1 0 1] >>")), {0.15}, {0.5}},
        {"stitching, last interval", withParts(Object(2, stitching + "0 1 0 1] >>")), {0.8}, {150}},
        {"stitching, reversed Encode", withParts(Object(2, stitching + "1 0 0 1] >>")), {0.4}, {20 - 10.0 / 3}},
        {"calculator, arithmetic", {Calculator("{ 0.5 mul }")}, {0.6}, {0.3}},
        {"calculator, division", {Calculator("{ 2 div }")}, {0.5}, {0.25}},
        {"calculator, roll and exch", {Calculator("{ 2 1 roll exch }", "0 1 0 2", "0 1 0 2")}, {1, 2}, {1, 2}},
        {"calculator, index", {Calculator("{ 0 index add }")}, {0.3}, {0.6}},
        {"calculator, ifelse true", {Calculator("{ 0.5 gt { 1 } { 0 } ifelse }")}, {0.7}, {1}},
        {"calculator, ifelse false", {Calculator("{ 0.5 gt { 1 } { 0 } ifelse }")}, {0.2}, {0}},
        {"calculator, if", {Calculator("{ dup 0.5 lt { pop 0.1 } if }")}, {0.2}, {0.1}},
        {"calculator, cvi and mod", {Calculator("{ 3 mul cvi 2 mod }")}, {0.9}, {0}},
        {"calculator, cvi truncates", {Calculator("{ 3 mul cvi 2 mod }")}, {0.5}, {1}},
        {"calculator, CMYK from gray", {Calculator("{ 1 exch sub 0 0 0 4 -1 roll }", "0 1", "0 1 0 1 0 1 0 1")}, {0.25}, {0, 0, 0, 0.75}},
        {"calculator, result clipped to the range", {Calculator("{ 2 mul }")}, {0.8}, {1}},
        {"calculator, argument clipped to the domain", {Calculator("{ 2 mul 0.1 add }")}, {-1}, {0.1}},
        // A run that fails gives the least value of each range.
        {"calculator, division by zero", {Calculator("{ 0 div }", "0 1", "0.2 1")}, {0.5}, {0.2}},
        {"calculator, endless loop", {Calculator("{ { } loop }", "0 1", "0.5 1")}, {0.1}, {0.5}},
        {"calculator, too few results", {Calculator("{ pop }", "0 1", "0.3 1")}, {0.5}, {0.3}},
        {"calculator, result that is no number", {Calculator("{ pop true }", "0 1", "0.4 1")}, {0.5}, {0.4}},
        {"gray to CMYK program", {Calculator("{dup 0 mul exch dup 0 mul exch dup 0 mul exch 1 mul }", "0 1", "0 1 0 1 0 1 0 1")}, {0.6}, {0, 0, 0, 0.6}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TPDFCustomFunctionPtr function = ParseFunction(test.Objects);
        // An assertion, because the next lines dereference the function; a failure here ends the
        // whole test and not just this row.
        ASSERT_TRUE(function);
        // Several rows have no Range entry, such as the exponential with two outputs. Their count
        // has to come from C0 and C1 or from the sub-functions.
        EXPECT_EQ(function->GetRangeCount(), static_cast<int>(test.Expected.size()));
        std::vector<double> outputs = function->CreateTransformedComponents(test.Arguments);
        // Checked before the loop, which indexes Expected by the position of the output.
        ASSERT_EQ(outputs.size(), test.Expected.size());
        for (size_t i = 0; i < outputs.size(); ++i)
            EXPECT_NEAR(outputs[i], test.Expected[i], 1e-9) << "output " << i;
    }
}

// Tells apart two ways for a program to fail. Running out of steps drops the interpreter for good,
// so that drawing code calling the function many times does not pay for the limit again; an error
// caused by one argument keeps it for the next call.
TEST(FunctionTest, ACalculatorProgramThatRunsTooLongIsNotRunAgain)
{
    // Each "1 pop" leaves the stack as it was, so nothing but the length of the program can stop
    // it. If all 40000 steps ran, the argument 0.5 would come back instead of the range's lower
    // end, 0.25.
    std::string steps;
    for (int i = 0; i < 20000; ++i)
        steps += "1 pop ";
    // The second program computes 0.3 / (x - 0.5). At 0.5 it divides by zero and falls back to
    // 0.25; at 1 it gives 0.3 / 0.5 = 0.6, inside the range.
    const struct {
        const char* Name;
        std::string Program;
        bool KeepsRunning;
    } cases[] = {
        {"too many steps", "{ " + steps + "}", false},
        {"an error that depends on the input", "{ 0.5 sub 1 exch div 0.3 mul }", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPDFCustomFunctionPtr function = ParseFunction({Calculator(c.Program, "0 1", "0.25 1")});
        ASSERT_TRUE(function);
        EXPECT_EQ(function->CreateTransformedComponents({0.5}), std::vector<double>{0.25});
        // The interpreter is a member of the calculator class, not of the base, so the test needs
        // the concrete type to look at it.
        auto* calculator = dynamic_cast<TPDFPostScriptCalculatorFunction*>(function.Get());
        ASSERT_TRUE(calculator);
        EXPECT_EQ(calculator->FInterpreter != nullptr, c.KeepsRunning);
        // The second call must answer the same whether the program ran again or was passed over.
        EXPECT_EQ(function->CreateTransformedComponents({0.5}), std::vector<double>{0.25});
        if (c.KeepsRunning) {
            EXPECT_NEAR(function->CreateTransformedComponents({1})[0], 0.6, 1e-9);
        }
    }
}

// Some functions are chosen by a name or by the exact text of their program and get a class of
// their own instead of the general one for their type.
TEST(FunctionTest, NamesAndFixedProgramsMakeTheirOwnClasses)
{
    // A name needs no lookup, so there is no repository to pass. The identity hands back as many
    // values as it is given, here two.
    auto identity = TPDFCustomFunction::Parse(nullptr, MakePDF<TPDFName>("Identity").Get());
    ASSERT_TRUE(dynamic_cast<TPDFIdentityFunction*>(identity.Get()));
    EXPECT_EQ(identity->CreateTransformedComponents({0.3, 0.7}), (std::vector<double>{0.3, 0.7}));
    EXPECT_FALSE(TPDFCustomFunction::Parse(nullptr, MakePDF<TPDFName>("Other").Get()));
    EXPECT_TRUE(PDFIsDocumentObjectClassRegistered("Identity"));
    EXPECT_TRUE(PDFIsDocumentObjectClassRegistered("Default"));

    // This text and the one below differ in a single space before the closing brace. The match is
    // on the text, so the second goes to the general interpreter, yet both turn gray 0.6 into CMYK
    // 0, 0, 0, 0.6.
    auto gray = ParseFunction({Calculator("{dup 0 mul exch dup 0 mul exch dup 0 mul exch 1 mul }", "0 1", "0 1 0 1 0 1 0 1")});
    EXPECT_TRUE(dynamic_cast<TPDFPostScriptGrayToCMYKColorFunction*>(gray.Get()));
    auto other = ParseFunction({Calculator("{dup 0 mul exch dup 0 mul exch dup 0 mul exch 1 mul}", "0 1", "0 1 0 1 0 1 0 1")});
    EXPECT_FALSE(dynamic_cast<TPDFPostScriptGrayToCMYKColorFunction*>(other.Get()));
    EXPECT_EQ(other->CreateTransformedComponents({0.6}), (std::vector<double>{0, 0, 0, 0.6}));
}

// Parse answers a malformed function with an empty pointer and does not raise, so callers have to
// test the result before they use it.
TEST(FunctionTest, MalformedFunctionsGiveNone)
{
    struct TCase {
        const char* Name;
        std::vector<TTestObject> Objects;
    };
    const std::string sampled = "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8";
    std::vector<TTestObject> chain;
    // Makes MaxNestingDepth + 2 stitching functions, each with the next object as its one
    // sub-function. The exponential added after the loop ends the chain, so the last reference
    // does resolve.
    for (int32_t i = 2; i < 2 + TPDFCustomFunction::MaxNestingDepth + 2; ++i)
        chain.push_back(Object(i, "<< /FunctionType 3 /Domain [0 1] /Functions [" + std::to_string(i + 1) + " 0 R] >>"));
    chain.push_back(Exponential(2 + TPDFCustomFunction::MaxNestingDepth + 2, "0", "1"));
    // Each level refers to the next twice: without a bound on the total the work would double per level.
    std::vector<TTestObject> wide;
    // Fifteen levels, objects 2 to 16, lead to object 17. No branch is deeper than the fifteen
    // levels, but there are 2^15 = 32768 ways down to the exponential, so the nesting depth alone
    // would not bound the work.
    for (int32_t i = 2; i < 2 + 15; ++i)
        wide.push_back(Object(i, "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Functions [" + std::to_string(i + 1) + " 0 R " +
                                     std::to_string(i + 1) + " 0 R] >>"));
    wide.push_back(Exponential(17, "0", "1"));
    // Each row should stay close to a valid function, so that the named defect is what gets it
    // refused. The oversized table announces 100000^3 samples of 4 bytes with 2 bytes of data
    // behind them; the size has to be refused without reserving memory for it.
    const std::vector<TCase> cases = {
        {"unknown type", {Object(2, "<< /FunctionType 5 /Domain [0 1] >>")}},
        {"no domain", {Object(2, "<< /FunctionType 2 /N 1 >>")}},
        {"sampled without Range", {Stream(2, "<< /FunctionType 0 /Domain [0 1] /Size [2] /BitsPerSample 8 >>", Bytes({0, 255}))}},
        {"sampled without BitsPerSample", {Stream(2, "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] >>", Bytes({0, 255}))}},
        {"sampled data too short", {Stream(2, sampled + " >>", Bytes({0}))}},
        {"sampled depth not defined", {Stream(2, "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 5 >>", Bytes({0, 255}))}},
        {"sampled Size of another length", {Stream(2, "<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>", Bytes({0, 255, 0, 1}))}},
        {"sampled Size of zero", {Stream(2, "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [0] /BitsPerSample 8 >>", Bytes({0, 255}))}},
        {"sampled table too large", {Stream(2, "<< /FunctionType 0 /Domain [0 1 0 1 0 1] /Range [0 1] /Size [100000 100000 100000] /BitsPerSample 32 >>", Bytes({0, 255}))}},
        {"exponential without N", {Object(2, "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] >>")}},
        {"exponential C0 and C1 differ", {Object(2, "<< /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1] /N 1 >>")}},
        {"exponential C0 and Range differ", {Object(2, "<< /FunctionType 2 /Domain [0 1] /Range [0 1 0 1] /C0 [0] /C1 [1] /N 1 >>")}},
        {"calculator without Range", {Stream(2, "<< /FunctionType 4 /Domain [0 1] >>", "{ }")}},
        {"calculator of two procedures", {Calculator("{ 1 } { 2 }")}},
        {"calculator without a procedure", {Calculator("1 add")}},
        {"stitching of functions with other output counts",
         {Object(2, "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Functions [3 0 R 4 0 R] >>"), Exponential(3, "0", "1"), Exponential(4, "0 0", "1 1")}},
        {"stitching with a sub-function that is none", {Object(2, "<< /FunctionType 3 /Domain [0 1] /Functions [3 0 R] >>"), Object(3, "5")}},
        {"stitching without Functions", {Object(2, "<< /FunctionType 3 /Domain [0 1] >>")}},
        {"stitching that contains itself", {Object(2, "<< /FunctionType 3 /Domain [0 1] /Functions [3 0 R] >>"), Object(3, "<< /FunctionType 3 /Domain [0 1] /Functions [2 0 R] >>")}},
        {"stitching nested too deeply", chain},
        {"stitching sharing sub-functions beyond the count", wide},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_FALSE(ParseFunction(test.Objects));
    }
}

TEST(FunctionTest, StitchingToleratesSurplusBoundsAndMissingEncode)
{
    // Three bounds for two functions: only the first counts. Without Encode each interval maps onto [0 1].
    auto function = ParseFunction({Object(2, "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5 0.6 0.7] /Functions [3 0 R 4 0 R] >>"),
                                   Exponential(3, "0", "1"), Exponential(4, "10", "20")});
    // Guards the dereferences below. With one bound in use the intervals are 0 to 0.5 and 0.5 to
    // 1: 0.25 is encoded as 0.5 in the first function, and 0.9 as 0.8 in the second, which gives
    // 10 + 0.8 * 10 = 18.
    ASSERT_TRUE(function);
    EXPECT_NEAR(function->CreateTransformedComponents({0.25})[0], 0.5, 1e-12);
    EXPECT_NEAR(function->CreateTransformedComponents({0.9})[0], 18, 1e-12);
    // With a number of arguments the function does not take, the arguments come back.
    EXPECT_EQ(function->CreateTransformedComponents({0.1, 0.2}), (std::vector<double>{0.1, 0.2}));
}

TEST(FunctionTest, IsSameTellsFunctionsApart)
{
    // Keeps the file of the first parse open, so that objects 3 and 4 can be parsed from it as
    // separate functions.
    TPDFPtr<TPDFDocumentRepository> repository;
    auto a = ParseFunction({Exponential(2, "0", "1", "2"), Exponential(3, "0", "1", "2"), Exponential(4, "0", "1", "3")}, &repository);
    ASSERT_TRUE(a);
    // Object 3 has the same text as object 2 but is parsed into its own function, so equality has
    // to come from the values and not from the pointer.
    auto same = TPDFCustomFunction::Parse(repository.Get(), MakePDF<TPDFReference>(3, 0).Get());
    auto otherExponent = TPDFCustomFunction::Parse(repository.Get(), MakePDF<TPDFReference>(4, 0).Get());
    ASSERT_TRUE(same && otherExponent);
    EXPECT_TRUE(a->IsSame(*same));
    EXPECT_FALSE(a->IsSame(*otherExponent));
    // Compares across classes first, then two calculators whose domain and range agree and whose
    // programs differ.
    auto calculator = ParseFunction({Calculator("{ }", "0 1", "0 1")});
    EXPECT_FALSE(a->IsSame(*calculator));
    EXPECT_FALSE(calculator->IsSame(*ParseFunction({Calculator("{ 1 }", "0 1", "0 1")})));
}

TEST(FunctionTest, SampleConvertersUnpackEveryDepth)
{
    struct TCase {
        int Bits;
        int64_t Count;
        std::string Data;
        std::vector<int64_t> Expected;
    };
    // Samples are packed from the high bit down: 0xA5 is 1010 0101, which reads as 2, 2, 1, 1 at
    // two bits and 10, 5 at four. Twelve-bit samples cross bytes, so AB CD EF gives 0xABC and
    // 0xDEF. Bits left over after the last sample are ignored. The last two rows hold fewer bytes
    // than the count needs and give an empty result, not the samples that would fit.
    const std::vector<TCase> cases = {
        {1, 8, Bytes({0xA5}), {1, 0, 1, 0, 0, 1, 0, 1}},
        {2, 5, Bytes({0xA5, 0xC0}), {2, 2, 1, 1, 3}},
        {4, 2, Bytes({0xA5}), {10, 5}},
        {4, 3, Bytes({0xA5, 0x70}), {10, 5, 7}},
        {8, 2, Bytes({0xA5, 0x01}), {0xA5, 1}},
        {12, 2, Bytes({0xAB, 0xCD, 0xEF}), {0xABC, 0xDEF}},
        {16, 2, Bytes({0x12, 0x34, 0xFF, 0xFE}), {0x1234, 0xFFFE}},
        {24, 1, Bytes({0x12, 0x34, 0x56}), {0x123456}},
        {32, 1, Bytes({0xFF, 0xFF, 0xFF, 0xFF}), {4294967295LL}},
        {16, 2, Bytes({0x12, 0x34, 0xFF}), {}},
        {4, 3, Bytes({0xA5}), {}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Bits);
        // The converter is made for one depth and one count; Convert then checks the data against
        // both. A depth that is not supported, such as 7 below, gives no converter.
        auto converter = TPDFSampledDataCustomConverter::Create(test.Bits, test.Count);
        ASSERT_TRUE(converter);
        EXPECT_EQ(converter->Convert(test.Data), test.Expected);
    }
    EXPECT_FALSE(TPDFSampledDataCustomConverter::Create(7, 1));
}

} // namespace
} // namespace quillan
