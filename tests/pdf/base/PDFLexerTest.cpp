/*
 * Feeds short PDF fragments to the object lexer and compares the text Describe makes of the result
 * with an expected string. TPDFStructureParser resolves whole objects while plain TPDFBaseParser
 * stops at tokens, so 12 0 R is a reference to the first and the integer 12 to the second. Further
 * checks cover the position left behind, the nesting limit with its warning, white space, and
 * TPDFToken, which matches a keyword byte by byte.
 */
#include "pdf/common/PDFExceptions.h"
#include "pdf/base/PDFStructureParser.h"
#include "pdf/common/PDFWarnings.h"
#include "support/PDFTestFile.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

using test::Describe;

std::string ReadWith(TPDFBaseParser& parser, std::string_view text)
{
    return Describe(parser.ReadObject(text, 0).Get());
}

struct TLexCase {
    std::string Input;
    std::string Expected;
};

TEST(Lexer, ReadsObjectsOfEveryKind)
{
    // An exponent counts only after a decimal point: 3.5E2 is 350, but 1E3 stops at the E and
    // gives 1. Integers wrap at 32 bits. An octal escape takes at most three digits, so \0053 is
    // byte 5 and then the character 3. A missing last hexadecimal digit counts as 0, so <486> is
    // 48 60, but under the key Panose each group is a byte of its own. A key without a value is
    // dropped.
    const std::vector<TLexCase> cases = {
        {"5", "5"},
        {"-17", "-17"},
        {"+x", "0"},
        {"--5", "-5"},
        {"5.", "real 5"},
        {"5.0", "real 5"},
        {".5", "real 0.5"},
        {"-.5", "real -0.5"},
        {"4,25", "real 4.25"},
        {"7,5", "real 7.5"},
        {"0.-5", "real -0.5"},
        {"3.5E2", "real 350"},
        {"1E3", "1"},
        {"2147483648", "-2147483648"},
        {"3000000000.5", "real 3e+09"},
        {"true", "true"},
        {"false", "false"},
        {"null", "null"},
        {"(a(b)c)", "(a(b)c)"},
        {"(a\\(b)", "(a(b)"},
        {"(\\101\\9)", "(A\t)"},
        {"(\\0053)", "(\x05" "3)"},
        {"(x", "()"},
        {"(a\\\nb)", "(ab)"},
        {"(a\r\nb)", "(a\nb)"},
        {"(a\rb)", "(a\nb)"},
        {"(\\n\\r\\t\\b\\f\\q)", "(\n\r\t\b\fq)"},
        {"/A#20B", "/A B"},
        {"/A#zB", "/A#zB"},
        {"/A#4", "/A#4"},
        {"/]", "/"},
        {"/Name/Next", "/Name"},
        {"[1 2 [3] /N]", "[1 2 [3] /N]"},
        {"[1 2", "[1 2]"},
        {"% note\n42", "42"},
        {"% only a comment", "% only a comment"},
        {"<</A 1 /A 2>>", "<</A 2>>"},
        {"<</A /B /C 1>>", "<</A /B /C 1>>"}, {"<</A /B /C>>", "<</A /B>>"},
        {"<</Empty>>", "<<>>"},
        {"<</A 1", "<</A 1>>"},
        {"<48 65 6C 6C 6F>", "(Hello)"},
        {"<486>", "(H`)"},
        {"<>", "()"},
        {"12 0 R", "12 0 R"},
        {"12 0 R/Next", "12 0 R"},
        {"[12 0 R 13 0 R]", "[12 0 R 13 0 R]"},
        {"12 0 RG", "12"},
        {"12 0.5 R", "12"},
        {"<</Panose <01 05 02 0B>>>", "<</Panose (\x01\x05\x02\x0B)>>"},
        {"<</Panose <1 2 33>>>", "<</Panose (\x01\x02\x33)>>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Input);
        TPDFStructureParser parser(nullptr);
        EXPECT_EQ(ReadWith(parser, c.Input), c.Expected);
    }
}

TEST(Lexer, FormatErrorsRaiseTheStandardMessage)
{
    // Input that breaks off right after a backslash, a carriage return or an octal digit is an
    // error, whereas (x, which merely lacks its closing bracket, reads as an empty string in the
    // test above.
    const std::vector<std::string> inputs = {
        "-", "+", "5.5E", "5.5E1.5", "(abc\\", "(abc\r", "(\\1", "<48G5>", "<4", "<", "/", "[", "<</A", "<</A <",
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input);
        TPDFStructureParser parser(nullptr);
        try {
            parser.ReadObject(input, 0);
            ADD_FAILURE() << "no format error";
        } catch (const EPDFAbortException& error) {
            EXPECT_STREQ(error.what(), "The document format is not recognized as valid PDF.");
        }
    }
}

TEST(Lexer, LeavesThePositionWhereTheObjectEnds)
{
    struct TCase {
        std::string Input;
        int64_t Position;
    };
    // Position is the offset of the first byte not consumed. The reference in 12 0 R x fills
    // offsets 0 to 5, so reading goes on at 6.
    const std::vector<TCase> cases = {
        {"12 0 RG", 3},   // stands at the 0 after giving up the reference
        {"12 0 R x", 6},
        {"1E3", 1},
        {"0.-x", 2},      // steps back onto the minus sign
        {"(a) b", 3},
        {"/Name(x)", 5},
        {"<</A 1>> x", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Input);
        TPDFStructureParser parser(nullptr);
        parser.ReadObject(c.Input, 0);
        EXPECT_EQ(parser.GetCurrentPosition(), c.Position);
    }
}

TEST(Lexer, BaseLexerReadsUnknownBytesAsTokens)
{
    const std::vector<TLexCase> cases = {
        {"BT", "(BT)"},
        {"a>b", "(a>)"},
        {"{x}", "({x})"},
        {"12 0 R", "12"},
        {"<<", "(<<)"},
        {")", "())"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Input);
        TPDFBaseParser parser;
        EXPECT_EQ(ReadWith(parser, c.Input), c.Expected);
    }
}

TEST(Lexer, BaseLexerDictionariesHoldTokens)
{
    // The base parser does not decode hexadecimal strings, so the value stays the text <4142> and
    // does not become AB.
    TPDFBaseParser parser;
    EXPECT_EQ(Describe(parser.ReadDictionary("<</A <4142>>>").Get()), "<</A (<4142>)>>");
}

TEST(Lexer, NestingPastTheLimitIsLeftOutAndTheRestIsRead)
{
    constexpr int depth = 100000;
    auto repeat = [](std::string_view text, int count) {
        std::string result;
        for (int i = 0; i < count; ++i)
            result += text;
        return result;
    };
    // Brackets inside strings, hexadecimal strings and comments within the deep part do not
    // end it early.
    const std::string filler = " (]>> \\\\) ( (]) ) <3e3e> %]]\n";
    // <</A [ opens two levels, hence the division by 2. In the second case the outer array and
    // MaxNestingDepth - 1 inner ones keep their content, and the array below them comes out empty.
    // The /Next 7 and the final 2 show that skipping ends at the right closing bracket.
    const struct {
        std::string Text;
        std::string Expected;
    } cases[] = {
        {"<</Deep " + repeat("<</A [", depth) + filler + repeat("] >>", depth) + " /Next 7>>",
         "<</Deep " + repeat("<</A [", TPDFBaseParser::MaxNestingDepth / 2 - 1) + "<</A []>>" +
             repeat("]>>", TPDFBaseParser::MaxNestingDepth / 2 - 1) + " /Next 7>>"},
        {"[1 " + repeat("[", depth) + repeat("]", depth) + " 2]",
         "[1 " + repeat("[", TPDFBaseParser::MaxNestingDepth - 1) + "[]" +
             repeat("]", TPDFBaseParser::MaxNestingDepth - 1) + " 2]"},
        // Never closed: what was read before the deep part stays.
        {"[1 " + repeat("[", depth), "[1 " + repeat("[", TPDFBaseParser::MaxNestingDepth - 1) + "[]" +
                                           repeat("]", TPDFBaseParser::MaxNestingDepth - 1) + "]"},
    };
    for (const auto& testCase : cases) {
        TPDFWarningLog warnings;
        // Has to exist before ReadObject runs, since the warnings counted below are collected
        // through it.
        TPDFWarningScope scope(&warnings);
        TPDFStructureParser parser(nullptr);
        TPDFBasePtr object = parser.ReadObject(testCase.Text, 0);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(Describe(object.Get()), testCase.Expected);
        // One warning stands for the whole skipped part, not one per level.
        ASSERT_EQ(warnings.GetWarnings().size(), 1u);
    }
    std::string nested = std::string(TPDFBaseParser::MaxNestingDepth - 1, '[') + std::string(TPDFBaseParser::MaxNestingDepth - 1, ']');
    TPDFWarningLog warnings;
    TPDFWarningScope scope(&warnings);
    TPDFStructureParser parser(nullptr);
    EXPECT_EQ(Describe(parser.ReadObject(nested, 0).Get()), nested);
    EXPECT_TRUE(warnings.GetWarnings().empty());
}

TEST(Lexer, SkipSpacesStepsOverWhiteSpaceAndComments)
{
    // The length is given because the text starts with a NUL, where a view made from the bare
    // literal would end.
    TPDFBaseParser parser(std::string_view("\0\t\n\f\r %c\r\n  x", 13), 0);
    EXPECT_TRUE(parser.SkipSpaces(true));
    EXPECT_EQ(parser.GetCurrent(), 'x');
    TPDFBaseParser keepComment(" %c", 0);
    EXPECT_TRUE(keepComment.SkipSpaces(false));
    EXPECT_EQ(keepComment.GetCurrent(), '%');
    TPDFBaseParser verticalTab("\x0Bx", 0);
    EXPECT_TRUE(verticalTab.SkipSpaces(true));
    EXPECT_EQ(verticalTab.GetCurrent(), 0x0B);
    TPDFBaseParser empty(" % c", 0);
    EXPECT_FALSE(empty.SkipSpaces(true));
}

TEST(Token, MatchesIncrementallyWithoutRetryingTheBreakingByte)
{
    auto find = [](std::string_view keyword, std::string_view text) {
        TPDFToken token(keyword);
        for (size_t i = 0; i < text.size(); ++i) {
            if (token.Compare(static_cast<uint8_t>(text[i])))
                return static_cast<int>(i);
        }
        return -1;
    };
    EXPECT_EQ(find("obj", "1 0 obj"), 6);
    // The second o breaks the match begun by the first and is not tried as a new start. In oxobj
    // the breaking byte is the x, so the match can start afresh at offset 2 and complete at 4.
    EXPECT_EQ(find("obj", "oobj"), -1);
    EXPECT_EQ(find("obj", "oxobj"), 4);
    EXPECT_TRUE(TPDFToken("%%EOF").IsStartWithComment());
    EXPECT_FALSE(TPDFToken("xref").IsStartWithComment());
}

} // namespace
} // namespace quillan
