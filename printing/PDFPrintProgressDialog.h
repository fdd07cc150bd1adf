#pragma once

#include <QProgressDialog>

namespace quillan {

// The progress of a print job while its sheets are written, with a button that cancels it.
// The window stays alive meanwhile: its events are handled between the steps.
class TPDFPrintProgressDialog : public QProgressDialog {
public:
    explicit TPDFPrintProgressDialog(QWidget* parent);

    // The print link's progress: the sheets done of all; false once the user cancelled.
    bool Report(int done, int total);
};

} // namespace quillan
