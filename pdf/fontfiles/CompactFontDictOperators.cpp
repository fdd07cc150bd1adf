/*
 * Gives DICT operators their effect: Execute moves operands into the font program, a font
 * dictionary or the private data, whichever the context selects. Small helpers return that target
 * or null, so an operator found in a DICT where it has no meaning is ignored. Operators that hold
 * an offset move the shared stream and read the structure there; Private and FDArray run nested
 * DICTs on a copy of the context, which keeps the outer one unchanged. For writing, the offset
 * operators report the length of their data and emit it, independently of Execute. The tables at
 * the end map codes to these classes for the parser.
 */
#include "CompactFontDictOperators.h"

#include "CompactFontProgram.h"

#include <cmath>

namespace quillan {

namespace {

// Null outside the top DICT, without a program, or when the program has no font info. Callers test
// it before they look at the operands, so a misplaced operator cannot raise an operand error.
TType1FontInfo* TopFontInfo(const TCompactFontFormatDictContext& context)
{
    return context.IsTopDict() && context.FProgram ? context.FProgram->FFontInfo.get() : nullptr;
}

// Lends the program only while the top DICT is read. A nested context still carries FProgram, and
// without this test an operator in a font or Private DICT would overwrite the program's own value.
TType1FontCompactFontProgram* TopProgram(const TCompactFontFormatDictContext& context)
{
    return context.IsTopDict() ? context.FProgram : nullptr;
}

// The cast gives null for a program that is not CID-keyed, so CID operators have no effect there.
TType1FontCompactCIDFontProgram* TopCIDProgram(const TCompactFontFormatDictContext& context)
{
    return context.IsTopDict() ? dynamic_cast<TType1FontCompactCIDFontProgram*>(context.FProgram) : nullptr;
}

// Null while a Private DICT is read, even one belonging to a font dictionary: FGlyphGroup is still
// set then, but FPrivateData takes precedence.
TType1FontCIDGlyphGroupData* FontDict(const TCompactFontFormatDictContext& context)
{
    return context.IsFontDict() ? context.FGlyphGroup : nullptr;
}

// For the fields that only the compact private data has; null outside a Private DICT or when the
// private data is of another type.
TType1FontCompactFontPrivateData* CompactPrivateData(const TCompactFontFormatDictContext& context)
{
    return dynamic_cast<TType1FontCompactFontPrivateData*>(context.FPrivateData);
}

// The stream's glyph count for charset and FDSelect: the program's CharStrings.
int GlyphCount(const TCompactFontFormatDictContext& context)
{
    return context.FProgram ? context.FProgram->GetGlyphCount() : 0;
}

// Reads the Private DICT of size bytes at offset into a new private data object.
std::unique_ptr<TType1FontCompactFontPrivateData> ReadPrivateData(const TCompactFontFormatDictContext& context,
                                                                  double size, double offset)
{
    auto privateData = std::make_unique<TType1FontCompactFontPrivateData>();
    context.FStream->Seek(offset);
    // Taken from the stream after the seek, so Subrs offsets count from the position the stream
    // really reached.
    int64_t start = context.FStream->GetPosition();
    // The size comes from the font as a double. A negative, zero or non-finite size reads an empty
    // DICT, and the 1e15 limit keeps the cast to int64_t defined.
    int64_t length = std::isfinite(size) && size > 0 ? static_cast<int64_t>(std::min(size, 1e15)) : 0;
    // The DICT is copied out before its operators run, because Subrs seeks the same stream while
    // they execute.
    std::string data = context.FStream->ReadBytes(length);
    // Works on a copy: once FPrivateData is set, IsTopDict and IsFontDict are false, and the
    // caller's context must not change that way. FGlyphGroup and FProgram are carried along.
    TCompactFontFormatDictContext privateContext = context;
    privateContext.FPrivateData = privateData.get();
    privateContext.FPrivateOffset = start;
    for (const auto& op : TCompactFontFormatDict::Parse(data))
        op->Execute(privateContext);
    return privateData;
}

// Leaves the stream behind the index it has read; the earlier position is not restored.
std::vector<std::string> ReadBinaryIndex(TCompactFontFormatStream& stream, double offset)
{
    stream.Seek(offset);
    TCompactFontFormatBinaryIndex index;
    index.Read(stream);
    // FData is a member of a local object, so it would be copied without the explicit move.
    return std::move(index.FData);
}

// The operands come as left, bottom, right, top. With a count other than four the default box is
// returned, and the caller stores it over the earlier value.
TRectF ToBox(const std::vector<double>& operands)
{
    TRectF box;
    if (operands.size() == 4) {
        box.Left = static_cast<float>(operands[0]);
        box.Bottom = static_cast<float>(operands[1]);
        box.Right = static_cast<float>(operands[2]);
        box.Top = static_cast<float>(operands[3]);
    }
    return box;
}

// As with ToBox, a wrong operand count gives the default value, here a default-constructed matrix.
TPDFTransformationMatrix ToMatrix(const std::vector<double>& operands)
{
    if (operands.size() != 6)
        return {};
    return TPDFTransformationMatrix(operands[0], operands[1], operands[2], operands[3], operands[4], operands[5]);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Top DICT and font DICT

void TCompactFontFormatDictIndexVersionOperator::Execute(TCompactFontFormatDictContext& context)
{
    // The text operators here share one pattern: the operand is a SID, resolved through the
    // program's string index into a copy of the text. An operand count other than one throws, but
    // only when there is a font info to fill.
    if (TType1FontInfo* info = TopFontInfo(context))
        info->Version = GetSIDOperand(context);
}

void TCompactFontFormatDictIndexNoticeOperator::Execute(TCompactFontFormatDictContext& context)
{
    if (TType1FontInfo* info = TopFontInfo(context))
        info->Notice = GetSIDOperand(context);
}

void TCompactFontFormatDictIndexFullNameOperator::Execute(TCompactFontFormatDictContext& context)
{
    if (TType1FontInfo* info = TopFontInfo(context))
        info->FullName = GetSIDOperand(context);
}

void TCompactFontFormatDictIndexFamilyNameOperator::Execute(TCompactFontFormatDictContext& context)
{
    if (TType1FontInfo* info = TopFontInfo(context))
        info->FamilyName = GetSIDOperand(context);
}

void TCompactFontFormatDictIndexWeightOperator::Execute(TCompactFontFormatDictContext& context)
{
    if (TType1FontInfo* info = TopFontInfo(context))
        info->Weight = GetSIDOperand(context);
}

void TCompactFontFormatDictIndexCopyrightOperator::Execute(TCompactFontFormatDictContext& context)
{
    if (TType1FontInfo* info = TopFontInfo(context))
        info->Copyright = GetSIDOperand(context);
}

void TCompactFontFormatDictIndexBaseFontNameOperator::Execute(TCompactFontFormatDictContext& context)
{
    if (TType1FontInfo* info = TopFontInfo(context))
        info->BaseFontName = GetSIDOperand(context);
}

void TCompactFontFormatDictIndexFontBBoxOperator::Execute(TCompactFontFormatDictContext& context)
{
    // The same operator is valid in the top DICT and in a font dictionary. At most one of the two
    // helpers returns a target, and in a Private DICT neither does.
    if (TType1FontCompactFontProgram* program = TopProgram(context))
        program->FFontBBox = ToBox(FOperands);
    else if (TType1FontCIDGlyphGroupData* group = FontDict(context))
        group->FontBBox = ToBox(FOperands);
}

void TCompactFontFormatDictIndexUniqueIDOperator::Execute(TCompactFontFormatDictContext& context)
{
    // The operand is read inside the branches, so a malformed operator without a target is skipped
    // instead of ending the read with an exception.
    if (TType1FontCompactFontProgram* program = TopProgram(context))
        program->FUniqueID = GetIntegerOperand();
    else if (TType1FontCIDGlyphGroupData* group = FontDict(context))
        group->UniqueID = GetIntegerOperand();
}

void TCompactFontFormatDictIndexXUIDOperator::Execute(TCompactFontFormatDictContext& context)
{
    if (TType1FontCompactFontProgram* program = TopProgram(context)) {
        // A repeated operator replaces the list instead of adding to it. The numbers stay doubles
        // and are only truncated, without the 32-bit clamp of GetIntegerOperand.
        program->FXUID.clear();
        for (double operand : FOperands)
            program->FXUID.push_back(std::trunc(operand));
    }
}

void TCompactFontFormatDictIndexIsFixedPitchOperator::Execute(TCompactFontFormatDictContext& context)
{
    // Only 1 counts as true; 0, 2 or a negative value gives false.
    if (TType1FontInfo* info = TopFontInfo(context))
        info->IsFixedPitch = GetIntegerOperand() == 1;
}

void TCompactFontFormatDictIndexItalicAngleOperator::Execute(TCompactFontFormatDictContext& context)
{
    double value;
    // The target is tested first and value is used only after TryGetNumberOperand has set it. An
    // operator without operands leaves the field as it was, whereas the integer operators throw in
    // that case.
    if (TType1FontInfo* info = TopFontInfo(context); info && TryGetNumberOperand(value))
        info->ItalicAngle = value;
}

void TCompactFontFormatDictIndexUnderlinePositionOperator::Execute(TCompactFontFormatDictContext& context)
{
    double value;
    if (!TryGetNumberOperand(value))
        return;
    // In a font dictionary the value goes to the glyph group, so the figure from the top DICT
    // stays as it is.
    if (TType1FontInfo* info = TopFontInfo(context))
        info->UnderlinePosition = value;
    else if (TType1FontCIDGlyphGroupData* group = FontDict(context))
        group->UnderlinePosition = value;
}

void TCompactFontFormatDictIndexUnderlineThicknessOperator::Execute(TCompactFontFormatDictContext& context)
{
    double value;
    if (!TryGetNumberOperand(value))
        return;
    if (TType1FontInfo* info = TopFontInfo(context))
        info->UnderlineThickness = value;
    else if (TType1FontCIDGlyphGroupData* group = FontDict(context))
        group->UnderlineThickness = value;
}

void TCompactFontFormatDictIndexCharstringTypeOperator::Execute(TCompactFontFormatDictContext& context)
{
    if (TType1FontCompactFontProgram* program = TopProgram(context))
        program->FFontType = static_cast<uint8_t>(GetIntegerOperand());
    else if (TType1FontCIDGlyphGroupData* group = FontDict(context))
        group->FontType = static_cast<uint8_t>(GetIntegerOperand());
}

void TCompactFontFormatDictIndexFontMatrixOperator::Execute(TCompactFontFormatDictContext& context)
{
    // Top DICT and font dictionary keep separate matrices; this code only stores them and does not
    // combine them.
    if (TType1FontCompactFontProgram* program = TopProgram(context))
        program->FFontMatrix = ToMatrix(FOperands);
    else if (TType1FontCIDGlyphGroupData* group = FontDict(context))
        group->FontMatrix = ToMatrix(FOperands);
}

void TCompactFontFormatDictIndexStrokeWidthOperator::Execute(TCompactFontFormatDictContext& context)
{
    double value;
    if (TType1FontCompactFontProgram* program = TopProgram(context); program && TryGetNumberOperand(value))
        program->FStrokeWidth = value;
}

void TCompactFontFormatDictIndexPostScriptOperator::Execute(TCompactFontFormatDictContext& context)
{
    if (TType1FontCompactFontProgram* program = TopProgram(context))
        program->FPostScript = GetSIDOperand(context);
}

void TCompactFontFormatDictIndexBaseFontBlendOperator::Execute(TCompactFontFormatDictContext& context)
{
    // Stored as running sums, so the program holds absolute values rather than the differences in
    // the DICT.
    if (TType1FontCompactFontProgram* program = TopProgram(context))
        program->FBaseFontBlend = GetDeltaNumbers();
}

void TCompactFontFormatDictIndexROSOperator::Execute(TCompactFontFormatDictContext& context)
{
    TType1FontCompactCIDFontProgram* program = TopCIDProgram(context);
    if (!program)
        return;
    // The three fields are reset before the count is checked, so a malformed operator leaves them
    // empty instead of keeping values from an earlier one.
    program->FRegistry.clear();
    program->FOrdering.clear();
    program->FSupplement = 0;
    if (FOperands.size() != 3)
        return;
    auto text = [&](double sid) {
        // The range is checked while the value is still a double, because converting a negative or
        // huge double to uint32_t is undefined. Outside 0 to 0xFFFF the text is empty.
        return std::isfinite(sid) && sid >= 0 && sid <= 0xFFFF ? program->FStringIndex->GetString(static_cast<uint32_t>(sid))
                                                                : std::string();
    };
    program->FRegistry = text(FOperands[0]);
    program->FOrdering = text(FOperands[1]);
    program->FSupplement = FOperands[2];
}

void TCompactFontFormatDictIndexCIDFontVersionOperator::Execute(TCompactFontFormatDictContext& context)
{
    double value;
    if (TType1FontCompactCIDFontProgram* program = TopCIDProgram(context); program && TryGetNumberOperand(value))
        program->FCIDFontVersion = value;
}

void TCompactFontFormatDictIndexCIDCountOperator::Execute(TCompactFontFormatDictContext& context)
{
    // The top DICT's count is kept only for a CID-keyed program; a font dictionary keeps its own.
    if (TType1FontCompactCIDFontProgram* program = TopCIDProgram(context))
        program->FCIDCount = GetIntegerOperand();
    else if (TType1FontCIDGlyphGroupData* group = FontDict(context))
        group->CIDCount = GetIntegerOperand();
}

void TCompactFontFormatDictIndexUIDBaseOperator::Execute(TCompactFontFormatDictContext& context)
{
    if (TType1FontCompactCIDFontProgram* program = TopCIDProgram(context))
        program->FUIDBase = GetIntegerOperand();
}

void TCompactFontFormatDictIndexFontNameOperator::Execute(TCompactFontFormatDictContext& context)
{
    // Uses TopProgram rather than TopCIDProgram, so the name is stored for a program that is not
    // CID-keyed too.
    if (TType1FontCompactFontProgram* program = TopProgram(context))
        program->FCIDFontName = GetSIDOperand(context);
    else if (TType1FontCIDGlyphGroupData* group = FontDict(context))
        group->CIDFontName = GetSIDOperand(context);
}

// ---------------------------------------------------------------------------------------
// Private DICT

#define QUILLAN_CFF_PRIVATE_ZONES(ClassName, Field)                                      \
    void ClassName::Execute(TCompactFontFormatDictContext& context)                     \
    {                                                                                   \
        if (context.FPrivateData)                                                       \
            context.FPrivateData->Field = GetDeltaZones();                              \
    }
// Defines Execute for an operator whose operands are differences. The field is replaced whole, so
// an operator without operands empties it.
#define QUILLAN_CFF_PRIVATE_DELTAS(ClassName, Field)                                     \
    void ClassName::Execute(TCompactFontFormatDictContext& context)                     \
    {                                                                                   \
        if (context.FPrivateData)                                                       \
            context.FPrivateData->Field = GetDeltaNumbers();                            \
    }
// Holder is the function that finds the object with the field: PrivateData for the general fields,
// CompactPrivateData for those that only the compact class declares. Without an operand the field
// keeps its value, unlike the list forms above.
#define QUILLAN_CFF_PRIVATE_NUMBER(ClassName, Holder, Field)                             \
    void ClassName::Execute(TCompactFontFormatDictContext& context)                     \
    {                                                                                   \
        double value;                                                                   \
        if (auto* data = Holder(context); data && TryGetNumberOperand(value))           \
            data->Field = value;                                                        \
    }
// Convert turns the truncated operand into the field's type. An operand count other than one
// throws, but only when Holder finds an object.
#define QUILLAN_CFF_PRIVATE_INTEGER(ClassName, Holder, Field, Convert)                   \
    void ClassName::Execute(TCompactFontFormatDictContext& context)                     \
    {                                                                                   \
        if (auto* data = Holder(context))                                               \
            data->Field = Convert(GetIntegerOperand());                                 \
    }

namespace {

// Gives the general private data the same call form as CompactPrivateData, so that either can be
// passed as Holder.
TType1FontPrivateData* PrivateData(const TCompactFontFormatDictContext& context)
{
    return context.FPrivateData;
}

// Passes the number through unchanged, for the integer fields that need no conversion.
int32_t AsInteger(int32_t value)
{
    return value;
}

// Makes a flag of the operand with the same rule as IsFixedPitch: only 1 sets it.
bool IsOne(int32_t value)
{
    return value == 1;
}

} // namespace

// One line for each operator class; the macros only spare the repeated body, and the class itself
// with its code must be declared in the header. The second argument after the class name decides,
// where there is one, which private data type is needed.
QUILLAN_CFF_PRIVATE_ZONES(TCompactFontFormatPrivateDictIndexBlueValuesOperator, FBlueValues)
QUILLAN_CFF_PRIVATE_ZONES(TCompactFontFormatPrivateDictIndexOtherBluesOperator, FOtherBlues)
QUILLAN_CFF_PRIVATE_ZONES(TCompactFontFormatPrivateDictIndexFamilyBluesOperator, FFamilyBlues)
QUILLAN_CFF_PRIVATE_ZONES(TCompactFontFormatPrivateDictIndexFamilyOtherBluesOperator, FFamilyOtherBlues)
QUILLAN_CFF_PRIVATE_DELTAS(TCompactFontFormatPrivateDictIndexStemSnapHOperator, FStemSnapH)
QUILLAN_CFF_PRIVATE_DELTAS(TCompactFontFormatPrivateDictIndexStemSnapVOperator, FStemSnapV)
QUILLAN_CFF_PRIVATE_NUMBER(TCompactFontFormatPrivateDictIndexStdHWOperator, PrivateData, FStdHW)
QUILLAN_CFF_PRIVATE_NUMBER(TCompactFontFormatPrivateDictIndexStdVWOperator, PrivateData, FStdVW)
QUILLAN_CFF_PRIVATE_NUMBER(TCompactFontFormatPrivateDictIndexBlueScaleOperator, PrivateData, FBlueScale)
QUILLAN_CFF_PRIVATE_NUMBER(TCompactFontFormatPrivateDictIndexBlueShiftOperator, PrivateData, FBlueShift)
QUILLAN_CFF_PRIVATE_NUMBER(TCompactFontFormatPrivateDictIndexForceBoldThresholdOperator, PrivateData,
                           FForceBoldThreshold)
QUILLAN_CFF_PRIVATE_NUMBER(TCompactFontFormatPrivateDictIndexDefaultWidthXOperator, CompactPrivateData, FDefaultWidthX)
QUILLAN_CFF_PRIVATE_NUMBER(TCompactFontFormatPrivateDictIndexNominalWidthXOperator, CompactPrivateData, FNominalWidthX)
QUILLAN_CFF_PRIVATE_NUMBER(TCompactFontFormatPrivateDictIndexExpansionFactorOperator, CompactPrivateData,
                           FExpansionFactor)
QUILLAN_CFF_PRIVATE_INTEGER(TCompactFontFormatPrivateDictIndexBlueFuzzOperator, PrivateData, FBlueFuzz, AsInteger)
QUILLAN_CFF_PRIVATE_INTEGER(TCompactFontFormatPrivateDictIndexForceBoldOperator, PrivateData, FForceBold, IsOne)
QUILLAN_CFF_PRIVATE_INTEGER(TCompactFontFormatPrivateDictIndexLanguageGroupOperator, CompactPrivateData,
                            FLanguageGroup, AsInteger)

#undef QUILLAN_CFF_PRIVATE_ZONES
#undef QUILLAN_CFF_PRIVATE_DELTAS
#undef QUILLAN_CFF_PRIVATE_NUMBER
#undef QUILLAN_CFF_PRIVATE_INTEGER

void TCompactFontFormatPrivateDictIndexSubrsOperator::Execute(TCompactFontFormatDictContext& context)
{
    double offset;
    // The operand counts from the start of the Private DICT, not of the program: with the DICT at
    // 2000 and an operand of 45 the index is read at 2045. ReadPrivateData must therefore have set
    // FPrivateOffset.
    if (TType1FontCompactFontPrivateData* data = CompactPrivateData(context); data && TryGetNumberOperand(offset))
        data->FSubrs = ReadBinaryIndex(*context.FStream, static_cast<double>(context.FPrivateOffset) + offset);
}

// ---------------------------------------------------------------------------------------
// Operators pointing at data

int64_t TCompactFontFormatDictIndexOffsetOperator::GetOffset() const
{
    // The offset is the last operand, which fits both the operators with one operand and Private,
    // where the size comes first. Without operands it is 0.
    return FOperands.empty() ? 0 : static_cast<int64_t>(FOperands.back());
}

void TCompactFontFormatDictIndexOffsetOperator::SetOffset(int64_t offset)
{
    // An operator made without operands gets one first, since back() needs an element. For Private
    // only the last operand changes and the size before it stays.
    if (FOperands.empty())
        FOperands.push_back(0);
    // A new offset can change the operator's own size: 1131 takes two bytes, 1132 three and 32768
    // five. Sizes and positions worked out before this call may no longer hold, so a layout has to
    // be computed again until the offsets settle.
    FOperands.back() = static_cast<double>(offset);
}

bool TCompactFontFormatDictIndexOffsetOperator::TryGetOffsetOperand(double& offset) const
{
    if (FOperands.empty())
        return false;
    offset = FOperands.back();
    return true;
}

void TCompactFontFormatDictIndexCharsetOperator::Execute(TCompactFontFormatDictContext& context)
{
    double offset;
    // The parser needs the glyph count, which comes from the program's CharStrings, so those must
    // have been read before this operator runs, whatever the order in the DICT. The result goes to
    // the program; the operator's own FCharset is not touched.
    if (TType1FontCompactFontProgram* program = TopProgram(context); program && TryGetOffsetOperand(offset))
        program->FCharset = TType1FontCustomCharset::Parse(*context.FStream, offset, GlyphCount(context));
}

int64_t TCompactFontFormatDictIndexCharsetOperator::GetLength() const
{
    // A predefined charset also reports 0 and writes nothing: its operand is the number of the
    // charset itself, not a place in the file.
    return FCharset ? FCharset->GetDataLength() : 0;
}

void TCompactFontFormatDictIndexCharsetOperator::WriteData(TPDFBytesStream& stream) const
{
    if (FCharset)
        FCharset->Write(stream);
}

void TCompactFontFormatDictIndexEncodingOperator::Execute(TCompactFontFormatDictContext& context)
{
    double offset;
    // Needs no glyph count, unlike the charset, so it does not depend on the CharStrings being
    // read first.
    if (TType1FontCompactFontProgram* program = TopProgram(context); program && TryGetOffsetOperand(offset))
        program->FEncoding = TType1FontEncoding::Parse(*context.FStream, offset);
}

int64_t TCompactFontFormatDictIndexEncodingOperator::GetLength() const
{
    // Must equal what WriteData emits, because the data behind it is placed by this length; both
    // treat a missing encoding as no bytes.
    return FEncoding ? FEncoding->DataLength() : 0;
}

void TCompactFontFormatDictIndexEncodingOperator::WriteData(TPDFBytesStream& stream) const
{
    if (FEncoding)
        FEncoding->Write(stream);
}

void TCompactFontFormatDictIndexCharStringsOperator::Execute(TCompactFontFormatDictContext& context)
{
    double offset;
    // Replaces the program's glyph descriptions, from which the glyph count for charset and
    // FDSelect follows, so this has to be executed before those two.
    if (TType1FontCompactFontProgram* program = TopProgram(context); program && TryGetOffsetOperand(offset))
        program->FCharStrings = ReadBinaryIndex(*context.FStream, offset);
}

int64_t TCompactFontFormatDictIndexCharStringsOperator::GetLength() const
{
    // No CharStrings attached means no bytes at all, which differs from an attached empty list:
    // that still goes through the index functions.
    return FCharStrings ? TCompactFontFormatIndex::GetIndexLength(*FCharStrings) : 0;
}

void TCompactFontFormatDictIndexCharStringsOperator::WriteData(TPDFBytesStream& stream) const
{
    if (FCharStrings)
        TCompactFontFormatIndex::WriteIndex(stream, *FCharStrings);
}

void TCompactFontFormatDictIndexPrivateOperator::Execute(TCompactFontFormatDictContext& context)
{
    // The operands are the size and then the offset. With another count there is nothing to
    // locate, so the operator is ignored rather than treated as an error.
    if (FOperands.size() != 2)
        return;
    // ReadPrivateData returns a new object with sole ownership. The program takes it through
    // SetPrivateData, while a font dictionary's private data replaces what its group held.
    if (TType1FontCompactFontProgram* program = TopProgram(context))
        program->SetPrivateData(ReadPrivateData(context, FOperands[0], FOperands[1]));
    else if (TType1FontCIDGlyphGroupData* group = FontDict(context))
        group->PrivateData = ReadPrivateData(context, FOperands[0], FOperands[1]);
}

int64_t TCompactFontFormatDictIndexPrivateOperator::GetLength() const
{
    // The Subrs index follows the DICT bytes directly. Since Subrs offsets count from the start of
    // the DICT, the operand that reaches it is the DICT's size: after 60 bytes of DICT the index
    // is at 60. The size operand of Private covers the DICT alone, not this total.
    return static_cast<int64_t>(FDictData.size()) + (FSubrs.empty() ? 0 : TCompactFontFormatIndex::GetIndexLength(FSubrs));
}

void TCompactFontFormatDictIndexPrivateOperator::WriteData(TPDFBytesStream& stream) const
{
    // FDictData is written as it stands, so it must already hold the final Subrs offset. An empty
    // list writes no index, matching GetLength.
    stream.WriteString(FDictData);
    if (!FSubrs.empty())
        TCompactFontFormatIndex::WriteIndex(stream, FSubrs);
}

void TCompactFontFormatDictIndexFDArrayOperator::Execute(TCompactFontFormatDictContext& context)
{
    double offset;
    TType1FontCompactCIDFontProgram* program = TopCIDProgram(context);
    if (!program || !TryGetOffsetOperand(offset))
        return;
    context.FStream->Seek(offset);
    TCompactFontFormatBinaryIndex index;
    // The index is read into memory first, because the font dictionaries' Private operators seek
    // the same stream while the loop runs.
    index.Read(*context.FStream);
    // Cleared only after the index has been read, so a second FDArray replaces the groups, and an
    // exception from reading it leaves the earlier ones in place.
    program->FGlyphGroupData.clear();
    for (const std::string& dict : index.FData) {
        auto group = std::make_unique<TType1FontCIDGlyphGroupData>();
        // A fresh copy for each dictionary, with its own group as the target; this is what makes
        // the shared operators store into the group instead of the program.
        TCompactFontFormatDictContext fontContext = context;
        fontContext.FGlyphGroup = group.get();
        for (const auto& op : TCompactFontFormatDict::Parse(dict))
            op->Execute(fontContext);
        // Groups keep the order of the index, since FDSelect refers to a font dictionary by its
        // number there. A dictionary without known operators still gets a group, so that later
        // numbers do not shift.
        program->FGlyphGroupData.push_back(std::move(group));
    }
}

int64_t TCompactFontFormatDictIndexFDArrayOperator::GetLength() const
{
    // An empty CFF index is just its two-byte count.
    if (FFontDicts.empty())
        return 2;
    // Two bytes of count, one of offset size and n + 1 offsets of four bytes: 2 + 1 + 4 * (n + 1)
    // = 4n + 7. Two dictionaries of 30 and 40 bytes take 15 + 70 = 85.
    int64_t length = 4 * static_cast<int64_t>(FFontDicts.size()) + 7;
    for (const TCompactFontFormatDictOperators& dict : FFontDicts)
        length += TCompactFontFormatDict::GetSize(dict);
    return length;
}

void TCompactFontFormatDictIndexFDArrayOperator::WriteData(TPDFBytesStream& stream) const
{
    std::vector<std::string> dicts;
    // The dictionaries are turned into bytes only now, so the offsets of their Private operators
    // must be final before this call.
    for (const TCompactFontFormatDictOperators& dict : FFontDicts)
        dicts.push_back(TCompactFontFormatDict::ToBytes(dict));
    TCompactFontFormatIndex::WriteIndex(stream, dicts);
}

void TCompactFontFormatDictIndexFDSelectOperator::Execute(TCompactFontFormatDictContext& context)
{
    double offset;
    // Like the charset, the selector is read for the number of glyphs in the CharStrings, which
    // must already be there.
    if (TType1FontCompactCIDFontProgram* program = TopCIDProgram(context); program && TryGetOffsetOperand(offset))
        program->FGlyphGroupSelector = TType1FontCIDGlyphGroupSelector::Parse(*context.FStream, offset, GlyphCount(context));
}

int64_t TCompactFontFormatDictIndexFDSelectOperator::GetLength() const
{
    // The selector attached for writing is separate from the one Execute parses into the program;
    // without it both length and data are empty.
    return FSelector ? FSelector->GetDataLength() : 0;
}

void TCompactFontFormatDictIndexFDSelectOperator::WriteData(TPDFBytesStream& stream) const
{
    if (FSelector)
        FSelector->Write(stream);
}

// ---------------------------------------------------------------------------------------
// The operator tables

namespace {

// One instance of this template per operator class serves as its TCreator. The class needs a
// default constructor, and the result is held through the base class, whose virtual destructor
// deletes it correctly.
template <class T>
TCompactFontFormatDictIndexOperatorPtr Create()
{
    return std::make_unique<T>();
}

// Registers the listed classes by their Code constant, which needs no instance. Top DICT and
// Private operators share the tables, because the parser does not know which DICT it reads; the
// context sorts that out in Execute.
template <class... T>
void RegisterAll(TCompactFontFormatDictIndexOperatorFactory& oneByte, TCompactFontFormatDictIndexOperatorFactory& escape)
{
    auto add = [&](int code, TCompactFontFormatDictIndexOperatorFactory::TCreator creator) {
        // The escape bit chooses the table and is then stripped: 12 30 has the code 0x11E and goes
        // to entry 0x1E of the escape table. If two classes had the same code, the later in the
        // list would win.
        if (code & TCompactFontFormatDictIndexOperator::EscapeCode)
            escape.Register(static_cast<uint8_t>(code & 0xFF), creator);
        else
            oneByte.Register(static_cast<uint8_t>(code), creator);
    };
    (add(T::Code, &Create<T>), ...);
}

// Holds both tables so that one constructor fills them together; neither can be seen while the
// other is still empty.
struct TOperatorTables {
    TCompactFontFormatDictIndexOperatorFactory OneByte;
    TCompactFontFormatDictIndexOperatorFactory Escape;

    TOperatorTables()
    {
        // An operator class missing from this list is unknown to the parser: Parse drops it along
        // with its operands, and CreateOperator returns null for its code. The order matters only
        // for duplicate codes.
        RegisterAll<TCompactFontFormatDictIndexVersionOperator, TCompactFontFormatDictIndexNoticeOperator,
                    TCompactFontFormatDictIndexFullNameOperator, TCompactFontFormatDictIndexFamilyNameOperator,
                    TCompactFontFormatDictIndexWeightOperator, TCompactFontFormatDictIndexFontBBoxOperator,
                    TCompactFontFormatDictIndexUniqueIDOperator, TCompactFontFormatDictIndexXUIDOperator,
                    TCompactFontFormatDictIndexCharsetOperator, TCompactFontFormatDictIndexEncodingOperator,
                    TCompactFontFormatDictIndexCharStringsOperator, TCompactFontFormatDictIndexPrivateOperator,
                    TCompactFontFormatDictIndexCopyrightOperator, TCompactFontFormatDictIndexIsFixedPitchOperator,
                    TCompactFontFormatDictIndexItalicAngleOperator, TCompactFontFormatDictIndexUnderlinePositionOperator,
                    TCompactFontFormatDictIndexUnderlineThicknessOperator,
                    TCompactFontFormatDictIndexCharstringTypeOperator, TCompactFontFormatDictIndexFontMatrixOperator,
                    TCompactFontFormatDictIndexStrokeWidthOperator, TCompactFontFormatDictIndexPostScriptOperator,
                    TCompactFontFormatDictIndexBaseFontNameOperator, TCompactFontFormatDictIndexBaseFontBlendOperator,
                    TCompactFontFormatDictIndexROSOperator, TCompactFontFormatDictIndexCIDFontVersionOperator,
                    TCompactFontFormatDictIndexCIDCountOperator, TCompactFontFormatDictIndexUIDBaseOperator,
                    TCompactFontFormatDictIndexFDArrayOperator, TCompactFontFormatDictIndexFDSelectOperator,
                    TCompactFontFormatDictIndexFontNameOperator, TCompactFontFormatPrivateDictIndexBlueValuesOperator,
                    TCompactFontFormatPrivateDictIndexOtherBluesOperator,
                    TCompactFontFormatPrivateDictIndexFamilyBluesOperator,
                    TCompactFontFormatPrivateDictIndexFamilyOtherBluesOperator,
                    TCompactFontFormatPrivateDictIndexStdHWOperator, TCompactFontFormatPrivateDictIndexStdVWOperator,
                    TCompactFontFormatPrivateDictIndexSubrsOperator,
                    TCompactFontFormatPrivateDictIndexDefaultWidthXOperator,
                    TCompactFontFormatPrivateDictIndexNominalWidthXOperator,
                    TCompactFontFormatPrivateDictIndexBlueScaleOperator,
                    TCompactFontFormatPrivateDictIndexBlueShiftOperator,
                    TCompactFontFormatPrivateDictIndexBlueFuzzOperator,
                    TCompactFontFormatPrivateDictIndexStemSnapHOperator,
                    TCompactFontFormatPrivateDictIndexStemSnapVOperator,
                    TCompactFontFormatPrivateDictIndexForceBoldOperator,
                    TCompactFontFormatPrivateDictIndexForceBoldThresholdOperator,
                    TCompactFontFormatPrivateDictIndexLanguageGroupOperator,
                    TCompactFontFormatPrivateDictIndexExpansionFactorOperator>(OneByte, Escape);
    }
};

const TOperatorTables& OperatorTables()
{
    // A local static is built on first use, once even with several threads, so a static object in
    // another source file can use the tables while the program is still starting.
    static const TOperatorTables tables;
    return tables;
}

// Filled when the program starts, so that readers on any thread only read the tables.
[[maybe_unused]] const TOperatorTables& StartupTables = OperatorTables();

} // namespace

const TCompactFontFormatDictIndexOperatorFactory& TCompactFontFormatDictIndexOperatorFactory::GetOneByteFactory()
{
    // Refers to the static tables and stays valid while the program runs; the caller gets read
    // access only, as Register is not const.
    return OperatorTables().OneByte;
}

const TCompactFontFormatDictIndexOperatorFactory& TCompactFontFormatDictIndexOperatorFactory::GetEscapeFactory()
{
    return OperatorTables().Escape;
}

} // namespace quillan
