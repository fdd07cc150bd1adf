/*
 * Copies a built form's dictionary entries into a new dictionary, adds its matrix where needed and
 * compresses the content into a stream.
 */
#include "PDFAppearanceStream.h"

#include "pdf/writer/PDFObjectWriter.h"

namespace quillan {

TPDFPtr<TPDFStream> PDFCreateAppearanceStream(TPDFFormXObject& form, TPDFCustomRepository* repository)
{
    if (!form.FStream || !form.FDictionary)
        return nullptr;
    auto dictionary = MakePDF<TPDFDictionary>();
    for (const auto& [key, value] : form.FDictionary->GetObjects())
        dictionary->Add(key, value);
    const TPDFTransformationMatrix& m = form.GetMatrix();
    // An absent Matrix already means the identity in PDF, so only another one is written.
    if (m.a != 1 || m.b != 0 || m.c != 0 || m.d != 1 || m.e != 0 || m.f != 0) {
        auto matrix = MakePDF<TPDFArray>();
        for (double v : {m.a, m.b, m.c, m.d, m.e, m.f})
            matrix->Add(v);
        dictionary->Add("Matrix", matrix);
    }
    return PDFCreateFlateStream(dictionary.Get(), form.FStream->FRawData, repository);
}

} // namespace quillan
