#pragma once

#include "CompactFontIndex.h"
#include "Type1FontProgram.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

class TType1FontCompactFontProgram;
class TType1FontCIDGlyphGroupData;

// What the operators of the DICT being read store into: the program's top DICT, a font
// dictionary of the FDArray (FGlyphGroup) or a Private DICT (FPrivateData).
struct TCompactFontFormatDictContext {
    TCompactFontFormatStream* FStream = nullptr;
    TType1FontCompactFontProgram* FProgram = nullptr;
    TType1FontCIDGlyphGroupData* FGlyphGroup = nullptr;
    TType1FontPrivateData* FPrivateData = nullptr;
    // Where the Private DICT being read starts: Subrs offsets count from there.
    int64_t FPrivateOffset = 0;

    bool IsTopDict() const { return !FGlyphGroup && !FPrivateData; }
    bool IsFontDict() const { return FGlyphGroup && !FPrivateData; }
};

// A DICT operator with its operands. Read from DICT data it stores its value with Execute;
// made from a program value it writes itself with Write.
class TCompactFontFormatDictIndexOperator {
public:
    // The code of an operator after the escape byte 12: 12 n is EscapeCode | n.
    static constexpr int EscapeCode = 0x100;

    TCompactFontFormatDictIndexOperator() = default;
    TCompactFontFormatDictIndexOperator(const TCompactFontFormatDictIndexOperator&) = delete;
    TCompactFontFormatDictIndexOperator& operator=(const TCompactFontFormatDictIndexOperator&) = delete;
    virtual ~TCompactFontFormatDictIndexOperator() = default;

    virtual int GetCode() const = 0;
    // Stores the operator's value; an operator in a DICT it has no meaning in does nothing.
    virtual void Execute(TCompactFontFormatDictContext& context) = 0;
    // The bytes Write produces: operands, then the operator.
    int64_t GetSize() const;
    void Write(TPDFBytesStream& stream) const;

    std::vector<double> FOperands;

protected:
    // The single operand, truncated; another count is a format error.
    int32_t GetIntegerOperand() const;
    // The text of the single SID operand; another count is a format error.
    std::string GetSIDOperand(const TCompactFontFormatDictContext& context) const;
    // The first operand; false when there is none.
    bool TryGetNumberOperand(double& value) const;
    // Running sums of the operands.
    std::vector<double> GetDeltaNumbers() const;
    // Operand pairs as zones, each relative to the previous zone's top.
    std::vector<TType1FontZone> GetDeltaZones() const;
};

using TCompactFontFormatDictIndexOperatorPtr = std::unique_ptr<TCompactFontFormatDictIndexOperator>;
using TCompactFontFormatDictOperators = std::vector<TCompactFontFormatDictIndexOperatorPtr>;

// An operator whose operand is the offset of data elsewhere in the program.
class ICompactFontFormatDictIndexOffsetOperator {
public:
    virtual ~ICompactFontFormatDictIndexOffsetOperator() = default;
    virtual int64_t GetOffset() const = 0;
    virtual void SetOffset(int64_t offset) = 0;
    // The bytes of the data pointed at.
    virtual int64_t GetLength() const = 0;
    virtual void WriteData(TPDFBytesStream& stream) const = 0;
    // The operator itself, for its size.
    virtual const TCompactFontFormatDictIndexOperator& GetOperator() const = 0;
};

// Code to operator class, one table for the one-byte codes and one for the escaped codes;
// both are filled once and only read afterwards.
class TCompactFontFormatDictIndexOperatorFactory {
public:
    using TCreator = TCompactFontFormatDictIndexOperatorPtr (*)();

    static const TCompactFontFormatDictIndexOperatorFactory& GetOneByteFactory();
    static const TCompactFontFormatDictIndexOperatorFactory& GetEscapeFactory();
    // The operator for an operator code (EscapeCode | n for 12 n); none for an unknown code.
    static TCompactFontFormatDictIndexOperatorPtr CreateOperator(int code);

    // None for an unknown code.
    TCompactFontFormatDictIndexOperatorPtr Create(uint8_t code) const;
    void Register(uint8_t code, TCreator creator) { FCreators[code] = creator; }

private:
    std::array<TCreator, 256> FCreators{};
};

// Reading and writing DICT data.
struct TCompactFontFormatDict {
    // The operators of the data with their operands; unknown operators are dropped with their
    // operands, the bytes 31 and 255 skipped. The reserved real nibble is a format error.
    static TCompactFontFormatDictOperators Parse(std::string_view data);

    static void WriteInteger(TPDFBytesStream& stream, int32_t value);
    static int GetIntegerSize(int32_t value);
    // A whole value within 32 bits as an integer, any other value as a real (byte 30, the
    // 7-digit number text as nibbles).
    static void WriteNumber(TPDFBytesStream& stream, double value);
    static int GetNumberSize(double value);

    static int64_t GetSize(const TCompactFontFormatDictOperators& operators);
    static void Write(TPDFBytesStream& stream, const TCompactFontFormatDictOperators& operators);
    static std::string ToBytes(const TCompactFontFormatDictOperators& operators);
};

// Operands of a program value written as deltas: each operand the difference to the previous.
std::vector<double> PDFCompactFontToDeltas(const std::vector<double>& values);
std::vector<double> PDFCompactFontZonesToDeltas(const std::vector<TType1FontZone>& zones);

} // namespace quillan
