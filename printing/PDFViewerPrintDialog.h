#pragma once

#include "PDFViewerPrintLink.h"

#include <QDialog>
#include <QImage>

#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace quillan {

// Shows the link's sheets, one at a time, whole, as they will be printed.
class TPDFPrintPreviewWidget : public QWidget {
public:
    explicit TPDFPrintPreviewWidget(TPDFViewerReportLink& link, QWidget* parent = nullptr);

    int GetSheet() const { return FSheet; }
    // Kept within the report's sheets.
    void SetSheet(int sheet);
    int GetSheetCount();
    // The report changed: the sheet is drawn again (the selected sheet kept where it exists).
    void ReportChanged();
    // The sheet's picture as painted, made on demand.
    const QImage& GetImage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QRect SheetArea() const;

    TPDFViewerReportLink& FLink;
    int FSheet = 1;
    QImage FImage;
    bool FImageValid = false;
};

// The print dialog: printer or PDF file, paper, copies and collation, page range, placement
// and scaling, centring, orientation, printing as an image, and a live preview of the sheets.
// Every setting goes to the link at once, so that the preview shows what will be printed.
class TPDFPrintDialog : public QDialog {
public:
    static constexpr int DefaultWidth = 1000;
    static constexpr int DefaultHeight = 650;

    TPDFPrintDialog(TPDFViewerReportLink& link, QWidget* parent = nullptr);
    ~TPDFPrintDialog() override;

    // Selects the page-range option with the pages as its text.
    void SetPageRanges(const std::vector<int>& pages);
    // Takes the range text when it is valid; otherwise the pages to print stay as they were.
    bool ApplyPageRanges();
    // The checks of the OK button, then the job; false (with the reason shown) when nothing
    // was printed.
    bool PrintNow();

    // Controls, for the tests that drive the dialog without showing it.
    QComboBox* PrinterBox() const { return FPrinterBox; }
    QLineEdit* FileEdit() const { return FFileEdit; }
    QComboBox* PaperBox() const { return FPaperBox; }
    QSpinBox* CopiesEdit() const { return FCopiesEdit; }
    QCheckBox* CollateBox() const { return FCollateBox; }
    QRadioButton* AllPagesButton() const { return FAllPagesButton; }
    QRadioButton* CurrentPageButton() const { return FCurrentPageButton; }
    QRadioButton* PagesButton() const { return FPagesButton; }
    QLineEdit* RangesEdit() const { return FRangesEdit; }
    QComboBox* FilterBox() const { return FFilterBox; }
    QRadioButton* AdjustButton() const { return FAdjustButton; }
    QSpinBox* ScaleEdit() const { return FScaleEdit; }
    QRadioButton* FitButton() const { return FFitButton; }
    QCheckBox* CenterHorizontallyBox() const { return FCenterHBox; }
    QCheckBox* CenterVerticallyBox() const { return FCenterVBox; }
    QRadioButton* AutoButton() const { return FAutoButton; }
    QRadioButton* PortraitButton() const { return FPortraitButton; }
    QRadioButton* LandscapeButton() const { return FLandscapeButton; }
    QCheckBox* PrintAsImageBox() const { return FPrintAsImageBox; }
    TPDFPrintPreviewWidget* Preview() const { return FPreview; }

    // Where printer errors and refusals go; a message box when unset.
    std::function<void(const QString& message)> FOnMessage;
    // Asks before a file is replaced by the printout; a message box when unset.
    std::function<bool(const QString& question)> FOnConfirm;

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    void CreateControls();
    void LoadPrinters();
    void LoadSettings();
    void PrinterChanged();
    void PaperChanged();
    void ScalingChanged();
    void CenteringChanged();
    void OrientationChanged();
    void RangeOptionChanged();
    void ReportChanged();
    void UpdateSheetLabel();
    void ShowMessage(const QString& message);
    // Whether the printout may be written under the name: asks before replacing a file and
    // refuses the open document and what is not a regular file.
    bool ConfirmOutputFile(const std::string& fileName);
    bool IsPrintToFile() const;

    TPDFViewerReportLink& FLink;
    QComboBox* FPrinterBox = nullptr;
    QLineEdit* FFileEdit = nullptr;
    QPushButton* FBrowseButton = nullptr;
    QComboBox* FPaperBox = nullptr;
    QSpinBox* FCopiesEdit = nullptr;
    QCheckBox* FCollateBox = nullptr;
    QRadioButton* FAllPagesButton = nullptr;
    QRadioButton* FCurrentPageButton = nullptr;
    QRadioButton* FPagesButton = nullptr;
    QLineEdit* FRangesEdit = nullptr;
    QComboBox* FFilterBox = nullptr;
    QRadioButton* FAdjustButton = nullptr;
    QSpinBox* FScaleEdit = nullptr;
    QRadioButton* FFitButton = nullptr;
    QCheckBox* FCenterHBox = nullptr;
    QCheckBox* FCenterVBox = nullptr;
    QRadioButton* FAutoButton = nullptr;
    QRadioButton* FPortraitButton = nullptr;
    QRadioButton* FLandscapeButton = nullptr;
    QCheckBox* FPrintAsImageBox = nullptr;
    TPDFPrintPreviewWidget* FPreview = nullptr;
    QLabel* FSheetLabel = nullptr;
    QPushButton* FPrevButton = nullptr;
    QPushButton* FNextButton = nullptr;
    bool FLoading = false;
    bool FCentred = false;
};

} // namespace quillan
