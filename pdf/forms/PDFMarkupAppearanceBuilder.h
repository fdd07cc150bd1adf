#pragma once

#include "pdf/content/interpreter/PDFFormXObject.h"
#include "pdf/document/PDFAnnotation.h"

namespace quillan {

class TPDFInteractiveForm;

// Builds what viewers draw for markup annotations that bring no appearance: highlights,
// underlines, strike-outs and squiggles over their quadrilaterals, squares, circles, lines
// with their endings, ink, polygons and polylines, the text of free-text notes and a small
// note icon for text notes. The form's box is the annotation's rectangle in page space.
class TPDFMarkupAppearanceBuilder {
public:
    // Kinds without a drawing of their own give none.
    static TPDFFormXObjectPtr Build(TPDFMarkupAnnotation& annotation, TPDFInteractiveForm* form);
};

} // namespace quillan
