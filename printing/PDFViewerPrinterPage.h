#pragma once

#include "pdf/render/PDFPrinting.h"

#include <string>
#include <vector>

namespace quillan {

enum TPDFPrinterOrientation : uint8_t { poPortrait, poLandscape, poAuto };
enum TPDFPrinterScaleMode : uint8_t { smAdjust, smFit };

// A paper size, portrait, in tenths of a millimetre.
struct TPDFPaper {
    std::string Name;
    int Width = 0;
    int Height = 0;

    static TPDFPaper Letter() { return {"Letter", 2159, 2794}; }
    static TPDFPaper A4() { return {"A4", 2100, 2970}; }
    // The sizes offered for choice.
    static const std::vector<TPDFPaper>& Standard();
    friend bool operator==(const TPDFPaper&, const TPDFPaper&) = default;
};

// Margins in tenths of a millimetre, on the sheet as it is printed.
struct TPDFPrinterMargins {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const TPDFPrinterMargins&, const TPDFPrinterMargins&) = default;
};

// A link's page settings: paper, margins, orientation, scaling and centring.
class TPDFViewerPrinterPage {
public:
    // Scale factors the adjust mode accepts, in percent.
    static constexpr int MinScaleFactor = 10;
    static constexpr int MaxScaleFactor = 500;

    TPDFPaper Paper = TPDFPaper::Letter();
    // The paper came from the printer or from the user; otherwise printing takes the paper of
    // the document's first page.
    bool PaperGiven = false;
    TPDFPrinterMargins Margins;
    TPDFPrinterMargins MinMargins;
    // The printer's unprintable border; margins never reach into it.
    TPDFPrinterMargins PrinterBorder;
    TPDFPrinterOrientation Orientation = poAuto;
    TPDFPrinterScaleMode ScaleMode = smFit;
    bool CenterOnPageH = true;
    bool CenterOnPageV = true;
    bool GrayShading = false;

    int GetScaleFactor() const { return FScaleFactor; }
    // Kept within MinScaleFactor and MaxScaleFactor.
    void SetScaleFactor(int value);
    bool GetPrintAsImage() const { return FPrintAsImage; }
    // Once set here, the value is no longer taken over by Assign.
    void SetPrintAsImage(bool value);

    // Takes every setting of the other page; PrintAsImage only while it was never set here.
    void Assign(const TPDFViewerPrinterPage& other);
    // Raises the margins to the minimum margins and to the printer's border.
    void FixMargins();

    // Paper sides are kept within 0.1 mm and 100 m, so that no layout sum can overflow.
    static constexpr int MaxPaperSide = 1000000;

    // The paper's size, sides exchanged for landscape, in tenths of a millimetre.
    int GetPaperWidth(bool landscape) const { return ClampSide(landscape ? Paper.Height : Paper.Width); }
    int GetPaperHeight(bool landscape) const { return ClampSide(landscape ? Paper.Width : Paper.Height); }
    // The paper less the margins, in tenths of a millimetre; the whole paper when the margins
    // cross.
    TPDFPrintRect GetPaintRect(bool landscape) const;

private:
    static int ClampSide(int side) { return side < 1 ? 1 : side > MaxPaperSide ? MaxPaperSide : side; }

    int FScaleFactor = 100;
    bool FPrintAsImage = false;
    bool FPrintAsImageAssigned = false;
};

} // namespace quillan
