#pragma once

#include "pdf/content/interpreter/PDFFormXObject.h"
#include "pdf/document/PDFAnnotation.h"

#include <string>

namespace quillan {

class TPDFDocumentRepository;

// The form XObject of an appearance stream of the file; none when it cannot be read.
TPDFFormXObjectPtr PDFCreateAppearanceForm(TPDFDocumentRepository* repository, const TPDFAppearanceStream& stream);

// A form made by the engine for an annotation: the box, the matrix, the resources dictionary
// (may be none) and the content text. The document keeps the resources of every form by an
// object number; a made form has none in the file, so it is numbered after the annotation
// (annotationNumber, when it has one) in a range no file reaches: built again after the page
// was packed, the form finds the resources it had instead of adding new ones.
TPDFFormXObjectPtr PDFCreateGeneratedForm(TPDFDocumentRepository* repository, const TRectF& box,
                                          const TPDFTransformationMatrix& matrix, TPDFReaderDictionary* resources,
                                          std::string content, int32_t annotationNumber);

// The first number of that range.
constexpr int32_t PDFGeneratedFormNumberBase = int32_t(1) << 30;

// Whether the form draws nothing: no stream, or data that is only white space.
bool PDFIsFormEmpty(TPDFFormXObject& form);

} // namespace quillan
