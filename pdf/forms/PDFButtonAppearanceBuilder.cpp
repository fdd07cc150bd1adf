/*
 * Writes a button's look as content text and wraps it in a generated form. Build works out the
 * settings first: the box from the widget's rectangle, the text state from the default appearance,
 * the caption from the MK entries. It then draws the background, the border and, when on, the
 * glyph, in that order because later marks cover earlier ones. Only the glyph depends on the on
 * flag.
 */
#include "PDFButtonAppearanceBuilder.h"

#include "PDFAppearanceForm.h"
#include "PDFCommandConstructor.h"
#include "PDFFieldTextState.h"
#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/document/PDFInteractiveForm.h"

#include <algorithm>
#include <cmath>

namespace quillan {

namespace {

// The advance widths (in 1/1000 em) of the ZapfDingbats glyphs buttons use as captions.
double DingbatWidth(char code)
{
    switch (code) {
    case '4': return 0.756; // check mark
    case 'l': return 0.791; // dot
    case '8': return 0.838; // cross
    case 'u': return 0.788; // diamond
    case 'n': return 0.761; // square
    case 'H': return 0.816; // star
    default: return 0.8;
    }
}

} // namespace

TPDFFormXObjectPtr TPDFButtonAppearanceBuilder::Build(TPDFWidgetAnnotation& widget, TPDFInteractiveForm* form, bool on)
{
    auto* repository = dynamic_cast<TPDFDocumentRepository*>(widget.GetRepository());
    if (!repository)
        return nullptr;
    const TRectF& rect = widget.GetRect();
    const double w = double(rect.Right) - rect.Left;
    const double h = double(rect.Top) - rect.Bottom;
    // Written as negated comparisons so that a NaN size is turned down along with zero and
    // negative ones.
    if (!(w > 0) || !(h > 0))
        return nullptr;

    std::string defaultAppearance = form ? form->FDefaultAppearance : std::string();
    // The widget's own or inherited DA wins over the form's, but only when it is a string.
    if (TPDFBasePtr da = widget.GetInheritedValue("DA"); da && da->GetObjectType() == otString)
        defaultAppearance = static_cast<TPDFString*>(da.Get())->FValue;
    const TPDFInteractiveFormFieldTextState state = TPDFInteractiveFormFieldTextState::Parse(defaultAppearance);
    const TPDFAppearanceCharacteristics& mk = widget.FAppearanceCharacteristics;
    // Bit 16 of the field flags marks a radio button.
    const bool radio = (widget.GetFieldFlags() & (1 << 15)) != 0;
    // Only a caption of exactly one byte is used.
    const char caption = mk.FCaption.size() == 1 ? mk.FCaption[0] : (radio ? 'l' : '4');

    // The form's ZapfDingbats when its resources name one, else the standard font.
    auto fonts = MakePDF<TPDFReaderDictionary>(repository);
    TPDFBase* stored = nullptr;
    TPDFDictionary* drFonts = form && form->FResources ? form->FResources->GetDictionary("Font") : nullptr;
    if (drFonts && drFonts->TryGetObject("ZaDb", stored) && stored) {
        fonts->Add("ZaDb", stored);
    } else {
        auto font = MakePDF<TPDFReaderDictionary>(repository);
        font->Add("Type", static_cast<TPDFBase*>(new TPDFName("Font")));
        font->Add("Subtype", static_cast<TPDFBase*>(new TPDFName("Type1")));
        font->Add("BaseFont", static_cast<TPDFBase*>(new TPDFName("ZapfDingbats")));
        fonts->Add("ZaDb", font);
    }
    auto resources = MakePDF<TPDFReaderDictionary>(repository);
    resources->Add("Font", fonts);

    const TRectF box{0, float(h), float(w), 0};
    TPDFCommandConstructor c;
    c.SaveState();
    if (mk.FBackgroundColor && c.SetColor(*mk.FBackgroundColor, false)) {
        c.Rectangle(box);
        c.Operator("f");
    }
    const double border = widget.GetBorderWidth();
    if (mk.FBorderColor && border > 0 && c.SetColor(*mk.FBorderColor, true)) {
        c.SetLineWidth(border);
        // A stroke straddles its path, so the path is inset by half the width: a border of 2 in a
        // 20 by 20 box runs from 1 to 19.
        c.Rectangle(TRectF{float(border / 2), float(h - border / 2), float(w - border / 2), float(border / 2)});
        c.Operator("S");
    }
    c.RestoreState();
    if (on) {
        // In a 20 by 20 box the automatic size is 16, so a check mark is 12.096 wide and starts at
        // x 3.952, y 4.4.
        double size = state.FFontSize > 0 ? state.FFontSize : std::min(w, h) * 0.8;
        size = std::clamp(size, 1.0, 1000.0);
        const double width = DingbatWidth(caption) * size;
        c.SaveState();
        c.Operator("BT");
        // The kept operators go before Tf, so the font and size set next hold whatever they
        // contain.
        c.Raw(state.FCommandsAsBytes);
        c.Name("ZaDb").Number(size).Operator("Tf");
        // The glyph centred; its ink stands about 0.7 em high from the baseline.
        c.Number((w - width) / 2).Number((h - 0.7 * size) / 2).Operator("Td");
        c.HexString(std::string(1, caption)).Operator("Tj");
        c.Operator("ET");
        c.RestoreState();
    }
    return PDFCreateGeneratedForm(repository, box, TPDFTransformationMatrix(), resources.Get(), c.GetCommands(), widget.FNumber);
}

} // namespace quillan
