/*
 * Builds a tiling pattern from a stream and a shading pattern from a plain dictionary; the kind of
 * the resolved object alone decides. TPDFCustomPattern::Parse follows a reference first, then
 * fills the pattern through ReadMatrix and ReadNumber. Bad numbers fall back to defaults, but a
 * malformed matrix throws. Pattern resources that are loaded on demand reach Parse through the
 * builder registered at the end.
 */
#include "PDFPattern.h"

#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/base/PDFReaderDictionary.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFDeferredObject.h"

#include <cmath>

namespace quillan {

namespace {

double ReadNumber(TPDFDictionary* dictionary, std::string_view key, double fallback)
{
    TPDFBase* value = dictionary->GetObject(key);
    if (!value || (value->GetObjectType() != otInteger && value->GetObjectType() != otDouble))
        return fallback;
    const double number = value->GetDoubleValue();
    return std::isfinite(number) ? number : fallback;
}

} // namespace

// Without a Matrix entry FMatrix keeps the value it had. A value that is not an array of six
// throws, and Parse lets that exception through to its caller.
void TPDFCustomPattern::ReadMatrix(TPDFDictionary* dictionary)
{
    TPDFBase* value = dictionary->GetObject("Matrix");
    if (!value)
        return;
    if (value->GetObjectType() != otArray || static_cast<TPDFArray*>(value)->Count() != 6)
        throw EPDFException("Incorrect matrix array size");
    auto* array = static_cast<TPDFArray*>(value);
    double v[6];
    for (int i = 0; i < 6; ++i) {
        // Elements may themselves be references, so each is resolved before its type is tested.
        // One that is no finite number counts as 0, and the other five are kept.
        TPDFBase* element = dictionary->ResolveValue(array->Elements(i));
        const bool number = element && (element->GetObjectType() == otInteger || element->GetObjectType() == otDouble);
        v[i] = number && std::isfinite(element->GetDoubleValue()) ? element->GetDoubleValue() : 0;
    }
    FMatrix = TPDFTransformationMatrix(v[0], v[1], v[2], v[3], v[4], v[5]);
}

TPDFPtr<TPDFCustomPattern> TPDFCustomPattern::Parse(TPDFDocumentRepository* repository, TPDFBase* object)
{
    if (!object)
        return nullptr;
    TPDFBasePtr resolved(object);
    // Stays invalid for an object passed directly; the tiling branch uses it to choose the form's
    // number.
    int32_t number = PDFInvalidValue;
    if (object->GetObjectType() == otIndirectReference) {
        if (!repository || object->FNumber == PDFInvalidValue)
            return nullptr;
        number = object->FNumber;
        resolved = repository->ResolveObject(number);
    }
    if (!resolved)
        return nullptr;

    if (resolved->GetObjectType() == otStream) {
        auto* stream = static_cast<TPDFStream*>(resolved.Get());
        auto* dictionary = dynamic_cast<TPDFReaderDictionary*>(stream->GetDictionary());
        if (!dictionary)
            return nullptr;
        auto pattern = MakePDF<TPDFTilingPattern>();
        pattern->SetRepository(repository);
        pattern->ReadMatrix(dictionary);
        // A missing or unreadable PaintType is read as 1, which is a coloured pattern in PDF.
        pattern->FColored = ReadNumber(dictionary, "PaintType", 1) != TPDFTilingPattern::FUncoloredPaintType;
        pattern->FTilingType = static_cast<int>(ReadNumber(dictionary, "TilingType", 1));
        // A step of 0 also stands for a missing or unusable entry; nothing here rejects it.
        pattern->FXStep = ReadNumber(dictionary, "XStep", 0);
        pattern->FYStep = ReadNumber(dictionary, "YStep", 0);
        // The cell is read as a form: box, resources and content.
        TPDFFormXObjectPtr form = MakePDF<TPDFFormXObject>();
        form->SetRepository(repository);
        form->SetOwner(pattern.Get());
        // The qualified name calls this class's own version without virtual dispatch. It comes
        // before GetBBox, which supplies the pattern's box below.
        form->TPDFFormXObject::ReadProperties(dictionary);
        form->FStream = stream;
        // A pattern reached through reference 12 gives its form number 12; a stream passed
        // directly lends its own number.
        form->FNumber = number != PDFInvalidValue ? number : stream->FNumber;
        pattern->FBoundingBox = form->GetBBox();
        pattern->FForm = form;
        return pattern;
    }
    if (resolved->GetObjectType() == otDictionary) {
        auto* dictionary = static_cast<TPDFDictionary*>(resolved.Get());
        auto pattern = MakePDF<TPDFShadingPattern>();
        pattern->SetRepository(repository);
        pattern->ReadMatrix(dictionary);
        TPDFBase* shading = nullptr;
        // Without a Shading entry the pattern is still returned with FShading unset, so a pattern
        // that is not null does not prove there is a shading.
        if (dictionary->TryGetObject("Shading", shading) && shading)
            pattern->FShading = TPDFCustomShading::Parse(repository, shading);
        return pattern;
    }
    return nullptr;
}

void PDFRegisterPatternClasses()
{
    PDFRegisterDeferredObjectBuilder("Pattern", [](TPDFDeferredObject& entry, TPDFReaderDictionary* source) {
        TPDFDocumentRepository* repository = nullptr;
        // This call also fills in repository, so it must run before Parse, which needs it to
        // resolve references.
        TPDFBase* stored = entry.GetStoredValue(source, repository);
        if (!stored)
            return TPDFObjectPtr();
        TPDFCustomPatternPtr pattern = TPDFCustomPattern::Parse(repository, stored);
        // Parse sets no owner on the pattern itself, so the entry's owner is passed on here.
        if (pattern)
            pattern->SetOwner(entry.GetOwner());
        return TPDFObjectPtr(pattern);
    });
}

} // namespace quillan
