#pragma once

#include "PDFCommandConstructor.h"
#include "PDFFieldFont.h"
#include "PDFFieldTextState.h"
#include "pdf/content/interpreter/PDFFormXObject.h"
#include "pdf/document/PDFAnnotation.h"

#include <string>
#include <vector>

namespace quillan {

class TPDFInteractiveForm;

// How a field's text lines up: Q.
enum TPDFTextJustification { tjLeftJustified = 0, tjCentered = 1, tjRightJustified = 2 };

// One laid-out line: its glyphs and width at the font size.
struct TPDFFieldLine {
    std::vector<TPDFFieldGlyph> Glyphs;
    double Width = 0;
};

// The text layout of fields: a value split into paragraphs at line breaks, and each into
// lines that fit a width (or one line each when not wrapping).
class TPDFLineFormatter {
public:
    TPDFLineFormatter(const TPDFFieldFont& font, double fontSize, const TPDFInteractiveFormFieldTextState& state)
        : FFont(font), FFontSize(fontSize), FState(state)
    {
    }

    // Lines more than this are not laid out: no field shows them.
    static constexpr size_t MaxLineCount = 1000;

    std::vector<TPDFFieldLine> Format(std::string_view text, double width, bool wrap) const;
    // The advance of one glyph at the font size, with the spacing of the text state.
    double Advance(const TPDFFieldGlyph& glyph) const;

private:
    void FormatParagraph(const std::vector<TPDFFieldGlyph>& glyphs, double width, bool wrap,
                         std::vector<TPDFFieldLine>& lines) const;

    const TPDFFieldFont& FFont;
    double FFontSize;
    const TPDFInteractiveFormFieldTextState& FState;
};

// Builds the appearance of a text field's widget from its value, its default appearance (DA
// with the form's DR resources) and its justification (Q).
class TPDFTextFormFieldAppearanceBuilder {
public:
    // existing: the widget's form, whose box and matrix the new one keeps; none makes a box
    // of the widget's rectangle turned by its MK rotation. None when no font can be found
    // for the text.
    static TPDFFormXObjectPtr Build(TPDFWidgetAnnotation& widget, TPDFInteractiveForm* form,
                                    TPDFFormXObject* existing);
};

} // namespace quillan
