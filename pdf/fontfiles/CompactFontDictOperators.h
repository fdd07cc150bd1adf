/*
 * Gives each CFF DICT operator its own final class, stamped out by two macros that are undefined
 * again before the header ends. The static Code can be used without an object, while GetCode
 * returns the same value through a base reference. Plain operators add only Execute, which
 * receives the DICT context. Operators with an offset operand derive from a shared base that reads
 * and changes that operand, and they also report the length of the data they point at and write
 * it. No two classes here share a Code, Private DICT operators included, so the code alone
 * identifies the class.
 */
#pragma once

#include "CompactFontDict.h"

#include <string>
#include <vector>

namespace quillan {

// Declarations are enough here, because the operators below hold only const pointers to these
// types. Code that reads through FCharset, FEncoding or FSelector needs the full definitions, and
// turning one of those pointers into a by-value member would need them in this header.
class TType1FontCustomCharset;
class TType1FontEncoding;
class TType1FontCIDGlyphGroupSelector;

// The DICT operators of CFF programs, one class per operator. Code is the operator code
// (TCompactFontFormatDictIndexOperator::EscapeCode | n for 12 n).

#define QUILLAN_CFF_OPERATOR(ClassName, OperatorCode)                                       \
    class ClassName final : public TCompactFontFormatDictIndexOperator {                    \
    public:                                                                                 \
        static constexpr int Code = OperatorCode;                                           \
        int GetCode() const override { return Code; }                                       \
        void Execute(TCompactFontFormatDictContext& context) override;                      \
    };

// Keeps the two-byte operator 12 n apart from the one-byte operator n: plain 7 is OtherBlues,
// while escaped 7 is FontMatrix. The OR loses nothing only while EscapeCode shares no bits with n,
// whose largest value here is 38. The macro has to stay defined until the last offset operator,
// since FDArray and FDSelect use it too.
#define QUILLAN_CFF_ESCAPED(n) (TCompactFontFormatDictIndexOperator::EscapeCode | (n))

// Top DICT and font DICT operators.
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexVersionOperator, 0)
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexNoticeOperator, 1)
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexFullNameOperator, 2)
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexFamilyNameOperator, 3)
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexWeightOperator, 4)
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexFontBBoxOperator, 5)
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexUniqueIDOperator, 13)
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexXUIDOperator, 14)
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexCopyrightOperator, QUILLAN_CFF_ESCAPED(0))
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexIsFixedPitchOperator, QUILLAN_CFF_ESCAPED(1))
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexItalicAngleOperator, QUILLAN_CFF_ESCAPED(2))
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexUnderlinePositionOperator, QUILLAN_CFF_ESCAPED(3))
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexUnderlineThicknessOperator, QUILLAN_CFF_ESCAPED(4))
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexCharstringTypeOperator, QUILLAN_CFF_ESCAPED(6))
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexFontMatrixOperator, QUILLAN_CFF_ESCAPED(7))
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexStrokeWidthOperator, QUILLAN_CFF_ESCAPED(8))
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexPostScriptOperator, QUILLAN_CFF_ESCAPED(21))
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexBaseFontNameOperator, QUILLAN_CFF_ESCAPED(22))
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexBaseFontBlendOperator, QUILLAN_CFF_ESCAPED(23))
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexROSOperator, QUILLAN_CFF_ESCAPED(30))
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexCIDFontVersionOperator, QUILLAN_CFF_ESCAPED(31))
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexCIDCountOperator, QUILLAN_CFF_ESCAPED(34))
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexUIDBaseOperator, QUILLAN_CFF_ESCAPED(35))
QUILLAN_CFF_OPERATOR(TCompactFontFormatDictIndexFontNameOperator, QUILLAN_CFF_ESCAPED(38))

// Private DICT operators.
QUILLAN_CFF_OPERATOR(TCompactFontFormatPrivateDictIndexBlueValuesOperator, 6)
QUILLAN_CFF_OPERATOR(TCompactFontFormatPrivateDictIndexOtherBluesOperator, 7)
QUILLAN_CFF_OPERATOR(TCompactFontFormatPrivateDictIndexFamilyBluesOperator, 8)
QUILLAN_CFF_OPERATOR(TCompactFontFormatPrivateDictIndexFamilyOtherBluesOperator, 9)
QUILLAN_CFF_OPERATOR(TCompactFontFormatPrivateDictIndexStdHWOperator, 10)
QUILLAN_CFF_OPERATOR(TCompactFontFormatPrivateDictIndexStdVWOperator, 11)
QUILLAN_CFF_OPERATOR(TCompactFontFormatPrivateDictIndexSubrsOperator, 19)
QUILLAN_CFF_OPERATOR(TCompactFontFormatPrivateDictIndexDefaultWidthXOperator, 20)
QUILLAN_CFF_OPERATOR(TCompactFontFormatPrivateDictIndexNominalWidthXOperator, 21)
QUILLAN_CFF_OPERATOR(TCompactFontFormatPrivateDictIndexBlueScaleOperator, QUILLAN_CFF_ESCAPED(9))
QUILLAN_CFF_OPERATOR(TCompactFontFormatPrivateDictIndexBlueShiftOperator, QUILLAN_CFF_ESCAPED(10))
QUILLAN_CFF_OPERATOR(TCompactFontFormatPrivateDictIndexBlueFuzzOperator, QUILLAN_CFF_ESCAPED(11))
QUILLAN_CFF_OPERATOR(TCompactFontFormatPrivateDictIndexStemSnapHOperator, QUILLAN_CFF_ESCAPED(12))
QUILLAN_CFF_OPERATOR(TCompactFontFormatPrivateDictIndexStemSnapVOperator, QUILLAN_CFF_ESCAPED(13))
QUILLAN_CFF_OPERATOR(TCompactFontFormatPrivateDictIndexForceBoldOperator, QUILLAN_CFF_ESCAPED(14))
QUILLAN_CFF_OPERATOR(TCompactFontFormatPrivateDictIndexForceBoldThresholdOperator, QUILLAN_CFF_ESCAPED(15))
QUILLAN_CFF_OPERATOR(TCompactFontFormatPrivateDictIndexLanguageGroupOperator, QUILLAN_CFF_ESCAPED(17))
QUILLAN_CFF_OPERATOR(TCompactFontFormatPrivateDictIndexExpansionFactorOperator, QUILLAN_CFF_ESCAPED(18))

#undef QUILLAN_CFF_OPERATOR

// Base of the operators that point at data elsewhere in the program; the offset is the last
// operand.
class TCompactFontFormatDictIndexOffsetOperator : public TCompactFontFormatDictIndexOperator,
                                                  public ICompactFontFormatDictIndexOffsetOperator {
public:
    // Taking the last operand lets one accessor serve both the operators with a single operand and
    // Private, which puts a length first: for the operands 45 1200 the offset is 1200.
    int64_t GetOffset() const override;
    // A CFF integer operand takes one to five bytes depending on its value: 100 fits in one, 1000
    // in two, 10000 in three. Unless offsets are written at a fixed width, a new offset can
    // therefore change the length of the DICT itself and move whatever follows it.
    void SetOffset(int64_t offset) override;
    // The offset interface and the operator class are separate bases, so this takes a holder of
    // the interface back to the operator without a cast. The reference is to this same object and
    // lives no longer than it does.
    const TCompactFontFormatDictIndexOperator& GetOperator() const override { return *this; }
    // The offset operand; false when there is none.
    bool TryGetOffsetOperand(double& offset) const;
};

// Members is pasted as is into the public section, so each declaration in it brings its own
// semicolon, and a comma outside parentheses, as in a two-argument template, would split the macro
// argument. Pointer members start as null and own nothing: what they point at must outlive the
// operator. GetLength and WriteData describe the same data, so a change to one needs a matching
// change to the other.
#define QUILLAN_CFF_OFFSET_OPERATOR(ClassName, OperatorCode, Members)                        \
    class ClassName final : public TCompactFontFormatDictIndexOffsetOperator {               \
    public:                                                                                  \
        static constexpr int Code = OperatorCode;                                            \
        int GetCode() const override { return Code; }                                        \
        void Execute(TCompactFontFormatDictContext& context) override;                       \
        int64_t GetLength() const override;                                                  \
        void WriteData(TPDFBytesStream& stream) const override;                              \
        Members                                                                              \
    };

// What a written operator points at: data owned by the program (or, for the font
// dictionaries and Private DICTs, by the operator).
QUILLAN_CFF_OFFSET_OPERATOR(TCompactFontFormatDictIndexCharsetOperator, 15,
                            const TType1FontCustomCharset* FCharset = nullptr;)
QUILLAN_CFF_OFFSET_OPERATOR(TCompactFontFormatDictIndexEncodingOperator, 16,
                            const TType1FontEncoding* FEncoding = nullptr;)
QUILLAN_CFF_OFFSET_OPERATOR(TCompactFontFormatDictIndexCharStringsOperator, 17,
                            const std::vector<std::string>* FCharStrings = nullptr;)
// Operands: the DICT's length and its offset; its data is the DICT and its Subrs INDEX.
QUILLAN_CFF_OFFSET_OPERATOR(TCompactFontFormatDictIndexPrivateOperator, 18, std::string FDictData;
                            std::vector<std::string> FSubrs;)
QUILLAN_CFF_OFFSET_OPERATOR(TCompactFontFormatDictIndexFDArrayOperator, QUILLAN_CFF_ESCAPED(36),
                            std::vector<TCompactFontFormatDictOperators> FFontDicts;)
QUILLAN_CFF_OFFSET_OPERATOR(TCompactFontFormatDictIndexFDSelectOperator, QUILLAN_CFF_ESCAPED(37),
                            const TType1FontCIDGlyphGroupSelector* FSelector = nullptr;)

#undef QUILLAN_CFF_OFFSET_OPERATOR
#undef QUILLAN_CFF_ESCAPED

} // namespace quillan
