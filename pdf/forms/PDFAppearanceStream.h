#pragma once

#include "pdf/content/interpreter/PDFFormXObject.h"

namespace quillan {

class TPDFCustomRepository;

// The stream to store in the file for a form the engine built (a field's or an annotation's
// appearance): its box, resources and matrix, and its content Flate-compressed. None without
// content.
TPDFPtr<TPDFStream> PDFCreateAppearanceStream(TPDFFormXObject& form, TPDFCustomRepository* repository);

} // namespace quillan
