/*
 * Declares the keys and the two functions through which the print dialog and the progress window
 * get their texts. A new key also needs its English text in the switch of the source file.
 */
#pragma once

#include <QString>

namespace quillan {

// The printing texts, looked up by key so that a translation can replace them.
enum TPDFPrintStringKey {
    sPDFViewerPrintDialogCaption,
    sPDFViewerPrintPlacementAndScaling,
    sPDFViewerPrintAdjustTo,
    sPDFViewerPrintFitToPageWidth,
    sPDFViewerPrintPercentOfNormalSize,
    sPDFViewerPrintCenterOnPage,
    sPDFViewerPrintHorizontally,
    sPDFViewerPrintVertically,
    sPDFViewerPrintCancel,
    sPDFViewerPrintPreview,
    sPDFViewerPrintAsImage,
    sPDFViewerPrintOrientationAuto,
    sPDFViewerPrintOrientationPortrait,
    sPDFViewerPrintOrientationLandscape,
    sPDFViewerPrintOrientation,
    sPDFViewerPrintPrinter,
    sPDFViewerPrintName,
    sPDFViewerPrintToFile,
    sPDFViewerPrintFileName,
    sPDFViewerPrintBrowse,
    sPDFViewerPrintPaper,
    sPDFViewerPrintCopies,
    sPDFViewerPrintNumberOfCopies,
    sPDFViewerPrintCollate,
    sPDFViewerPrintPageRange,
    sPDFViewerPrintAllPages,
    sPDFViewerPrintCurrentPage,
    sPDFViewerPrintPages,
    sPDFViewerPrintFilter,
    sPDFViewerPrintAllPagesInRange,
    sPDFViewerPrintOddPages,
    sPDFViewerPrintEvenPages,
    sPDFViewerPrintOK,
    sPDFViewerPrintNoPrinting,
    sPDFViewerPrintNoDocument,
    sPDFViewerPrintNoPages,
    // Takes two numbers: the current sheet and the total.
    sPDFViewerPrintProgress,
    // Takes the page count as the upper limit.
    sPDFViewerPrintInvalidRange,
    sPDFViewerPrintNoFileName,
    // Takes the file name, as does sPDFViewerPrintNotAFile.
    sPDFViewerPrintReplaceQuestion,
    sPDFViewerPrintReplacesDocument,
    sPDFViewerPrintNotAFile,
    sPDFViewerPrintNoPrinter,
    // Takes the preview's sheet position and the sheet count.
    sPDFViewerPrintSheetOf,
};

// Returns the text with its shortcut ampersand and placeholders still in it; the caller strips or
// fills them.
QString PDFPrintString(TPDFPrintStringKey key);
// Replaces a text (a translation); an empty text restores the English default.
void PDFPrintSetString(TPDFPrintStringKey key, const QString& text);

} // namespace quillan
