/*
 * Turns CFF DICT bytes into operator objects with their operands, and such objects back into
 * bytes. Reading gathers numbers until an operator byte arrives, looks that operator up in the
 * factory tables and hands it the numbers; nothing is stored in a font program until Execute runs
 * later. Writing emits operands first and the operator code last. The size functions repeat the
 * writers' choices without writing, so a change to one side needs the same change on the other. A
 * real that cannot be read becomes 0, while a wrong count for an integer or SID operand throws
 * EPDFException.
 */
#include "CompactFontDict.h"

#include "CompactFontProgram.h"

#include "pdf/common/PDFExceptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quillan {

namespace {

// A whole number that an integer operand can carry.
bool IsIntegerValue(double value)
{
    // The range test comes before the callers' casts to int32_t, which would be undefined for a
    // larger double. 3e9 is whole but fails here, so it is written as a real.
    return std::isfinite(value) && value == std::trunc(value) && value >= INT32_MIN && value <= INT32_MAX;
}

// The nibbles of a real: digits, 0xA ".", 0xB "E", 0xC "E-", 0xE "-", ended by 0xF.
std::vector<uint8_t> RealNibbles(double value)
{
    // Text "-2.25" gives E 2 A 2 5 F, which WriteNumber packs into the bytes E2 A2 5F.
    std::string text = PDFFormatNumberText(value, 7);
    std::vector<uint8_t> nibbles;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            nibbles.push_back(static_cast<uint8_t>(c - '0'));
        } else if (c == '.') {
            nibbles.push_back(0xA);
        } else if (c == 'E') {
            // "E-" has a nibble of its own, so the minus sign is consumed here; otherwise the loop
            // would add a second nibble for it.
            if (i + 1 < text.size() && text[i + 1] == '-') {
                nibbles.push_back(0xC);
                ++i;
            } else {
                nibbles.push_back(0xB);
            }
        } else if (c == '-') {
            nibbles.push_back(0xE);
        }
    }
    nibbles.push_back(0xF);
    // Two nibbles fill a byte, so an odd count gets a second terminator. "-0.5" makes E 0 A 5 F,
    // five nibbles, and becomes six. WriteNumber relies on the even count when it reads nibbles[i
    // + 1].
    if (nibbles.size() % 2 != 0)
        nibbles.push_back(0xF);
    return nibbles;
}

// Rebuilds the number's text from its nibbles and converts that. The position starts after byte 30
// and ends after the byte holding the terminator, or at the end of the data when there is none;
// the text gathered so far is then converted.
double ReadReal(std::string_view data, size_t& position)
{
    std::string text;
    bool done = false;
    while (!done && position < data.size()) {
        uint8_t byte = static_cast<uint8_t>(data[position++]);
        for (uint8_t nibble : {static_cast<uint8_t>(byte >> 4), static_cast<uint8_t>(byte & 0xF)}) {
            if (nibble <= 9)
                text.push_back(static_cast<char>('0' + nibble));
            else if (nibble == 0xA)
                text.push_back('.');
            else if (nibble == 0xB)
                text.push_back('E');
            else if (nibble == 0xC)
                text += "E-";
            else if (nibble == 0xE)
                text.push_back('-');
            else if (nibble == 0xD)
                throw EPDFException();
            else {
                // The break leaves only the nibble loop; done ends the outer one, so a low nibble
                // after a terminator in the high half is ignored.
                done = true;
                break;
            }
        }
    }
    double value = 0;
    // Text that spells no number (".", "E5") reads as 0, as does a magnitude beyond doubles.
    auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

// Truncates toward zero and clamps before the cast, so no double can overflow it: -2.7 gives -2,
// 3e9 gives 2147483647, and NaN or infinity gives 0.
int32_t ToInteger(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(value), static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

} // namespace

int64_t TCompactFontFormatDictIndexOperator::GetSize() const
{
    // An escaped operator takes two bytes, 12 and its number; the others take one.
    int64_t size = GetCode() & EscapeCode ? 2 : 1;
    for (double operand : FOperands)
        size += TCompactFontFormatDict::GetNumberSize(operand);
    return size;
}

void TCompactFontFormatDictIndexOperator::Write(TPDFBytesStream& stream) const
{
    for (double operand : FOperands)
        TCompactFontFormatDict::WriteNumber(stream, operand);
    if (GetCode() & EscapeCode)
        stream.WriteByte(12);
    stream.WriteByte(static_cast<uint8_t>(GetCode() & 0xFF));
}

int32_t TCompactFontFormatDictIndexOperator::GetIntegerOperand() const
{
    if (FOperands.size() != 1)
        throw EPDFException();
    return ToInteger(FOperands[0]);
}

std::string TCompactFontFormatDictIndexOperator::GetSIDOperand(const TCompactFontFormatDictContext& context) const
{
    if (FOperands.size() != 1)
        throw EPDFException();
    int32_t sid = ToInteger(FOperands[0]);
    // A negative SID, or a program whose string index is not there yet, gives empty text instead
    // of an error, so the string index has to be read before operators with SIDs are executed.
    if (sid < 0 || !context.FProgram || !context.FProgram->FStringIndex)
        return {};
    return context.FProgram->FStringIndex->GetString(static_cast<uint32_t>(sid));
}

bool TCompactFontFormatDictIndexOperator::TryGetNumberOperand(double& value) const
{
    if (FOperands.empty())
        return false;
    value = FOperands[0];
    return true;
}

std::vector<double> TCompactFontFormatDictIndexOperator::GetDeltaNumbers() const
{
    std::vector<double> values;
    double sum = 0;
    for (double operand : FOperands)
        values.push_back(sum += operand);
    return values;
}

std::vector<TType1FontZone> TCompactFontFormatDictIndexOperator::GetDeltaZones() const
{
    std::vector<TType1FontZone> zones;
    double top = 0;
    // Takes operands in pairs and ignores an unpaired last one. -15 15 700 12 gives the zones
    // -15..0 and 700..712, since the third operand counts from the previous top, 0.
    for (size_t i = 0; i + 1 < FOperands.size(); i += 2) {
        TType1FontZone zone;
        zone.Bottom = top + FOperands[i];
        zone.Top = zone.Bottom + FOperands[i + 1];
        top = zone.Top;
        zones.push_back(zone);
    }
    return zones;
}

TCompactFontFormatDictIndexOperatorPtr TCompactFontFormatDictIndexOperatorFactory::Create(uint8_t code) const
{
    // The table has 256 entries, so a uint8_t code cannot index past it; an unregistered code has
    // a null creator.
    return FCreators[code] ? FCreators[code]() : nullptr;
}

TCompactFontFormatDictIndexOperatorPtr TCompactFontFormatDictIndexOperatorFactory::CreateOperator(int code)
{
    if (code & TCompactFontFormatDictIndexOperator::EscapeCode)
        return GetEscapeFactory().Create(static_cast<uint8_t>(code & 0xFF));
    return GetOneByteFactory().Create(static_cast<uint8_t>(code & 0xFF));
}

TCompactFontFormatDictOperators TCompactFontFormatDict::Parse(std::string_view data)
{
    TCompactFontFormatDictOperators operators;
    std::vector<double> operands;
    size_t position = 0;
    // Bytes past the end read as 0, so a number cut off by the end of the data still completes
    // without reading outside the view.
    auto next = [&]() -> uint8_t { return position < data.size() ? static_cast<uint8_t>(data[position++]) : 0; };
    while (position < data.size()) {
        uint8_t b = next();
        if (b <= 27) {
            TCompactFontFormatDictIndexOperatorPtr op =
                b == 12 ? TCompactFontFormatDictIndexOperatorFactory::GetEscapeFactory().Create(next())
                        : TCompactFontFormatDictIndexOperatorFactory::GetOneByteFactory().Create(b);
            if (op) {
                op->FOperands = std::move(operands);
                operators.push_back(std::move(op));
            }
            // Operands belong to one operator only. Clearing drops those of an unknown operator
            // and also puts the moved-from vector back into a known, empty state.
            operands.clear();
        } else if (b == 28) {
            uint16_t high = next();
            // The cast through int16_t restores the sign: FF FE is -2, not 65534.
            operands.push_back(static_cast<int16_t>(static_cast<uint16_t>((high << 8) | next())));
        } else if (b == 29) {
            uint32_t value = 0;
            for (int i = 0; i < 4; ++i)
                value = (value << 8) | next();
            operands.push_back(static_cast<int32_t>(value));
        } else if (b == 30) {
            operands.push_back(ReadReal(data, position));
        } else if (b >= 32 && b <= 246) {
            operands.push_back(b - 139);
        } else if (b >= 247 && b <= 250) {
            // The ranges continue from the one-byte form, which ends at 107: 247 0 is 108 and 250
            // 255 is 3 * 256 + 255 + 108 = 1131. The negative form below mirrors this from -108 to
            // -1131.
            operands.push_back((b - 247) * 256 + next() + 108);
        } else if (b >= 251 && b <= 254) {
            operands.push_back(-(b - 251) * 256 - next() - 108);
        }
        // 31 and 255 carry nothing.
    }
    return operators;
}

void TCompactFontFormatDict::WriteInteger(TPDFBytesStream& stream, int32_t value)
{
    // Picks the shortest form. 1000 leaves 892 after subtracting 108, so it is written as 250 124,
    // which Parse reads as 3 * 256 + 124 + 108.
    if (value >= -107 && value <= 107) {
        stream.WriteByte(static_cast<uint8_t>(value + 139));
    } else if (value >= 108 && value <= 1131) {
        stream.WriteByte(static_cast<uint8_t>((value - 108) / 256 + 247));
        stream.WriteByte(static_cast<uint8_t>((value - 108) % 256));
    } else if (value >= -1131 && value <= -108) {
        stream.WriteByte(static_cast<uint8_t>((-value - 108) / 256 + 251));
        stream.WriteByte(static_cast<uint8_t>((-value - 108) % 256));
    } else if (value >= -32768 && value <= 32767) {
        stream.WriteByte(28);
        stream.WriteShort(static_cast<int16_t>(value));
    } else {
        stream.WriteByte(29);
        stream.WriteInt(value);
    }
}

int TCompactFontFormatDict::GetIntegerSize(int32_t value)
{
    // These limits must match the branches of WriteInteger, or GetSize would no longer equal the
    // bytes written.
    if (value >= -107 && value <= 107)
        return 1;
    if (value >= -1131 && value <= 1131)
        return 2;
    if (value >= -32768 && value <= 32767)
        return 3;
    return 5;
}

void TCompactFontFormatDict::WriteNumber(TPDFBytesStream& stream, double value)
{
    if (IsIntegerValue(value)) {
        WriteInteger(stream, static_cast<int32_t>(value));
        return;
    }
    std::vector<uint8_t> nibbles = RealNibbles(value);
    stream.WriteByte(30);
    // Packs the high nibble first, the order in which ReadReal takes a byte apart.
    for (size_t i = 0; i < nibbles.size(); i += 2)
        stream.WriteByte(static_cast<uint8_t>((nibbles[i] << 4) | nibbles[i + 1]));
}

int TCompactFontFormatDict::GetNumberSize(double value)
{
    if (IsIntegerValue(value))
        return GetIntegerSize(static_cast<int32_t>(value));
    // Counted from the nibbles themselves: "E-" is one nibble though two characters.
    return 1 + static_cast<int>(RealNibbles(value).size() / 2);
}

int64_t TCompactFontFormatDict::GetSize(const TCompactFontFormatDictOperators& operators)
{
    int64_t size = 0;
    for (const auto& op : operators)
        size += op->GetSize();
    return size;
}

void TCompactFontFormatDict::Write(TPDFBytesStream& stream, const TCompactFontFormatDictOperators& operators)
{
    for (const auto& op : operators)
        op->Write(stream);
}

std::string TCompactFontFormatDict::ToBytes(const TCompactFontFormatDictOperators& operators)
{
    TPDFBytesStream stream;
    Write(stream, operators);
    return stream.GetData();
}

std::vector<double> PDFCompactFontToDeltas(const std::vector<double>& values)
{
    std::vector<double> deltas;
    double previous = 0;
    for (double value : values) {
        // Inverse of GetDeltaNumbers: 50, 60, 80 is written as 50 10 20. The first value counts
        // from 0.
        deltas.push_back(value - previous);
        previous = value;
    }
    return deltas;
}

std::vector<double> PDFCompactFontZonesToDeltas(const std::vector<TType1FontZone>& zones)
{
    std::vector<double> deltas;
    double previous = 0;
    for (const TType1FontZone& zone : zones) {
        // Inverse of GetDeltaZones: the bottom counts from the previous top and the top from its
        // own bottom, so the zones -15..0 and 700..712 give -15 15 700 12.
        deltas.push_back(zone.Bottom - previous);
        deltas.push_back(zone.Top - zone.Bottom);
        previous = zone.Top;
    }
    return deltas;
}

} // namespace quillan
