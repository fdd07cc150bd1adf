/*
 * Makes form XObjects for annotations, either from an appearance stream of the file or from
 * content text built by the engine, and tells whether a form has content. Both ways of making one
 * set the repository and number before ReadProperties, and attach the stream last.
 */
#include "PDFAppearanceForm.h"

#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFWarnings.h"

namespace quillan {

TPDFFormXObjectPtr PDFCreateAppearanceForm(TPDFDocumentRepository* repository, const TPDFAppearanceStream& stream)
{
    if (!repository || !stream.FDictionary)
        return nullptr;
    // A PDF error in one appearance becomes a warning and a null form, so the caller can go on
    // without it.
    try {
        TPDFFormXObjectPtr form = TPDFFormXObject::Create(stream.FDictionary.Get());
        form->SetRepository(repository);
        form->FNumber = stream.FNumber;
        form->ReadProperties(stream.FDictionary.Get());
        form->FStream = repository->GetStream(stream.FNumber);
        return form;
    } catch (const EPDFException& error) {
        PDFWarn("annotation appearance", error);
        return nullptr;
    }
}

TPDFFormXObjectPtr PDFCreateGeneratedForm(TPDFDocumentRepository* repository, const TRectF& box,
                                          const TPDFTransformationMatrix& matrix, TPDFReaderDictionary* resources,
                                          std::string content, int32_t annotationNumber)
{
    auto dictionary = MakePDF<TPDFReaderDictionary>(repository);
    // Annotation 12 gets number 1073741836. The upper limit keeps the sum within int32_t; without
    // a usable annotation number the dictionary keeps the number it was made with.
    if (annotationNumber > 0 && annotationNumber < PDFGeneratedFormNumberBase)
        dictionary->FNumber = PDFGeneratedFormNumberBase + annotationNumber;
    dictionary->Add("Type", static_cast<TPDFBase*>(new TPDFName("XObject")));
    dictionary->Add("Subtype", static_cast<TPDFBase*>(new TPDFName("Form")));
    dictionary->Add("BBox", box);
    if (resources)
        dictionary->Add("Resources", static_cast<TPDFBase*>(resources));
    auto form = MakePDF<TPDFFormXObject>();
    form->SetRepository(repository);
    form->FNumber = dictionary->FNumber;
    form->ReadProperties(dictionary.Get());
    // Set after ReadProperties, because the dictionary built here has no Matrix entry to read it
    // from.
    form->FMatrix = matrix;
    form->FStream = MakePDF<TPDFStream>(dictionary.Get(), std::move(content));
    return form;
}

bool PDFIsFormEmpty(TPDFFormXObject& form)
{
    if (!form.FStream)
        return true;
    const std::string data = form.GetData();
    // This looks at bytes, not at meaning: content with operators that paint nothing still counts
    // as not empty.
    return data.find_first_not_of(" \t\r\n\f") == std::string::npos;
}

} // namespace quillan
