/*
 * Shows the progress of a job that runs on the user interface thread, handling events at each
 * Report so that Cancel can be noticed.
 */
#include "PDFPrintProgressDialog.h"

#include "PDFPrintStrings.h"

#include <QCoreApplication>

#include <algorithm>

namespace quillan {

TPDFPrintProgressDialog::TPDFPrintProgressDialog(QWidget* parent) : QProgressDialog(parent)
{
    setWindowTitle(PDFPrintString(sPDFViewerPrintDialogCaption));
    setCancelButtonText(PDFPrintString(sPDFViewerPrintCancel));
    setWindowModality(Qt::WindowModal);
    // A job of a few quick sheets shows no dialog at all.
    setMinimumDuration(400);
    // Reaching the maximum must not hide or reset the dialog; its owner decides when it goes.
    setAutoClose(false);
    setAutoReset(false);
}

bool TPDFPrintProgressDialog::Report(int done, int total)
{
    total = std::max(total, 1);
    setMaximum(total);
    setValue(std::clamp(done, 0, total));
    // Names the sheet in work: 0 done of 5 reads "1 of 5", and 5 done stays at "5 of 5".
    setLabelText(PDFPrintString(sPDFViewerPrintProgress).arg(std::min(done + 1, total)).arg(total));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !wasCanceled();
}

} // namespace quillan
