/*
 * Reads a Type 3 font, whose glyphs are content streams, and parses those streams on request.
 * ReadFontProgram fills FCharProcs, the matrix and the resources, and has to run before glyphs are
 * fetched. GetCharProc caches what ParseCharProc returns, while a direct call to ParseCharProc
 * parses afresh with the caller's resources.
 */
#include "PDFType3Font.h"
#include "pdf/common/PDFWarnings.h"

#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFResources.h"

namespace quillan {

TPDFType3Font::TPDFType3Font() = default;
TPDFType3Font::~TPDFType3Font() = default;

TPDFParsedContentPtr TPDFType3Font::GetCharProc(std::string_view glyphName, IPDFContentParser& parser)
{
    // FCharProcs is searched without the lock, so it must not change once glyphs are being
    // fetched.
    auto found = FCharProcs.find(glyphName);
    if (found == FCharProcs.end())
        return nullptr;
    // Held while parsing too, so threads asking for the same glyph share one parse.
    std::lock_guard lock(FParsedCharProcsLock);
    auto parsed = FParsedCharProcs.find(glyphName);
    if (parsed != FParsedCharProcs.end())
        return parsed->second;
    TPDFParsedContentPtr procedure = ParseCharProc(glyphName, parser, FResources);
    FParsedCharProcs.emplace(found->first, procedure);
    return procedure;
}

TPDFParsedContentPtr TPDFType3Font::ParseCharProc(std::string_view glyphName, IPDFContentParser& parser,
                                                  TPDFResources* resources)
{
    auto found = FCharProcs.find(glyphName);
    if (found == FCharProcs.end())
        return nullptr;
    // An undecodable procedure draws nothing, like an empty one.
    const std::string data =
        PDFAbsorbError("Type 3 glyph", [&] { return found->second->GetUncompressedData(); }, std::string());
    TPDFCustomRepository* repository = GetRepository();
    if (!repository && FDictionary)
        repository = FDictionary->GetRepository();
    return parser.ParseContent(data, resources, repository);
}

void TPDFType3Font::ReadFontProperties(TPDFReaderDictionary* dictionary)
{
    TPDFSimpleFont::ReadFontProperties(dictionary);
    TPDFFontDescriptor box;
    if (TPDFBase* value = PDFFontGetValue(dictionary, "FontBBox")) {
        // The descriptor's box reading normalises the corners the same way.
        auto holder = MakePDF<TPDFDictionary>();
        holder->Add("FontBBox", value);
        box.Read(holder.Get());
    }
    FFontBBox = box.FFontBBox;
}

void TPDFType3Font::ReadFontProgram()
{
    TPDFDictionary* dictionary = FDictionary.Get();
    if (TPDFBase* matrix = PDFFontGetValue(dictionary, "FontMatrix"); matrix && matrix->GetObjectType() == otArray) {
        auto* array = static_cast<TPDFArray*>(matrix);
        double values[6];
        // All six numbers are read before any is used, so a partly valid matrix changes nothing.
        // [0.002 0 0 0.001 0 0] gives a width factor of 0.002 and a height factor of 0.001.
        bool numeric = array->Count() >= 6;
        for (int i = 0; numeric && i < 6; ++i)
            numeric = PDFFontTryGetNumber(PDFFontResolveValue(dictionary, array->Elements(i)), values[i]);
        // A matrix with anything but numbers keeps the usual thousandth scale.
        if (numeric) {
            FMatrix = TPDFTransformationMatrix(values[0], values[1], values[2], values[3], values[4], values[5]);
            FWidthFactor = values[0];
            FHeightFactor = values[3];
        }
    }

    TPDFResourcesPtr resources = PDFGetResources(GetRepository(), dictionary);
    // FResources gets a bare pointer; without a repository the font holds the owning one itself.
    if (!GetRepository())
        FUnsharedResources = resources;
    FResources = resources.Get();

    TPDFBase* charProcs = PDFFontGetValue(dictionary, "CharProcs");
    if (!charProcs || charProcs->GetObjectType() != otDictionary)
        return;
    for (const auto& [name, value] : static_cast<TPDFDictionary*>(charProcs)->GetObjects()) {
        // Entries that are not streams are left out, so GetCharProc returns null for them.
        if (TPDFPtr<TPDFStream> stream = ResolveStream(value.Get()))
            FCharProcs[name] = stream;
    }
}

} // namespace quillan
