#pragma once

#include "pdf/content/interpreter/PDFFormXObject.h"
#include "pdf/document/PDFAnnotation.h"

namespace quillan {

class TPDFInteractiveForm;

// Builds the on and off looks of a check box or radio button that brings none of its own (an
// appearance state without a stream): the background and border of its MK, and when on, its
// caption glyph (MK CA, else a check mark or a dot) in ZapfDingbats, in the colour and size of
// its default appearance (a size of 0 fits the box).
class TPDFButtonAppearanceBuilder {
public:
    static TPDFFormXObjectPtr Build(TPDFWidgetAnnotation& widget, TPDFInteractiveForm* form, bool on);
};

} // namespace quillan
