/*
 * Keeps a link's page settings consistent, in tenths of a millimetre: it limits the scale, raises
 * margins to what is allowed and derives the printable rectangle.
 */
#include "PDFViewerPrinterPage.h"

#include <algorithm>

namespace quillan {

const std::vector<TPDFPaper>& TPDFPaper::Standard()
{
    static const std::vector<TPDFPaper> papers = {
        Letter(), {"Legal", 2159, 3556}, {"Executive", 1842, 2667}, {"Tabloid", 2794, 4318},
        {"A3", 2970, 4200}, A4(), {"A5", 1480, 2100}, {"B5", 1760, 2500},
    };
    return papers;
}

void TPDFViewerPrinterPage::SetScaleFactor(int value)
{
    FScaleFactor = std::clamp(value, MinScaleFactor, MaxScaleFactor);
}

void TPDFViewerPrinterPage::SetPrintAsImage(bool value)
{
    FPrintAsImage = value;
    FPrintAsImageAssigned = true;
}

void TPDFViewerPrinterPage::Assign(const TPDFViewerPrinterPage& other)
{
    // Saved first because the assignment overwrites every field. If nothing was set here, the
    // other page's value and its assigned flag are both taken over.
    const bool printAsImage = FPrintAsImage;
    const bool assigned = FPrintAsImageAssigned;
    *this = other;
    if (assigned) {
        FPrintAsImage = printAsImage;
        FPrintAsImageAssigned = true;
    }
}

void TPDFViewerPrinterPage::FixMargins()
{
    // The largest wins: margin 50, minimum 100 and border 42 give 100.
    auto fix = [](int& margin, int minimum, int border) { margin = std::max({margin, minimum, border, 0}); };
    fix(Margins.Left, MinMargins.Left, PrinterBorder.Left);
    fix(Margins.Top, MinMargins.Top, PrinterBorder.Top);
    fix(Margins.Right, MinMargins.Right, PrinterBorder.Right);
    fix(Margins.Bottom, MinMargins.Bottom, PrinterBorder.Bottom);
}

TPDFPrintRect TPDFViewerPrinterPage::GetPaintRect(bool landscape) const
{
    const int width = GetPaperWidth(landscape);
    const int height = GetPaperHeight(landscape);
    TPDFPrintRect rect{Margins.Left, Margins.Top, width - Margins.Right, height - Margins.Bottom};
    // Left and right margins of 1100 on a width of 2159 put Right at 1059, left of Left, so the
    // whole paper is used.
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top)
        rect = {0, 0, width, height};
    return rect;
}

} // namespace quillan
