/*
 * Builds a font program object from CFF data and answers name, encoding and matrix questions about
 * it. Parse reads the four leading INDEXes in file order, picks the name-keyed or CID-keyed class
 * from the first top DICT operator, and then lets the operators fill the program through a shared
 * context. Glyph names come from joining the charset's SID-to-glyph map with the string INDEX;
 * CID-keyed programs return no names, but align the matrices of their font dictionaries in
 * Validate.
 */
#include "CompactFontProgram.h"

#include "CompactFontDict.h"
#include "CompactFontDictOperators.h"

#include "pdf/common/PDFExceptions.h"

namespace quillan {

TType1FontCompactFontProgram::TType1FontCompactFontProgram()
{
    FFontInfo = std::make_unique<TType1FontInfo>();
    FStringIndex = std::make_unique<TCompactFontFormatStringIndex>();
    FCharset = std::make_unique<TType1FontPredefinedCharset>(pcISOAdobe, 0);
    FEncoding = std::make_unique<TType1FontPredefinedEncoding>(peStandardEncoding);
}

TType1FontCompactFontProgram::~TType1FontCompactFontProgram() = default;

TType1FontCompactCIDFontProgram::TType1FontCompactCIDFontProgram() = default;
TType1FontCompactCIDFontProgram::~TType1FontCompactCIDFontProgram() = default;

TType1FontCompactFontProgramPtr TType1FontCompactFontProgram::Parse(std::string_view data)
{
    TCompactFontFormatStream stream{std::string(data)};
    uint8_t major = stream.ReadByte();
    uint8_t minor = stream.ReadByte();
    uint8_t headerSize = stream.ReadByte();
    // The header states its own size, so a longer one is skipped over as well.
    stream.SetPosition(headerSize);

    TCompactFontFormatNameIndex names;
    names.Read(stream);
    if (names.GetCount() != 1)
        throw EPDFException();
    TCompactFontFormatTopDictIndex topDict;
    topDict.Read(stream);
    if (topDict.GetCount() != 1)
        throw EPDFException();
    auto strings = std::make_unique<TCompactFontFormatStringIndex>();
    strings->Read(stream);
    TCompactFontFormatBinaryIndex globalSubrs;
    globalSubrs.Read(stream);

    TCompactFontFormatDictOperators operators = TCompactFontFormatDict::Parse(topDict.FObjectData);
    // ROS counts just in first place. An empty DICT has no front to look at and gives a name-keyed
    // program.
    bool isCID = !operators.empty() && operators.front()->GetCode() == TCompactFontFormatDictIndexROSOperator::Code;
    TType1FontCompactFontProgramPtr program;
    if (isCID)
        program = MakePDF<TType1FontCompactCIDFontProgram>();
    else
        program = MakePDF<TType1FontCompactFontProgram>();
    program->FMajorVersion = major;
    program->FMinorVersion = minor;
    program->FGlobalSubrs = std::move(globalSubrs.FData);
    // The strings move in before the operators run, so these meet a program that can already
    // resolve SIDs.
    program->FStringIndex = std::move(strings);
    program->FFontName = names.FStrings[0];

    TCompactFontFormatDictContext context;
    context.FStream = &stream;
    context.FProgram = program.Get();
    // The charset and FDSelect need the glyph count, which CharStrings gives: they come last.
    auto deferred = [](int code) {
        return code == TCompactFontFormatDictIndexCharsetOperator::Code ||
               code == TCompactFontFormatDictIndexFDSelectOperator::Code;
    };
    for (const auto& op : operators)
        if (!deferred(op->GetCode()))
            op->Execute(context);
    // A program without a charset operator has the ISOAdobe charset for its glyphs.
    program->FCharset = std::make_unique<TType1FontPredefinedCharset>(pcISOAdobe, program->GetGlyphCount());
    // Going by code first runs the charset before FDSelect, whatever order the DICT lists them in.
    // The default charset is set above so that a charset operator run here can replace it.
    for (int code : {TCompactFontFormatDictIndexCharsetOperator::Code, TCompactFontFormatDictIndexFDSelectOperator::Code})
        for (const auto& op : operators)
            if (op->GetCode() == code)
                op->Execute(context);
    return program;
}

const TType1FontSIDToGIDMap& TType1FontCompactFontProgram::GetSIDToGIDMapping() const
{
    // Static, so that the returned reference stays valid when there is no charset.
    static const TType1FontSIDToGIDMap empty;
    return FCharset ? FCharset->GetSIDToGIDMapping() : empty;
}

TType1FontGlyphMapping TType1FontCompactFontProgram::GetGlyphMapping(bool withEncoding) const
{
    TType1FontGlyphMapping mapping;
    // An SID beyond the string INDEX gives the empty text, so glyphs with such SIDs share one
    // entry.
    const TType1FontSIDToGIDMap& sidToGID = GetSIDToGIDMapping();
    // Of two glyphs with one name, the one listed under the lower SID keeps it.
    for (const auto& [sid, glyph] : sidToGID)
        mapping.FMapping.emplace(FStringIndex->GetString(sid), glyph);
    // When asked for, the encoding is present even if it is empty; unset means it was not asked
    // for.
    if (withEncoding)
        mapping.FEncoding = FEncoding ? FEncoding->GetEncodingMap(sidToGID, *FStringIndex) : TType1FontCodeToNameMap();
    return mapping;
}

bool TType1FontCompactFontProgram::Validate(const TPDFFontProgramOwner* /*font*/)
{
    return false;
}

TType1FontGlyphMapping TType1FontCompactCIDFontProgram::GetGlyphMapping(bool withEncoding) const
{
    TType1FontGlyphMapping mapping;
    // Present but empty, as in the base class when the program has no encoding.
    if (withEncoding)
        mapping.FEncoding.emplace();
    return mapping;
}

bool TType1FontCompactCIDFontProgram::Validate(const TPDFFontProgramOwner* /*font*/)
{
    bool changed = false;
    for (const auto& group : FGlyphGroupData) {
        // Comparing within the tolerance keeps rounding noise from forcing a new file. A second
        // call finds the matrices equal and returns false.
        if (!PDFSameFontMatrix(group->FontMatrix, FFontMatrix)) {
            group->FontMatrix = FFontMatrix;
            changed = true;
        }
    }
    return changed;
}

bool PDFSameFontMatrix(const TPDFTransformationMatrix& a, const TPDFTransformationMatrix& b)
{
    return PDFSameValue(a.a, b.a) && PDFSameValue(a.b, b.b) && PDFSameValue(a.c, b.c) && PDFSameValue(a.d, b.d) &&
           PDFSameValue(a.e, b.e) && PDFSameValue(a.f, b.f);
}

} // namespace quillan
