#include "pdf/postscript/PDFPostScriptFileParser.h"
#include "pdf/postscript/PDFPostScriptInterpreter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace quillan {
namespace {

std::string DescribeObject(const TPDFBase* object)
{
    if (!object)
        return "none";
    if (auto* array = dynamic_cast<const TPDFPostScriptArray*>(object)) {
        std::string text = "[";
        for (int i = 0; i < array->Count(); ++i)
            text += (i ? " " : "") + DescribeObject(array->Elements(i));
        return text + "]";
    }
    if (dynamic_cast<const TPDFPostScriptDictionary*>(object))
        return "dict";
    if (dynamic_cast<const TPDFPostScriptMark*>(object))
        return "mark";
    if (dynamic_cast<const TPDFPostScriptFile*>(object))
        return "file";
    if (auto* op = dynamic_cast<const TPDFPostScriptOperator*>(object))
        return "op:" + op->GetName();
    switch (object->GetObjectType()) {
    case otInteger:
        return std::to_string(object->GetIntegerValue());
    case otDouble: {
        // Reals always show a point, so that 3 and 3.0 differ.
        std::ostringstream text;
        text << object->GetDoubleValue();
        std::string result = text.str();
        return result.find_first_of(".e") == std::string::npos ? result + ".0" : result;
    }
    case otBoolean:
        return object->GetBooleanValue() ? "true" : "false";
    case otName:
        return "/" + static_cast<const TPDFName*>(object)->FValue;
    case otString: {
        std::string text = static_cast<const TPDFString*>(object)->FValue;
        for (char& c : text)
            if (c == '\0')
                c = '.';
        return "(" + text + ")";
    }
    default:
        return "?";
    }
}

// The operand stack from the bottom up.
std::string DescribeStack(const TPDFPostScriptStack& stack)
{
    std::string text;
    for (int i = stack.Count() - 1; i >= 0; --i)
        text += (text.empty() ? "" : " ") + DescribeObject(stack.PeekAtIndex(i).Get());
    return text;
}

std::string RunProgram(std::string_view program)
{
    TPDFPostScriptInterpreter interpreter;
    interpreter.Execute(program);
    return DescribeStack(interpreter.FStack);
}

TEST(PostScriptInterpreterTest, ProgramsLeaveTheExpectedStack)
{
    struct TCase {
        const char* Program;
        const char* Stack;
    };
    const std::vector<TCase> cases = {
        // Arithmetic keeps integers while it can and turns to reals on overflow.
        {"1 2 add 1 2.5 add 5 3 sub 3 4 mul 0.5 4 mul", "3 3.5 2 12 2.0"},
        {"2147483647 1 add", "2.14748e+09"},
        {"7 2 div 7 2 idiv -7 2 mod -3 abs -2.5 abs 3 neg", "3.5 3 -1 3 2.5 -3"},
        // Whole reals divide as integers; a fraction leaves the operands alone.
        {"7.0 2 mod 7.9 floor 2.0 idiv 7.5 2 mod", "1 3 7.5 2"},
        {"2.5 round -2.5 round 2.7 truncate -2.7 floor 2.1 ceiling 4 floor", "3.0 -2.0 2.0 -3.0 3.0 4"},
        {"7.9 cvi -7.9 cvi 3 cvr 16 sqrt", "7 -7 3.0 4.0"},
        {"0 1 atan 1 0 atan 2 3 exp 100 log", "0.0 90.0 8.0 2.0"},
        // Stack operators.
        {"1 2 3 3 1 roll", "3 1 2"},
        {"1 2 3 3 -1 roll", "2 3 1"},
        {"1 2 3 3 4 roll", "3 1 2"},
        {"1 2 3 1 index 0 index", "1 2 3 2 2"},
        {"1 2 exch dup 2 copy", "2 1 1 1 1"},
        {"1 2 pop pop pop exch", ""},
        {"1 5 index 9 1 roll", "1 5 9 1"},
        // Comparisons: a non-number counts as the invalid value.
        {"1 2 lt 2 1 lt 1 1 ge (x) 1 gt 1 (x) gt", "true false true false true"},
        {"1 1.0 eq (a) (a) eq /a /b ne true 1 eq", "true true true false"},
        {"true false and true not 12 10 xor 12 10 or 1 3 bitshift -8 -1 bitshift 5 not", "false false 6 14 8 2147483644 -6"},
        // Control flow.
        {"true {1} if false {2} if", "1"},
        {"false {1} {2} ifelse true {1} {2} ifelse", "2 1"},
        {"1 {2} {3} ifelse", "1 [2] [3]"},
        {"0 1 1 4 {add} for", "10"},
        {"0 0.5 1 {} for", "0.0 0.5 1.0"},
        {"3 -1 1 {} for 5 1 0 1 {} for", "3 2 1 5"},
        {"3 {1} repeat", "1 1 1"},
        {"0 {1 add dup 3 eq {exit} if} loop", "3"},
        {"0 1 10 {dup 2 gt {exit} if} for", "0 1 2 3"},
        // Composite objects.
        {"3 array dup 1 /x put 2 string", "[0 /x 0] (..)"},
        {"[1 /a (s)] 1 get (AB) 1 get", "/a 66"},
        {"mark 1 readonly executeonly noaccess", "mark 1"},
        // Dictionaries: def needs one on the dictionary stack; the first definition of a key
        // is the one found.
        {"/x 1 def", "/x 1"},
        {"5 dict begin /x 1 def /x 2 def currentdict /x get currentdict /x known currentdict /y known end currentdict", "1 true false"},
        {"1 dict dup /k 7 put /k get", "7"},
        // Many short-lived arrays and dictionaries; the ones still in use stay whole.
        {"1 dict begin /a [1 [2]] def 3000 {0 array pop 1 dict pop} repeat currentdict /a get dup 1 get 0 get exch 0 get end",
         "2 1"},
        // The Type 1 shorthands run what their names are defined as.
        {"1 dict begin /ND {8} def ND |- NP", "8 8"},
        {"userdict /RD {7} put -| 1 dict begin /RD {9} def RD", "7 9"},
        // Tokens, numbers and comments.
        {"1 foo 2 null", "1 2"},
        {"16#FF 2#101 8#17 5#12 16#FFFFFFFF", "255 5 15 0 -1"},
        {"1 % a comment 3\n2 .5 -.5 1.5E2", "1 2 0.5 -0.5 150.0"},
        {"/a{1}/b[2]<4142>", "/a [1] /b [2] (AB)"},
        {"StandardEncoding 65 get StandardEncoding 197 get StandardEncoding 160 get StandardEncoding 0 get",
         "/A /macron /space /.notdef"},
        // Operators unknown to the calculator leave everything alone; a closing brace ends the file.
        {"1 2 } 3", "1 2"},
        // Files: the bytes after the token are read as they stand.
        {"currentfile 5 string readstring hello world", "(hello) true"},
        {"currentfile 10 string readstring abc", "(abc) false"},
        {"1 dict begin /RD {string currentfile exch readstring pop} def /g 3 RD x}z 4", "/g (x}z) 4"},
        {"1 currentfile closefile 2 3", "1"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Program);
        EXPECT_EQ(RunProgram(test.Program), test.Stack);
    }
}

TEST(PostScriptInterpreterTest, FaultsStopTheRunAndTheInterpreterGoesOn)
{
    const std::vector<const char*> programs = {
        "1 0 div", "1 0 idiv", "1 0 mod", "-1 sqrt", "0 ln", "0 0 atan", "1.0E40 cvi",
        // The operation budget ends endless and huge loops, the stack limit endless pushing.
        "{} loop", "0 1 2000000000 {pop} for", "2000000000 {} repeat", "{1} loop",
        // A procedure that runs itself by name, and an operator that finds itself.
        "1 dict begin /RD {RD} def RD", "1 dict begin /ND [ND] 0 get def ND",
        // exit outside any loop.
        "exit",
    };
    TPDFPostScriptInterpreter interpreter;
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        EXPECT_THROW(interpreter.Execute(std::string_view(program)), EPDFPostScriptException);
        interpreter.FStack.Clear();
        interpreter.FDictionaryStack.clear();
        // Each run has its own budget.
        interpreter.Execute(std::string_view("1 2 add"));
        EXPECT_EQ(DescribeStack(interpreter.FStack), "3");
        interpreter.FStack.Clear();
    }
}

TEST(PostScriptInterpreterTest, ObjectsThatHoldThemselvesAreFreedWithTheInterpreter)
{
    struct TCase {
        const char* Program;
        const char* Emptied;
    };
    // Each program leaves on the stack an object that refers to itself, directly or not.
    const std::vector<TCase> cases = {
        {"/Info 1 dict dup begin def currentdict", "dict"},
        {"1 array dup dup 0 exch put", "[]"},
        {"[0 [1]] dup dup 1 get 0 3 -1 roll put", "[]"},
        {"userdict dup /u exch put userdict", "dict"},
        {"1 dict 1 array 2 copy exch 0 exch put 1 index exch /a exch put", "dict"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Program);
        TPDFBasePtr kept;
        {
            TPDFPostScriptInterpreter interpreter;
            interpreter.Execute(std::string_view(test.Program));
            kept = interpreter.FStack.Peek();
        }
        ASSERT_TRUE(kept);
        // Nothing but this test holds it any more, so nothing holds what it held.
        ASSERT_EQ(kept->GetReferenceCount(), 1);
        EXPECT_EQ(DescribeObject(kept.Get()), test.Emptied);
    }
}

TEST(PostScriptInterpreterTest, NestingTooDeepIsAFormatError)
{
    std::string program(TPDFPostScriptFileParser::MaxProcedureDepth + 1, '{');
    TPDFPostScriptInterpreter interpreter;
    EXPECT_THROW(interpreter.Execute(std::string_view(program)), EPDFException);
    std::string allowed = std::string(TPDFPostScriptFileParser::MaxProcedureDepth, '{') + "1";
    interpreter.Execute(std::string_view(allowed));
    EXPECT_EQ(interpreter.FStack.Count(), 1);
}

TEST(PostScriptInterpreterTest, FileParserReadsProceduresAndTheFileOutlivesNoRun)
{
    TPDFPostScriptFileParser parser;
    std::vector<TPDFBasePtr> objects = parser.Read("{ 1 {2 add} if } % end\n/x", 0);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(DescribeObject(objects[0].Get()), "[1 [2 op:add] op:if]");
    EXPECT_EQ(DescribeObject(objects[1].Get()), "?");
    EXPECT_EQ(DescribeObject(objects[2].Get()), "/x");
    // Reading from inside a procedure stops at its closing brace.
    EXPECT_EQ(parser.Read("{1 2} 3", 1).size(), 2u);

    // A file kept past its run reads nothing more.
    TPDFPostScriptInterpreter interpreter;
    interpreter.Execute(std::string_view("userdict /f currentfile put"));
    interpreter.Execute(std::string_view("userdict /f get 3 string readstring abc"));
    EXPECT_EQ(DescribeStack(interpreter.FStack), "file (...)");
}

} // namespace
} // namespace quillan
