#pragma once

#include "PDFPostScriptInterpreter.h"

#include <string>
#include <vector>

namespace quillan {

// The operators of the interpreter. In each, operands that do not fit leave the stack as it
// was, unless the language defines an error for them (a division by zero, a root of a negative
// number...), which stops the run with EPDFPostScriptException.

// Every operator: the class that runs it and the name programs call it by (for the Type 1
// shorthands, also the two names whose procedure they run). The classes and their
// registration are both made from this one list.
#define QUILLAN_POSTSCRIPT_OPERATORS(OPERATOR, TYPE1_SHORTHAND) \
    OPERATOR(TPDFPostScriptAbsOperator, "abs")                                      \
    OPERATOR(TPDFPostScriptAddOperator, "add")                                      \
    OPERATOR(TPDFPostScriptSubOperator, "sub")                                      \
    OPERATOR(TPDFPostScriptMulOperator, "mul")                                      \
    OPERATOR(TPDFPostScriptDivOperator, "div")                                      \
    OPERATOR(TPDFPostScriptIDivOperator, "idiv")                                    \
    OPERATOR(TPDFPostScriptModOperator, "mod")                                      \
    OPERATOR(TPDFPostScriptNegOperator, "neg")                                      \
    OPERATOR(TPDFPostScriptCeilingOperator, "ceiling")                              \
    OPERATOR(TPDFPostScriptFloorOperator, "floor")                                  \
    OPERATOR(TPDFPostScriptRoundOperator, "round")                                  \
    OPERATOR(TPDFPostScriptTruncateOperator, "truncate")                            \
    OPERATOR(TPDFPostScriptSqrtOperator, "sqrt")                                    \
    OPERATOR(TPDFPostScriptSinOperator, "sin")                                      \
    OPERATOR(TPDFPostScriptCosOperator, "cos")                                      \
    OPERATOR(TPDFPostScriptAtanOperator, "atan")                                    \
    OPERATOR(TPDFPostScriptExpOperator, "exp")                                      \
    OPERATOR(TPDFPostScriptLnOperator, "ln")                                        \
    OPERATOR(TPDFPostScriptLogOperator, "log")                                      \
    OPERATOR(TPDFPostScriptCviOperator, "cvi")                                      \
    OPERATOR(TPDFPostScriptCvrOperator, "cvr")                                      \
    OPERATOR(TPDFPostScriptEqOperator, "eq")                                        \
    OPERATOR(TPDFPostScriptNeOperator, "ne")                                        \
    OPERATOR(TPDFPostScriptGeOperator, "ge")                                        \
    OPERATOR(TPDFPostScriptGtOperator, "gt")                                        \
    OPERATOR(TPDFPostScriptLeOperator, "le")                                        \
    OPERATOR(TPDFPostScriptLtOperator, "lt")                                        \
    OPERATOR(TPDFPostScriptAndOperator, "and")                                      \
    OPERATOR(TPDFPostScriptOrOperator, "or")                                        \
    OPERATOR(TPDFPostScriptXorOperator, "xor")                                      \
    OPERATOR(TPDFPostScriptNotOperator, "not")                                      \
    OPERATOR(TPDFPostScriptBitShiftOperator, "bitshift")                            \
    OPERATOR(TPDFPostScriptDupOperator, "dup")                                      \
    OPERATOR(TPDFPostScriptExchangeOperator, "exch")                                \
    OPERATOR(TPDFPostScriptPopOperator, "pop")                                      \
    OPERATOR(TPDFPostScriptCopyOperator, "copy")                                    \
    OPERATOR(TPDFPostScriptIndexOperator, "index")                                  \
    OPERATOR(TPDFPostScriptRollOperator, "roll")                                    \
    OPERATOR(TPDFPostScriptIfOperator, "if")                                        \
    OPERATOR(TPDFPostScriptIfElseOperator, "ifelse")                                \
    OPERATOR(TPDFPostScriptForOperator, "for")                                      \
    OPERATOR(TPDFPostScriptRepeatOperator, "repeat")                                \
    OPERATOR(TPDFPostScriptLoopOperator, "loop")                                    \
    OPERATOR(TPDFPostScriptExitOperator, "exit")                                    \
    OPERATOR(TPDFPostScriptArrayOperator, "array")                                  \
    OPERATOR(TPDFPostScriptStringOperator, "string")                                \
    OPERATOR(TPDFPostScriptDictOperator, "dict")                                    \
    OPERATOR(TPDFPostScriptBeginOperator, "begin")                                  \
    OPERATOR(TPDFPostScriptEndOperator, "end")                                      \
    OPERATOR(TPDFPostScriptDefOperator, "def")                                      \
    OPERATOR(TPDFPostScriptPutOperator, "put")                                      \
    OPERATOR(TPDFPostScriptGetOperator, "get")                                      \
    OPERATOR(TPDFPostScriptKnownOperator, "known")                                  \
    OPERATOR(TPDFPostScriptMarkOperator, "mark")                                    \
    OPERATOR(TPDFPostScriptReadonlyOperator, "readonly")                            \
    OPERATOR(TPDFPostScriptExecuteOnlyOperator, "executeonly")                      \
    OPERATOR(TPDFPostScriptNoAccessOperator, "noaccess")                            \
    OPERATOR(TPDFPostScriptCurrentDictionaryOperator, "currentdict")                \
    OPERATOR(TPDFPostScriptCurrentFileOperator, "currentfile")                      \
    OPERATOR(TPDFPostScriptReadStringOperator, "readstring")                        \
    OPERATOR(TPDFPostScriptCloseFileOperator, "closefile")                          \
    OPERATOR(TPDFPostScriptEexecOperator, "eexec")                                  \
    OPERATOR(TPDFPostScriptDefineFontOperator, "definefont")                        \
    OPERATOR(TPDFPostScriptFindFontOperator, "findfont")                            \
    OPERATOR(TPDFPostScriptFontDirectoryOperator, "FontDirectory")                  \
    OPERATOR(TPDFPostScriptSystemDictOperator, "systemdict")                        \
    OPERATOR(TPDFPostScriptUserDictOperator, "userdict")                            \
    OPERATOR(TPDFPostScriptStandardEncodingOperator, "StandardEncoding")            \
    TYPE1_SHORTHAND(TPDFPostScriptType1FontRDOperator, "RD", "RD", "-|")            \
    TYPE1_SHORTHAND(TPDFPostScriptType1FontRDAlternativeOperator, "-|", "RD", "-|") \
    TYPE1_SHORTHAND(TPDFPostScriptType1FontNDOperator, "ND", "ND", "|-")            \
    TYPE1_SHORTHAND(TPDFPostScriptType1FontNDAlternativeOperator, "|-", "ND", "|-") \
    TYPE1_SHORTHAND(TPDFPostScriptType1FontNPOperator, "NP", "NP", "|")             \
    TYPE1_SHORTHAND(TPDFPostScriptType1FontNPAlternativeOperator, "|", "NP", "|")

#define QUILLAN_DECLARE_POSTSCRIPT_OPERATOR(ClassName, OperatorName)                          \
    class ClassName : public TPDFPostScriptOperator {                                         \
    public:                                                                                   \
        static constexpr const char* Name = OperatorName;                                     \
        void Execute(TPDFPostScriptInterpreter& interpreter) override;                        \
        std::string GetName() const override { return Name; }                                \
    };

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

#define QUILLAN_DECLARE_POSTSCRIPT_TYPE1_SHORTHAND(ClassName, OperatorName, First, Second)      \
    class ClassName : public TPDFPostScriptType1FontCustomOperator {                          \
    public:                                                                                   \
        static constexpr const char* Name = OperatorName;                                     \
        std::string GetName() const override { return Name; }                                \
        void InitializeTokens() override { FTokens = {First, Second}; }                       \
    };

QUILLAN_POSTSCRIPT_OPERATORS(QUILLAN_DECLARE_POSTSCRIPT_OPERATOR, QUILLAN_DECLARE_POSTSCRIPT_TYPE1_SHORTHAND)

#undef QUILLAN_DECLARE_POSTSCRIPT_OPERATOR
#undef QUILLAN_DECLARE_POSTSCRIPT_TYPE1_SHORTHAND

// Fills the registry with every operator above.
void PDFRegisterPostScriptOperators(TPDFPostScriptOperatorFactory& factory);

} // namespace quillan
