/*
 * Declares one class per PostScript operator, nearly all of them stamped out by two macros that
 * are undefined again after use. A class made here ties a PostScript name to an Execute method,
 * which is handed the interpreter and does its work there, so operands and results pass through
 * that object and not through arguments or return values. The plain operators each have their own
 * Execute and add no data members. The Type 1 shorthands share a single Execute and differ only in
 * a list of names, which has to be filled through InitializeTokens before it holds anything. The
 * registration function at the end takes the factory through which the operators become available.
 */
#pragma once

#include "PDFPostScriptInterpreter.h"

#include <string>
#include <vector>

namespace quillan {

// The operators of the interpreter. In each, operands that do not fit leave the stack as it
// was, unless the language defines an error for them (a division by zero, a root of a negative
// number...), which stops the run with EPDFPostScriptException.

#define QUILLAN_POSTSCRIPT_OPERATOR(ClassName, OperatorName)                                  \
    class ClassName : public TPDFPostScriptOperator {                                         \
    public:                                                                                   \
        static constexpr const char* Name = OperatorName;                                     \
        void Execute(TPDFPostScriptInterpreter& interpreter) override;                        \
        std::string GetName() const override { return Name; }                                \
    };

// Each line expands to a whole class whose Execute is only declared, so a new entry also needs a
// body for that method, or the program will not link once the class is used, and it needs
// registering too. The quoted text is the PostScript spelling and need not follow the class name:
// the Exchange class answers to "exch". PostScript names are case-sensitive, so the capitals in
// "FontDirectory" and "StandardEncoding" matter. Name can be read without creating an object,
// while GetName gives the same text through a base pointer.
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptAbsOperator, "abs")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptAddOperator, "add")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptSubOperator, "sub")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptMulOperator, "mul")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptDivOperator, "div")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptIDivOperator, "idiv")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptModOperator, "mod")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptNegOperator, "neg")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptCeilingOperator, "ceiling")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptFloorOperator, "floor")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptRoundOperator, "round")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptTruncateOperator, "truncate")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptSqrtOperator, "sqrt")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptSinOperator, "sin")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptCosOperator, "cos")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptAtanOperator, "atan")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptExpOperator, "exp")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptLnOperator, "ln")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptLogOperator, "log")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptCviOperator, "cvi")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptCvrOperator, "cvr")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptEqOperator, "eq")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptNeOperator, "ne")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptGeOperator, "ge")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptGtOperator, "gt")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptLeOperator, "le")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptLtOperator, "lt")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptAndOperator, "and")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptOrOperator, "or")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptXorOperator, "xor")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptNotOperator, "not")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptBitShiftOperator, "bitshift")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptDupOperator, "dup")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptExchangeOperator, "exch")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptPopOperator, "pop")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptCopyOperator, "copy")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptIndexOperator, "index")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptRollOperator, "roll")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptIfOperator, "if")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptIfElseOperator, "ifelse")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptForOperator, "for")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptRepeatOperator, "repeat")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptLoopOperator, "loop")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptExitOperator, "exit")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptArrayOperator, "array")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptStringOperator, "string")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptDictOperator, "dict")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptBeginOperator, "begin")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptEndOperator, "end")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptDefOperator, "def")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptPutOperator, "put")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptGetOperator, "get")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptKnownOperator, "known")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptMarkOperator, "mark")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptReadonlyOperator, "readonly")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptExecuteOnlyOperator, "executeonly")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptNoAccessOperator, "noaccess")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptCurrentDictionaryOperator, "currentdict")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptCurrentFileOperator, "currentfile")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptReadStringOperator, "readstring")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptCloseFileOperator, "closefile")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptEexecOperator, "eexec")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptDefineFontOperator, "definefont")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptFindFontOperator, "findfont")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptFontDirectoryOperator, "FontDirectory")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptSystemDictOperator, "systemdict")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptUserDictOperator, "userdict")
QUILLAN_POSTSCRIPT_OPERATOR(TPDFPostScriptStandardEncodingOperator, "StandardEncoding")

#undef QUILLAN_POSTSCRIPT_OPERATOR

// The Type 1 shorthands: each runs the procedure defined under the first of its two names that
// is defined (the dictionary stack from the bottom upward, then userdict).
class TPDFPostScriptType1FontCustomOperator : public TPDFPostScriptOperator {
public:
    // One body serves all the shorthands, since the derived classes do not override it; what it
    // runs depends on FTokens. With the list "RD", "-|", a font that defines only "-|" gets that
    // procedure even when its program says RD, and if both are defined, RD wins.
    void Execute(TPDFPostScriptInterpreter& interpreter) override;
    // Being pure virtual, this cannot be reached usefully from the constructor of this base class,
    // where the derived override is not yet in place. Construction therefore leaves the names
    // unset, and a separate call on the finished object is needed.
    virtual void InitializeTokens() = 0;

    // Empty after construction, two entries after InitializeTokens. Order is significant: the
    // entry at index 0 is the preferred name.
    std::vector<std::string> FTokens;
};

// OperatorName is what the program writes, while First and Second are the names looked up, in that
// order. No Execute is declared here, so a new shorthand needs no body of its own. The list is
// assigned, not appended to, so calling InitializeTokens again leaves two entries instead of four.
#define QUILLAN_POSTSCRIPT_TYPE1_OPERATOR(ClassName, OperatorName, First, Second)                 \
    class ClassName : public TPDFPostScriptType1FontCustomOperator {                          \
    public:                                                                                   \
        static constexpr const char* Name = OperatorName;                                     \
        std::string GetName() const override { return Name; }                                \
        void InitializeTokens() override { FTokens = {First, Second}; }                   \
    };

// The entries come in twos, one for each spelling in use among Type 1 fonts. Both members of a
// pair pass the same names in the same order, so either spelling finds the same procedure and only
// Name differs. Take care with the bars: "-|" belongs with RD and "|-" with ND, and swapping them
// would run the wrong procedure.
QUILLAN_POSTSCRIPT_TYPE1_OPERATOR(TPDFPostScriptType1FontRDOperator, "RD", "RD", "-|")
QUILLAN_POSTSCRIPT_TYPE1_OPERATOR(TPDFPostScriptType1FontRDAlternativeOperator, "-|", "RD", "-|")
QUILLAN_POSTSCRIPT_TYPE1_OPERATOR(TPDFPostScriptType1FontNDOperator, "ND", "ND", "|-")
QUILLAN_POSTSCRIPT_TYPE1_OPERATOR(TPDFPostScriptType1FontNDAlternativeOperator, "|-", "ND", "|-")
QUILLAN_POSTSCRIPT_TYPE1_OPERATOR(TPDFPostScriptType1FontNPOperator, "NP", "NP", "|")
QUILLAN_POSTSCRIPT_TYPE1_OPERATOR(TPDFPostScriptType1FontNPAlternativeOperator, "|", "NP", "|")

#undef QUILLAN_POSTSCRIPT_TYPE1_OPERATOR


// Fills the registry with every operator above.
void PDFRegisterPostScriptOperators(TPDFPostScriptOperatorFactory& factory);

} // namespace quillan
