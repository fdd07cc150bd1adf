/*
 * Supplies the printing texts: a key goes to a string table that is given DefaultString as its
 * source of English defaults. Reading and replacing both go through the same table type, so a text
 * set by PDFPrintSetString is the one PDFPrintString looks up. Callers fill in the numbered
 * placeholders themselves.
 */
#include "PDFPrintStrings.h"

#include "viewer/PDFStringTable.h"

namespace quillan {

namespace {

// The switch has no default label, so a compiler that checks enum switches can point out a key
// that was added without a text.
QString DefaultString(TPDFPrintStringKey key)
{
    switch (key) {
    case sPDFViewerPrintDialogCaption:
        return QStringLiteral("Print");
    case sPDFViewerPrintPlacementAndScaling:
        // An ampersand marks the next letter as the Alt shortcut. A replacement text should keep
        // one, on a letter that no other control of the same window uses.
        return QStringLiteral("Placement and &Scaling");
    case sPDFViewerPrintAdjustTo:
        return QStringLiteral("&Adjust To:");
    case sPDFViewerPrintFitToPageWidth:
        return QStringLiteral("&Fit to Page Width");
    case sPDFViewerPrintPercentOfNormalSize:
        // The percent sign here is plain text that follows the scale box; no number is filled in.
        return QStringLiteral("% normal size");
    case sPDFViewerPrintCenterOnPage:
        return QStringLiteral("Center on page");
    case sPDFViewerPrintHorizontally:
        return QStringLiteral("Hori&zontally");
    case sPDFViewerPrintVertically:
        return QStringLiteral("&Vertically");
    case sPDFViewerPrintCancel:
        return QStringLiteral("Cancel");
    case sPDFViewerPrintPreview:
        return QStringLiteral("Previe&w");
    case sPDFViewerPrintAsImage:
        return QStringLiteral("Print as Image");
    case sPDFViewerPrintOrientationAuto:
        return QStringLiteral("Au&to");
    case sPDFViewerPrintOrientationPortrait:
        return QStringLiteral("P&ortrait");
    case sPDFViewerPrintOrientationLandscape:
        return QStringLiteral("&Landscape");
    case sPDFViewerPrintOrientation:
        return QStringLiteral(" Orientation ");
    case sPDFViewerPrintPrinter:
        return QStringLiteral("Printer");
    case sPDFViewerPrintName:
        return QStringLiteral("&Name:");
    case sPDFViewerPrintToFile:
        return QStringLiteral("Print to File (PDF)");
    case sPDFViewerPrintFileName:
        return QStringLiteral("F&ile:");
    case sPDFViewerPrintBrowse:
        return QStringLiteral("&Browse...");
    case sPDFViewerPrintPaper:
        return QStringLiteral("Pape&r:");
    case sPDFViewerPrintCopies:
        return QStringLiteral("Copies");
    case sPDFViewerPrintNumberOfCopies:
        return QStringLiteral("Nu&mber of copies:");
    case sPDFViewerPrintCollate:
        return QStringLiteral("&Collate");
    case sPDFViewerPrintPageRange:
        return QStringLiteral("Page range");
    case sPDFViewerPrintAllPages:
        return QStringLiteral("All pa&ges");
    case sPDFViewerPrintCurrentPage:
        return QStringLiteral("C&urrent page");
    case sPDFViewerPrintPages:
        return QStringLiteral("Pag&es:");
    case sPDFViewerPrintFilter:
        return QStringLiteral("S&heets:");
    case sPDFViewerPrintAllPagesInRange:
        return QStringLiteral("All pages in range");
    case sPDFViewerPrintOddPages:
        return QStringLiteral("Odd pages");
    case sPDFViewerPrintEvenPages:
        return QStringLiteral("Even pages");
    case sPDFViewerPrintOK:
        return QStringLiteral("&Print");
    case sPDFViewerPrintNoPrinting:
        return QStringLiteral("This document does not allow printing.");
    case sPDFViewerPrintNoDocument:
        return QStringLiteral("There is no document to print.");
    case sPDFViewerPrintNoPages:
        return QStringLiteral("There are no pages to print.");
    case sPDFViewerPrintProgress:
        // %1 is the sheet in work and %2 the total. A translation may swap their order, as they
        // are matched by number, but needs both.
        return QStringLiteral("Printing sheet %1 of %2...");
    case sPDFViewerPrintInvalidRange:
        // %1 is the highest page number allowed, which is the document's page count.
        return QStringLiteral("Enter page numbers and ranges between 1 and %1, separated by commas (for example 1-3,5).");
    case sPDFViewerPrintNoFileName:
        return QStringLiteral("Enter the name of the file to print to.");
    case sPDFViewerPrintReplaceQuestion:
        // %1 is the file name, set apart by blank lines; the line breaks rely on the text being
        // shown as plain text.
        return QStringLiteral("The file\n\n%1\n\nalready exists. Replace it?");
    case sPDFViewerPrintReplacesDocument:
        return QStringLiteral("The document cannot be printed over itself. Choose another file name.");
    case sPDFViewerPrintNotAFile:
        return QStringLiteral("%1 is not a file that can be printed to. Choose another file name.");
    case sPDFViewerPrintNoPrinter:
        return QStringLiteral("No printer is available. Choose to print to a file instead.");
    case sPDFViewerPrintSheetOf:
        // Filled with the position in the report, not the document's page number: with pages 5 and
        // 9 chosen, page 9 shows as 2 of 2.
        return QStringLiteral("Page %1 of %2");
    }
    // Reached only by a value outside the enum, which gives an empty text.
    return {};
}

} // namespace

QString PDFPrintString(TPDFPrintStringKey key)
{
    return TPDFStringTable<TPDFPrintStringKey, DefaultString>::Get(key);
}

void PDFPrintSetString(TPDFPrintStringKey key, const QString& text)
{
    // The template arguments must match those in PDFPrintString, as other arguments would name a
    // different table type.
    TPDFStringTable<TPDFPrintStringKey, DefaultString>::Set(key, text);
}

} // namespace quillan
