/*
 * Turns a font program back into CFF bytes. TTopDictBuilder translates the program's fields into
 * DICT operators, leaving out values equal to their defaults, and collects the operators whose
 * operand is an offset to data. Write then assigns offsets repeatedly until the operand sizes hold
 * still, since an offset's own length moves the data it points at, and finally writes the header,
 * the four INDEXes and the data in the collected order. The program is borrowed: it must outlive
 * the builder, and its string INDEX must already hold the texts the DICTs refer to.
 */
#include "CompactFontWriter.h"

#include "CompactFontDictOperators.h"
#include "CompactFontProgram.h"

#include "pdf/common/PDFExceptions.h"

namespace quillan {

namespace {

template <class T>
std::unique_ptr<T> Make(std::vector<double> operands)
{
    auto op = std::make_unique<T>();
    op->FOperands = std::move(operands);
    return op;
}

// Decides whether a value counts as its default and is left out, so a difference within the
// tolerance is not written.
bool Same(double a, double b)
{
    return PDFSameValue(a, b);
}

std::vector<double> BoxOperands(const TRectF& box)
{
    return {box.Left, box.Bottom, box.Right, box.Top};
}

std::vector<double> MatrixOperands(const TPDFTransformationMatrix& m)
{
    return {m.a, m.b, m.c, m.d, m.e, m.f};
}

// A reader assumes this matrix when the operator is missing, so it must agree with the FontMatrix
// default of the font dictionaries.
const TPDFTransformationMatrix DefaultFontMatrix{0.001, 0, 0, 0.001, 0, 0};

// The Private DICT of the data with its Subrs INDEX right after it: the Subrs operand is the
// DICT's own length, which is settled once the operand's size stops changing.
std::unique_ptr<TCompactFontFormatDictIndexPrivateOperator> MakePrivateOperator(const TType1FontPrivateData& data)
{
    TCompactFontFormatDictOperators ops;
    const std::pair<const std::vector<TType1FontZone>*, int> zones[] = {
        {&data.FBlueValues, TCompactFontFormatPrivateDictIndexBlueValuesOperator::Code},
        {&data.FOtherBlues, TCompactFontFormatPrivateDictIndexOtherBluesOperator::Code},
        {&data.FFamilyBlues, TCompactFontFormatPrivateDictIndexFamilyBluesOperator::Code},
        {&data.FFamilyOtherBlues, TCompactFontFormatPrivateDictIndexFamilyOtherBluesOperator::Code}};
    for (const auto& [values, code] : zones) {
        if (values->empty())
            continue;
        auto op = TCompactFontFormatDictIndexOperatorFactory::CreateOperator(code);
        op->FOperands = PDFCompactFontZonesToDeltas(*values);
        ops.push_back(std::move(op));
    }
    if (!Same(data.FBlueScale, 0.039625))
        ops.push_back(Make<TCompactFontFormatPrivateDictIndexBlueScaleOperator>({data.FBlueScale}));
    if (!Same(data.FBlueShift, 7))
        ops.push_back(Make<TCompactFontFormatPrivateDictIndexBlueShiftOperator>({data.FBlueShift}));
    if (data.FBlueFuzz != 1)
        ops.push_back(Make<TCompactFontFormatPrivateDictIndexBlueFuzzOperator>({static_cast<double>(data.FBlueFuzz)}));
    // Unset and zero differ here: an optional that holds 0 is written.
    if (data.FStdHW)
        ops.push_back(Make<TCompactFontFormatPrivateDictIndexStdHWOperator>({*data.FStdHW}));
    if (data.FStdVW)
        ops.push_back(Make<TCompactFontFormatPrivateDictIndexStdVWOperator>({*data.FStdVW}));
    // CFF stores such arrays as differences from the previous number: 50, 70, 85 become 50, 20,
    // 15.
    if (!data.FStemSnapH.empty())
        ops.push_back(Make<TCompactFontFormatPrivateDictIndexStemSnapHOperator>(PDFCompactFontToDeltas(data.FStemSnapH)));
    if (!data.FStemSnapV.empty())
        ops.push_back(Make<TCompactFontFormatPrivateDictIndexStemSnapVOperator>(PDFCompactFontToDeltas(data.FStemSnapV)));
    if (data.FForceBold)
        ops.push_back(Make<TCompactFontFormatPrivateDictIndexForceBoldOperator>({1}));
    if (data.FForceBoldThreshold)
        ops.push_back(Make<TCompactFontFormatPrivateDictIndexForceBoldThresholdOperator>({*data.FForceBoldThreshold}));

    auto result = std::make_unique<TCompactFontFormatDictIndexPrivateOperator>();
    // Points to the operator inside ops whose operand is patched later. It survives growth of the
    // vector, which moves the owning pointers and not the operators.
    TCompactFontFormatDictIndexOperator* subrs = nullptr;
    // Private data of another class gets just the operators above, and so no Subrs.
    if (auto* compact = dynamic_cast<const TType1FontCompactFontPrivateData*>(&data)) {
        if (compact->FLanguageGroup != 0)
            ops.push_back(Make<TCompactFontFormatPrivateDictIndexLanguageGroupOperator>({static_cast<double>(compact->FLanguageGroup)}));
        if (!Same(compact->FExpansionFactor, 0.06))
            ops.push_back(Make<TCompactFontFormatPrivateDictIndexExpansionFactorOperator>({compact->FExpansionFactor}));
        if (!compact->FSubrs.empty()) {
            // The 0 is a placeholder. It is settled after the remaining operators are in the list,
            // because their bytes count towards the DICT's length too.
            ops.push_back(Make<TCompactFontFormatPrivateDictIndexSubrsOperator>({0}));
            subrs = ops.back().get();
            result->FSubrs = compact->FSubrs;
        }
        if (compact->FDefaultWidthX != 0)
            ops.push_back(Make<TCompactFontFormatPrivateDictIndexDefaultWidthXOperator>({compact->FDefaultWidthX}));
        if (compact->FNominalWidthX != 0)
            ops.push_back(Make<TCompactFontFormatPrivateDictIndexNominalWidthXOperator>({compact->FNominalWidthX}));
    }
    // The operand grows at most four times (1, 2, 3 and 5 bytes).
    for (int pass = 0; subrs && pass < 8; ++pass) {
        // With 106 bytes of other content, the one-byte operand 0 and the operator byte make 108.
        // The value 108 needs two bytes, so the DICT becomes 109 long, and 109 is stable: the
        // INDEX starts 109 bytes after the start of the DICT.
        auto size = static_cast<double>(TCompactFontFormatDict::GetSize(ops));
        if (subrs->FOperands[0] == size)
            break;
        subrs->FOperands[0] = size;
    }
    result->FDictData = TCompactFontFormatDict::ToBytes(ops);
    // Private takes the size, then the offset. The size is final here; the offset stays 0 until
    // Write places the data.
    result->FOperands = {static_cast<double>(result->FDictData.size()), 0};
    return result;
}

// Owns the operators through FTop. The raw pointers below and in FOffsetOperators lead into FTop
// or into the font DICTs nested in it, so they are valid as long as those operators live. Build is
// for one call per builder, since it appends to the lists without clearing them.
class TTopDictBuilder {
public:
    explicit TTopDictBuilder(const TType1FontCompactFontProgram& program) : FProgram(program) {}

    void Build();

    TCompactFontFormatDictOperators FTop;
    // In the order their data is written.
    std::vector<ICompactFontFormatDictIndexOffsetOperator*> FOffsetOperators;

private:
    // Throws EPDFException for a text found neither in the standard strings nor in the program's
    // INDEX, as the writer adds no strings itself. DICT operands are doubles, hence the return
    // type.
    double SID(const std::string& text) const { return FProgram.FStringIndex->GetSID(text); }
    void AddCIDOperators(const TType1FontCompactCIDFontProgram& program);
    void AddFontInfoOperators();
    TCompactFontFormatDictOperators MakeFontDict(const TType1FontCIDGlyphGroupData& group);

    const TType1FontCompactFontProgram& FProgram;
    // Null when the program has no such data; for the encoding and the charset also when a
    // predefined ID stands in for it. Build skips the null ones.
    ICompactFontFormatDictIndexOffsetOperator* FFDSelect = nullptr;
    ICompactFontFormatDictIndexOffsetOperator* FFDArray = nullptr;
    std::vector<ICompactFontFormatDictIndexOffsetOperator*> FFontPrivates;
    ICompactFontFormatDictIndexOffsetOperator* FEncoding = nullptr;
    ICompactFontFormatDictIndexOffsetOperator* FCharset = nullptr;
    ICompactFontFormatDictIndexOffsetOperator* FPrivate = nullptr;
    ICompactFontFormatDictIndexOffsetOperator* FCharStrings = nullptr;
};

// Makes the DICT of one FDArray entry. A group with default values throughout gives an empty DICT,
// which is still needed because FDSelect refers to the entries by position.
TCompactFontFormatDictOperators TTopDictBuilder::MakeFontDict(const TType1FontCIDGlyphGroupData& group)
{
    TCompactFontFormatDictOperators ops;
    if (!Same(group.UnderlinePosition, -100))
        ops.push_back(Make<TCompactFontFormatDictIndexUnderlinePositionOperator>({group.UnderlinePosition}));
    if (!Same(group.UnderlineThickness, 50))
        ops.push_back(Make<TCompactFontFormatDictIndexUnderlineThicknessOperator>({group.UnderlineThickness}));
    if (!group.FontBBox.IsEmpty())
        ops.push_back(Make<TCompactFontFormatDictIndexFontBBoxOperator>(BoxOperands(group.FontBBox)));
    if (group.FontType != 2)
        ops.push_back(Make<TCompactFontFormatDictIndexCharstringTypeOperator>({static_cast<double>(group.FontType)}));
    if (!PDFSameFontMatrix(group.FontMatrix, DefaultFontMatrix))
        ops.push_back(Make<TCompactFontFormatDictIndexFontMatrixOperator>(MatrixOperands(group.FontMatrix)));
    if (group.UniqueID != 0)
        ops.push_back(Make<TCompactFontFormatDictIndexUniqueIDOperator>({static_cast<double>(group.UniqueID)}));
    if (group.PrivateData) {
        ops.push_back(MakePrivateOperator(*group.PrivateData));
        // Recorded because this Private DICT lies outside the FDArray and needs an offset of its
        // own. The cast names the concrete class, since ops holds base class pointers.
        FFontPrivates.push_back(static_cast<TCompactFontFormatDictIndexPrivateOperator*>(ops.back().get()));
    }
    if (group.CIDCount != 8720)
        ops.push_back(Make<TCompactFontFormatDictIndexCIDCountOperator>({static_cast<double>(group.CIDCount)}));
    if (!group.CIDFontName.empty())
        ops.push_back(Make<TCompactFontFormatDictIndexFontNameOperator>({SID(group.CIDFontName)}));
    return ops;
}

void TTopDictBuilder::AddCIDOperators(const TType1FontCompactCIDFontProgram& program)
{
    // ROS has to come first: Parse takes a program as CID-keyed by its first operator. Build
    // therefore calls this method before it adds anything else.
    FTop.push_back(Make<TCompactFontFormatDictIndexROSOperator>(
        {SID(program.FRegistry), SID(program.FOrdering), program.FSupplement}));
    if (program.FCIDFontVersion != 0)
        FTop.push_back(Make<TCompactFontFormatDictIndexCIDFontVersionOperator>({program.FCIDFontVersion}));
    if (program.FCIDCount != 8720)
        FTop.push_back(Make<TCompactFontFormatDictIndexCIDCountOperator>({static_cast<double>(program.FCIDCount)}));
    // PDFInvalidValue marks an unset base, so a base of 0 is written.
    if (program.FUIDBase != PDFInvalidValue)
        FTop.push_back(Make<TCompactFontFormatDictIndexUIDBaseOperator>({static_cast<double>(program.FUIDBase)}));
    if (program.FGlyphGroupSelector) {
        auto op = Make<TCompactFontFormatDictIndexFDSelectOperator>({0});
        op->FSelector = program.FGlyphGroupSelector.get();
        FFDSelect = op.get();
        FTop.push_back(std::move(op));
    }
    if (!program.FGlyphGroupData.empty()) {
        auto op = Make<TCompactFontFormatDictIndexFDArrayOperator>({0});
        for (const auto& group : program.FGlyphGroupData)
            op->FFontDicts.push_back(MakeFontDict(*group));
        // Taken before the move, which leaves op null while the operator keeps its address.
        FFDArray = op.get();
        FTop.push_back(std::move(op));
    }
}

void TTopDictBuilder::AddFontInfoOperators()
{
    const TType1FontInfo& info = *FProgram.FFontInfo;
    const std::pair<const std::string*, int> texts[] = {
        {&info.Version, TCompactFontFormatDictIndexVersionOperator::Code},
        {&info.Notice, TCompactFontFormatDictIndexNoticeOperator::Code},
        {&info.Copyright, TCompactFontFormatDictIndexCopyrightOperator::Code},
        {&info.FullName, TCompactFontFormatDictIndexFullNameOperator::Code},
        {&info.FamilyName, TCompactFontFormatDictIndexFamilyNameOperator::Code},
        {&info.Weight, TCompactFontFormatDictIndexWeightOperator::Code}};
    for (const auto& [text, code] : texts) {
        // Empty text needs neither an operator nor an SID, so a font without a weight does not
        // make the lookup throw.
        if (text->empty())
            continue;
        auto op = TCompactFontFormatDictIndexOperatorFactory::CreateOperator(code);
        op->FOperands = {SID(*text)};
        FTop.push_back(std::move(op));
    }
    if (info.IsFixedPitch)
        FTop.push_back(Make<TCompactFontFormatDictIndexIsFixedPitchOperator>({1}));
    if (info.ItalicAngle != 0)
        FTop.push_back(Make<TCompactFontFormatDictIndexItalicAngleOperator>({info.ItalicAngle}));
    if (!Same(info.UnderlinePosition, -100))
        FTop.push_back(Make<TCompactFontFormatDictIndexUnderlinePositionOperator>({info.UnderlinePosition}));
    if (!Same(info.UnderlineThickness, 50))
        FTop.push_back(Make<TCompactFontFormatDictIndexUnderlineThicknessOperator>({info.UnderlineThickness}));
}

void TTopDictBuilder::Build()
{
    const TType1FontCompactFontProgram& p = FProgram;
    if (auto* cid = dynamic_cast<const TType1FontCompactCIDFontProgram*>(&p))
        AddCIDOperators(*cid);
    if (p.FFontInfo)
        AddFontInfoOperators();
    if (p.FFontType != 2)
        FTop.push_back(Make<TCompactFontFormatDictIndexCharstringTypeOperator>({static_cast<double>(p.FFontType)}));
    if (p.FUniqueID != 0)
        FTop.push_back(Make<TCompactFontFormatDictIndexUniqueIDOperator>({static_cast<double>(p.FUniqueID)}));
    if (!p.FFontBBox.IsEmpty())
        FTop.push_back(Make<TCompactFontFormatDictIndexFontBBoxOperator>(BoxOperands(p.FFontBBox)));
    if (p.FStrokeWidth != 0)
        FTop.push_back(Make<TCompactFontFormatDictIndexStrokeWidthOperator>({p.FStrokeWidth}));
    if (!p.FXUID.empty())
        FTop.push_back(Make<TCompactFontFormatDictIndexXUIDOperator>(p.FXUID));
    if (p.FEncoding && !p.FEncoding->IsDefault()) {
        // The Expert encoding is named by its ID and takes no data.
        auto op = Make<TCompactFontFormatDictIndexEncodingOperator>({static_cast<double>(p.FEncoding->GetID())});
        // Only an encoding that is not predefined gets data and a place in the offset list. For a
        // predefined one the operand must keep the ID, which an assigned offset would overwrite.
        if (!p.FEncoding->IsPredefined()) {
            op->FEncoding = p.FEncoding.get();
            FEncoding = op.get();
        }
        FTop.push_back(std::move(op));
    }
    if (p.FCharset && !p.FCharset->IsDefault()) {
        auto op = Make<TCompactFontFormatDictIndexCharsetOperator>({static_cast<double>(p.FCharset->GetID())});
        // As with the encoding, a predefined charset keeps its ID as the operand and gets no
        // offset.
        if (!p.FCharset->IsPredefined()) {
            op->FCharset = p.FCharset.get();
            FCharset = op.get();
        }
        FTop.push_back(std::move(op));
    }
    if (p.FPrivateData) {
        auto op = MakePrivateOperator(*p.FPrivateData);
        FPrivate = op.get();
        FTop.push_back(std::move(op));
    }
    if (!p.FCharStrings.empty()) {
        auto op = Make<TCompactFontFormatDictIndexCharStringsOperator>({0});
        op->FCharStrings = &p.FCharStrings;
        FCharStrings = op.get();
        FTop.push_back(std::move(op));
    }
    if (!p.FPostScript.empty())
        FTop.push_back(Make<TCompactFontFormatDictIndexPostScriptOperator>({SID(p.FPostScript)}));
    if (p.FFontInfo && !p.FFontInfo->BaseFontName.empty())
        FTop.push_back(Make<TCompactFontFormatDictIndexBaseFontNameOperator>({SID(p.FFontInfo->BaseFontName)}));
    if (!p.FBaseFontBlend.empty())
        FTop.push_back(Make<TCompactFontFormatDictIndexBaseFontBlendOperator>(PDFCompactFontToDeltas(p.FBaseFontBlend)));
    if (!p.FCIDFontName.empty())
        FTop.push_back(Make<TCompactFontFormatDictIndexFontNameOperator>({SID(p.FCIDFontName)}));

    // The data order is FDSelect, FDArray, the font DICTs' Private data, encoding, charset, the
    // top DICT's Private data and CharStrings. Write both assigns offsets and writes data by this
    // one list, so a change of order here needs no change there.
    for (ICompactFontFormatDictIndexOffsetOperator* op : {FFDSelect, FFDArray})
        if (op)
            FOffsetOperators.push_back(op);
    // These follow the FDArray, whose length depends on how many bytes their offsets take. That is
    // why growth of one of them has to restart the pass in Write.
    FOffsetOperators.insert(FOffsetOperators.end(), FFontPrivates.begin(), FFontPrivates.end());
    for (ICompactFontFormatDictIndexOffsetOperator* op : {FEncoding, FCharset, FPrivate, FCharStrings})
        if (op)
            FOffsetOperators.push_back(op);
}

} // namespace

std::string TPDFCompactFontFormatTopDictIndexWriter::Write(const TType1FontCompactFontProgram& program)
{
    TTopDictBuilder builder(program);
    builder.Build();

    // Header (4), Name INDEX and Top DICT INDEX with one object each (11 + object each).
    int64_t fixed = 26 + static_cast<int64_t>(program.FFontName.size()) + program.FStringIndex->GetLength() +
                    TCompactFontFormatIndex::GetIndexLength(program.FGlobalSubrs);
    // An offset whose encoded size grows moves everything after it: start again until no
    // size changes. Sizes only grow, at most four times per operator.
    bool settled = false;
    // A pass that fails saw an operand grow, so four growths per operator bound the number of
    // passes, with 8 to spare.
    for (int pass = 0; !settled && pass < 8 + 4 * static_cast<int>(builder.FOffsetOperators.size()); ++pass) {
        // Measured anew in each pass, because grown operands lengthen the DICT and push back the
        // data behind it.
        int64_t running = fixed + TCompactFontFormatDict::GetSize(builder.FTop);
        settled = true;
        for (ICompactFontFormatDictIndexOffsetOperator* op : builder.FOffsetOperators) {
            int64_t size = op->GetOperator().GetSize();
            op->SetOffset(running);
            // If the first offset is 1200, the one-byte 0 becomes a three-byte operand, the DICT
            // grows by two, and the next pass gives 1202 with no further growth. The positions of
            // this pass are stale once that happens, hence the break.
            if (op->GetOperator().GetSize() != size) {
                settled = false;
                break;
            }
            running += op->GetLength();
        }
    }
    if (!settled)
        throw EPDFException();

    TPDFBytesStream stream;
    stream.WriteByte(program.FMajorVersion);
    stream.WriteByte(program.FMinorVersion);
    // The header size, by which Parse finds the Name INDEX. The byte after it is the header's
    // offset size field, which Parse skips.
    stream.WriteByte(4);
    stream.WriteByte(1);
    TCompactFontFormatIndex::WriteIndex(stream, {program.FFontName});
    // The DICT is turned into bytes here, after its offsets are settled. The INDEXes follow in the
    // order in which Parse reads them: names, top DICT, strings, global subroutines.
    TCompactFontFormatIndex::WriteIndex(stream, {TCompactFontFormatDict::ToBytes(builder.FTop)});
    program.FStringIndex->Write(stream);
    TCompactFontFormatIndex::WriteIndex(stream, program.FGlobalSubrs);
    // The check in the loop catches a length method that disagrees with the bytes really written;
    // without it the result would carry offsets to the wrong data.
    for (ICompactFontFormatDictIndexOffsetOperator* op : builder.FOffsetOperators) {
        // Every offset operand points at the first byte of its data.
        if (stream.GetSize() != op->GetOffset())
            throw EPDFException();
        op->WriteData(stream);
    }
    return stream.GetData();
}

} // namespace quillan
