/*
 * Lets the user set up a report link and print it, with a preview drawn from that same link.
 * Changes to paper, scaling, centring, orientation and pages are written to the link at once;
 * ReportChanged then rebuilds its report, redraws the preview and updates the sheet label. The
 * printer's name, file, copies, collation and page filter are stored only by PrintNow, after the
 * user accepts. FLoading is true while code fills the controls, and the handlers then leave the
 * link alone.
 */
#include "PDFViewerPrintDialog.h"

#include "PDFPageNumbersText.h"
#include "PDFPrintProgressDialog.h"
#include "PDFPrintStrings.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFDocument.h"
#include "viewer/PDFViewer.h"
#include "viewer/PDFViewerDisplayText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace quillan {

// --- Preview --------------------------------------------------------------------------------

TPDFPrintPreviewWidget::TPDFPrintPreviewWidget(TPDFViewerReportLink& link, QWidget* parent)
    : QWidget(parent), FLink(link)
{
    setMinimumSize(200, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Counts the sheets of the report as last built, so the value can change with every RebuildReport.
int TPDFPrintPreviewWidget::GetSheetCount()
{
    return static_cast<int>(FLink.GetRenderInfo().Pages.size());
}

void TPDFPrintPreviewWidget::SetSheet(int sheet)
{
    // Sheets count from 1. The inner max keeps the upper bound from falling below the lower one,
    // which std::clamp does not allow: an empty report has 0 sheets and gives sheet 1.
    sheet = std::clamp(sheet, 1, std::max(1, GetSheetCount()));
    if (sheet == FSheet)
        return;
    FSheet = sheet;
    FImageValid = false;
    update();
}

// Unlike SetSheet, this drops the image even when the sheet number stays the same, as its content
// may have changed. If sheet 8 was shown and the new report has 3 sheets, sheet 3 is shown next.
void TPDFPrintPreviewWidget::ReportChanged()
{
    FSheet = std::clamp(FSheet, 1, std::max(1, GetSheetCount()));
    FImageValid = false;
    update();
}

QRect TPDFPrintPreviewWidget::SheetArea() const
{
    // Room for the frame and its shadow.
    return rect().adjusted(12, 12, -16, -16);
}

// Renders on demand and keeps the result until a sheet, report or size change clears FImageValid,
// so that plain repaints stay cheap. An empty report gives a null image, which is cached as well.
const QImage& TPDFPrintPreviewWidget::GetImage()
{
    const QRect area = SheetArea();
    const qreal ratio = devicePixelRatioF();
    // The box is in device pixels: an area of 300 by 400 at ratio 2 asks for 600 by 800. At least
    // one pixel remains when the widget is smaller than its borders.
    const QSize box(std::max(1, static_cast<int>(area.width() * ratio)), std::max(1, static_cast<int>(area.height() * ratio)));
    if (!FImageValid) {
        FImage = GetSheetCount() > 0 ? FLink.RenderPreview(FSheet, box) : QImage();
        // With the ratio set, an image 600 pixels wide at ratio 2 is drawn 300 units wide, which
        // matches the widget's coordinates used in paintEvent.
        FImage.setDevicePixelRatio(ratio);
        FImageValid = true;
    }
    return FImage;
}

void TPDFPrintPreviewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
    const QImage& image = GetImage();
    if (image.isNull())
        return;
    const QSizeF size = image.deviceIndependentSize();
    const QRect area = SheetArea();
    // Centres the sheet in the area: a sheet 200 wide in an area of 300 leaves 50 on each side.
    const QPointF origin(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
    const QRectF sheet(origin, size);
    // The shadow goes first, so the image covers all of it but a strip of 4 at the right and
    // bottom.
    painter.fillRect(sheet.translated(4, 4), QColor(64, 64, 64));
    painter.drawImage(origin, image);
    painter.setPen(Qt::black);
    // A one pixel pen draws the right and bottom lines just past the rectangle, so only left and
    // top are moved out to put the frame around the image.
    painter.drawRect(sheet.adjusted(-1, -1, 0, 0));
    // The margins as a dotted line where they leave a border.
    const auto& pages = FLink.GetRenderInfo().Pages;
    // The report may be empty while FSheet is 1, so the number is checked before it becomes a
    // zero-based index.
    if (FSheet >= 1 && FSheet <= static_cast<int>(pages.size())) {
        const TPDFViewerReportLinkPageRenderInfo& info = pages[static_cast<size_t>(FSheet - 1)];
        const TPDFPrintRect& content = info.ContentBounds;
        const TPDFPrintSize& real = info.FRealPageSize;
        // The size check also protects the divisions below. A content area that fills the whole
        // sheet gets no line.
        if (real.Width > 0 && real.Height > 0 &&
            (content.Left > 0 || content.Top > 0 || content.Right < real.Width || content.Bottom < real.Height)) {
            // Converts sheet units to widget units: a sheet 600 units wide shown 300 wide gives
            // 0.5, so a left margin of 50 is drawn 25 in.
            const double sx = sheet.width() / real.Width, sy = sheet.height() / real.Height;
            painter.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
            painter.drawRect(QRectF(sheet.left() + content.Left * sx, sheet.top() + content.Top * sy,
                                    content.Width() * sx, content.Height() * sy));
        }
    }
}

void TPDFPrintPreviewWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No update call is needed, as Qt repaints a resized widget by itself.
    FImageValid = false;
}

// Moves one sheet for each event whatever the size of the turn, forward when the delta is
// negative. A purely horizontal turn has a zero delta and changes nothing. Accepting the event
// keeps it from going on to the parent.
void TPDFPrintPreviewWidget::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta != 0)
        SetSheet(FSheet + (delta < 0 ? 1 : -1));
    event->accept();
}

// --- Dialog ---------------------------------------------------------------------------------

TPDFPrintDialog::TPDFPrintDialog(TPDFViewerReportLink& link, QWidget* parent) : QDialog(parent), FLink(link)
{
    setWindowTitle(PDFPrintString(sPDFViewerPrintDialogCaption));
    resize(DefaultWidth, DefaultHeight);
    // The order matters: LoadPrinters fills a box made by CreateControls, and LoadSettings asks
    // IsPrintToFile, which depends on the entry LoadPrinters selected.
    CreateControls();
    LoadPrinters();
    LoadSettings();
}

TPDFPrintDialog::~TPDFPrintDialog() = default;

// Builds the widgets first and connects their signals last, so that adding items and setting
// ranges here calls no handler. The widgets belong to their Qt parents, and the member pointers
// only refer to them. Copies, collation and page filter have no handler, as PrintNow reads them
// directly.
void TPDFPrintDialog::CreateControls()
{
    auto* printerGroup = new QGroupBox(PDFPrintString(sPDFViewerPrintPrinter), this);
    auto* printerLayout = new QGridLayout(printerGroup);
    FPrinterBox = new QComboBox(printerGroup);
    auto* printerLabel = new QLabel(PDFPrintString(sPDFViewerPrintName), printerGroup);
    printerLabel->setBuddy(FPrinterBox);
    FFileEdit = new QLineEdit(printerGroup);
    auto* fileLabel = new QLabel(PDFPrintString(sPDFViewerPrintFileName), printerGroup);
    fileLabel->setBuddy(FFileEdit);
    FBrowseButton = new QPushButton(PDFPrintString(sPDFViewerPrintBrowse), printerGroup);
    FPaperBox = new QComboBox(printerGroup);
    auto* paperLabel = new QLabel(PDFPrintString(sPDFViewerPrintPaper), printerGroup);
    paperLabel->setBuddy(FPaperBox);
    printerLayout->addWidget(printerLabel, 0, 0);
    printerLayout->addWidget(FPrinterBox, 0, 1, 1, 2);
    printerLayout->addWidget(fileLabel, 1, 0);
    printerLayout->addWidget(FFileEdit, 1, 1);
    printerLayout->addWidget(FBrowseButton, 1, 2);
    printerLayout->addWidget(paperLabel, 2, 0);
    printerLayout->addWidget(FPaperBox, 2, 1, 1, 2);
    printerLayout->setColumnStretch(1, 1);

    auto* rangeGroup = new QGroupBox(PDFPrintString(sPDFViewerPrintPageRange), this);
    auto* rangeLayout = new QGridLayout(rangeGroup);
    FAllPagesButton = new QRadioButton(PDFPrintString(sPDFViewerPrintAllPages), rangeGroup);
    FCurrentPageButton = new QRadioButton(PDFPrintString(sPDFViewerPrintCurrentPage), rangeGroup);
    FPagesButton = new QRadioButton(PDFPrintString(sPDFViewerPrintPages), rangeGroup);
    FRangesEdit = new QLineEdit(rangeGroup);
    rangeLayout->addWidget(FAllPagesButton, 0, 0, 1, 2);
    rangeLayout->addWidget(FCurrentPageButton, 1, 0, 1, 2);
    rangeLayout->addWidget(FPagesButton, 2, 0);
    rangeLayout->addWidget(FRangesEdit, 2, 1);
    FFilterBox = new QComboBox(rangeGroup);
    FFilterBox->addItems({PDFPrintString(sPDFViewerPrintAllPagesInRange), PDFPrintString(sPDFViewerPrintOddPages),
                          PDFPrintString(sPDFViewerPrintEvenPages)});
    auto* filterLabel = new QLabel(PDFPrintString(sPDFViewerPrintFilter), rangeGroup);
    filterLabel->setBuddy(FFilterBox);
    rangeLayout->addWidget(filterLabel, 3, 0);
    rangeLayout->addWidget(FFilterBox, 3, 1);
    // The groups make each set of radio buttons exclusive; the handlers rely on exactly one being
    // checked.
    auto* rangeButtons = new QButtonGroup(rangeGroup);
    rangeButtons->addButton(FAllPagesButton);
    rangeButtons->addButton(FCurrentPageButton);
    rangeButtons->addButton(FPagesButton);

    auto* copiesGroup = new QGroupBox(PDFPrintString(sPDFViewerPrintCopies), this);
    auto* copiesLayout = new QGridLayout(copiesGroup);
    FCopiesEdit = new QSpinBox(copiesGroup);
    FCopiesEdit->setRange(1, 999);
    auto* copiesLabel = new QLabel(PDFPrintString(sPDFViewerPrintNumberOfCopies), copiesGroup);
    copiesLabel->setBuddy(FCopiesEdit);
    FCollateBox = new QCheckBox(PDFPrintString(sPDFViewerPrintCollate), copiesGroup);
    copiesLayout->addWidget(copiesLabel, 0, 0);
    copiesLayout->addWidget(FCopiesEdit, 0, 1);
    copiesLayout->addWidget(FCollateBox, 1, 0, 1, 2);
    copiesLayout->setRowStretch(2, 1);

    auto* scalingGroup = new QGroupBox(PDFPrintString(sPDFViewerPrintPlacementAndScaling), this);
    auto* scalingLayout = new QGridLayout(scalingGroup);
    FAdjustButton = new QRadioButton(PDFPrintString(sPDFViewerPrintAdjustTo), scalingGroup);
    FScaleEdit = new QSpinBox(scalingGroup);
    // Takes the limits from the page class, so that the box cannot offer a factor outside them.
    FScaleEdit->setRange(TPDFViewerPrinterPage::MinScaleFactor, TPDFViewerPrinterPage::MaxScaleFactor);
    auto* percentLabel = new QLabel(PDFPrintString(sPDFViewerPrintPercentOfNormalSize), scalingGroup);
    FFitButton = new QRadioButton(PDFPrintString(sPDFViewerPrintFitToPageWidth), scalingGroup);
    scalingLayout->addWidget(FAdjustButton, 0, 0);
    scalingLayout->addWidget(FScaleEdit, 0, 1);
    scalingLayout->addWidget(percentLabel, 0, 2);
    scalingLayout->addWidget(FFitButton, 1, 0, 1, 3);
    scalingLayout->setColumnStretch(3, 1);
    auto* scalingButtons = new QButtonGroup(scalingGroup);
    scalingButtons->addButton(FAdjustButton);
    scalingButtons->addButton(FFitButton);

    auto* centerGroup = new QGroupBox(PDFPrintString(sPDFViewerPrintCenterOnPage), this);
    auto* centerLayout = new QVBoxLayout(centerGroup);
    FCenterHBox = new QCheckBox(PDFPrintString(sPDFViewerPrintHorizontally), centerGroup);
    FCenterVBox = new QCheckBox(PDFPrintString(sPDFViewerPrintVertically), centerGroup);
    centerLayout->addWidget(FCenterHBox);
    centerLayout->addWidget(FCenterVBox);

    auto* orientationGroup = new QGroupBox(PDFPrintString(sPDFViewerPrintOrientation), this);
    auto* orientationLayout = new QVBoxLayout(orientationGroup);
    FAutoButton = new QRadioButton(PDFPrintString(sPDFViewerPrintOrientationAuto), orientationGroup);
    FPortraitButton = new QRadioButton(PDFPrintString(sPDFViewerPrintOrientationPortrait), orientationGroup);
    FLandscapeButton = new QRadioButton(PDFPrintString(sPDFViewerPrintOrientationLandscape), orientationGroup);
    orientationLayout->addWidget(FAutoButton);
    orientationLayout->addWidget(FPortraitButton);
    orientationLayout->addWidget(FLandscapeButton);
    auto* orientationButtons = new QButtonGroup(orientationGroup);
    orientationButtons->addButton(FAutoButton);
    orientationButtons->addButton(FPortraitButton);
    orientationButtons->addButton(FLandscapeButton);

    FPrintAsImageBox = new QCheckBox(PDFPrintString(sPDFViewerPrintAsImage), this);

    QString previewCaption = PDFPrintString(sPDFViewerPrintPreview);
    // The text carries a shortcut mark, which is removed so that the group's title claims no Alt
    // key.
    previewCaption.remove(QLatin1Char('&'));
    auto* previewGroup = new QGroupBox(previewCaption, this);
    auto* previewLayout = new QVBoxLayout(previewGroup);
    // The preview refers to the same link as the dialog, so it sees new settings without having
    // them passed on, but it has to be told when to redraw.
    FPreview = new TPDFPrintPreviewWidget(FLink, previewGroup);
    FPrevButton = new QPushButton(QStringLiteral("<"), previewGroup);
    FNextButton = new QPushButton(QStringLiteral(">"), previewGroup);
    FSheetLabel = new QLabel(previewGroup);
    FSheetLabel->setAlignment(Qt::AlignCenter);
    auto* navigation = new QHBoxLayout;
    navigation->addWidget(FPrevButton);
    navigation->addWidget(FSheetLabel, 1);
    navigation->addWidget(FNextButton);
    previewLayout->addWidget(FPreview, 1);
    previewLayout->addLayout(navigation);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(PDFPrintString(sPDFViewerPrintOK), QDialogButtonBox::AcceptRole);
    buttons->addButton(PDFPrintString(sPDFViewerPrintCancel), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    // Leads to the accept below, which closes the dialog only after a successful print.
    connect(buttons, &QDialogButtonBox::accepted, this, &TPDFPrintDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TPDFPrintDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(printerGroup);
    auto* middle = new QHBoxLayout;
    middle->addWidget(rangeGroup, 3);
    middle->addWidget(copiesGroup, 2);
    left->addLayout(middle);
    auto* settings = new QHBoxLayout;
    settings->addWidget(scalingGroup, 3);
    settings->addWidget(centerGroup, 2);
    left->addLayout(settings);
    auto* lower = new QHBoxLayout;
    lower->addWidget(orientationGroup, 3);
    auto* imageColumn = new QVBoxLayout;
    imageColumn->addWidget(FPrintAsImageBox);
    imageColumn->addStretch(1);
    lower->addLayout(imageColumn, 2);
    left->addLayout(lower);
    left->addStretch(1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 5);
    columns->addWidget(previewGroup, 4);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(columns, 1);
    outer->addWidget(buttons);

    connect(FPrinterBox, &QComboBox::currentIndexChanged, this, [this] { PrinterChanged(); });
    connect(FPaperBox, &QComboBox::currentIndexChanged, this, [this] { PaperChanged(); });
    connect(FBrowseButton, &QPushButton::clicked, this, [this] {
        const QString name = QFileDialog::getSaveFileName(this, PDFPrintString(sPDFViewerPrintDialogCaption),
                                                          FFileEdit->text(), QStringLiteral("PDF (*.pdf)"));
        // An empty name means the file dialog was cancelled; the name already entered is then
        // kept.
        if (!name.isEmpty())
            FFileEdit->setText(name);
    });
    // One connection serves both scaling buttons: they exclude each other, so choosing either one
    // toggles this one.
    connect(FAdjustButton, &QRadioButton::toggled, this, [this] { ScalingChanged(); });
    connect(FScaleEdit, &QSpinBox::valueChanged, this, [this] { ScalingChanged(); });
    connect(FCenterHBox, &QCheckBox::toggled, this, [this] { CenteringChanged(); });
    connect(FCenterVBox, &QCheckBox::toggled, this, [this] { CenteringChanged(); });
    // A change of choice toggles two buttons, one off and one on. Acting only on the one switched
    // on gives a single rebuild; the page range buttons below work the same way.
    for (QRadioButton* button : {FAutoButton, FPortraitButton, FLandscapeButton})
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                OrientationChanged();
        });
    for (QRadioButton* button : {FAllPagesButton, FCurrentPageButton, FPagesButton})
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                RangeOptionChanged();
        });
    // Applies the text on Enter or when the field loses focus, not at each key, as a half-typed
    // "1-" is no valid range. A malformed text is passed over here and reported by PrintNow.
    connect(FRangesEdit, &QLineEdit::editingFinished, this, [this] {
        if (FPagesButton->isChecked())
            ApplyPageRanges();
    });
    // The textEdited signal comes only from the user's typing, so the setText calls in
    // LoadSettings and SetPageRanges do not switch the choice.
    connect(FRangesEdit, &QLineEdit::textEdited, this, [this] {
        if (!FPagesButton->isChecked())
            FPagesButton->setChecked(true);
    });
    connect(FPrintAsImageBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!FLoading)
            FLink.PrinterPage().SetPrintAsImage(on);
    });
    // The label and the button states live in the dialog, so they are refreshed after each step.
    // SetSheet keeps the number in range.
    connect(FPrevButton, &QPushButton::clicked, this, [this] {
        FPreview->SetSheet(FPreview->GetSheet() - 1);
        UpdateSheetLabel();
    });
    connect(FNextButton, &QPushButton::clicked, this, [this] {
        FPreview->SetSheet(FPreview->GetSheet() + 1);
        UpdateSheetLabel();
    });
}

// Lists the spooler's printers, followed by the file entry, and selects one. The link's printer is
// preferred, or the default printer when the link names none. If neither is found, the first entry
// is used; printing to a file is selected when the link asks for it or no printer exists.
void TPDFPrintDialog::LoadPrinters()
{
    FLoading = true;
    FPrinterBox->clear();
    int selected = -1;
    const std::string& wanted = FLink.PrintDevice().PrinterName;
    for (const TPDFPrinterInfo& printer : FLink.GetSpooler().GetPrinters()) {
        // The queue name is also stored as the item's data, which IsPrintToFile and PrintNow read
        // instead of the visible text.
        FPrinterBox->addItem(QString::fromStdString(printer.Name), QString::fromStdString(printer.Name));
        if ((wanted.empty() && printer.IsDefault) || printer.Name == wanted)
            selected = FPrinterBox->count() - 1;
    }
    // Counted before the file entry is added, so that 0 really means no printers.
    const int printers = FPrinterBox->count();
    // The file entry has no queue name.
    FPrinterBox->addItem(PDFPrintString(sPDFViewerPrintToFile), QString());
    if (FLink.PrintDevice().PrintToFile || printers == 0)
        selected = FPrinterBox->count() - 1;
    else if (selected < 0)
        selected = 0;
    // This can call PrinterChanged, which with FLoading set only enables or disables the file
    // fields and leaves the link's paper alone.
    FPrinterBox->setCurrentIndex(selected);
    FLoading = false;
}

// Copies the link's settings into the controls. FLoading keeps the resulting signals from writing
// half-loaded values back, and the report is rebuilt once at the end instead of once per control.
void TPDFPrintDialog::LoadSettings()
{
    FLoading = true;
    const TPDFViewerPrinterPage& page = FLink.PrinterPage();
    const TPDFPrintDeviceSettings& device = FLink.PrintDevice();
    FFileEdit->setText(QString::fromStdString(device.FileName));
    FFileEdit->setEnabled(IsPrintToFile());
    FBrowseButton->setEnabled(IsPrintToFile());
    FPaperBox->clear();
    int paperIndex = -1;
    for (const TPDFPaper& paper : TPDFPaper::Standard()) {
        FPaperBox->addItem(QString::fromStdString(paper.Name));
        if (paper == page.Paper)
            paperIndex = FPaperBox->count() - 1;
    }
    // A paper that is not among the standard ones gets an extra entry at the end. Its index equals
    // the number of standard papers, by which PaperChanged knows to leave the link's paper as it
    // is.
    if (paperIndex < 0) {
        FPaperBox->addItem(QString::fromStdString(page.Paper.Name.empty() ? std::string("Custom") : page.Paper.Name));
        paperIndex = FPaperBox->count() - 1;
    }
    FPaperBox->setCurrentIndex(paperIndex);
    FCopiesEdit->setValue(device.Copies);
    FFilterBox->setCurrentIndex(device.PageFilter);
    FCollateBox->setChecked(device.Collate);
    FScaleEdit->setValue(page.GetScaleFactor());
    // Qt ignores unchecking the checked button of an exclusive group; it goes off when another one
    // is checked. The pairs and triples of calls here therefore end with the right button whatever
    // their order.
    FAdjustButton->setChecked(page.ScaleMode == smAdjust);
    FFitButton->setChecked(page.ScaleMode == smFit);
    FScaleEdit->setEnabled(page.ScaleMode == smAdjust);
    FCenterHBox->setChecked(page.CenterOnPageH);
    FCenterVBox->setChecked(page.CenterOnPageV);
    FAutoButton->setChecked(page.Orientation == poAuto);
    FPortraitButton->setChecked(page.Orientation == poPortrait);
    FLandscapeButton->setChecked(page.Orientation == poLandscape);
    FPrintAsImageBox->setChecked(page.GetPrintAsImage());
    const std::vector<int>& pages = FLink.GetPagesToPrint();
    // An empty list stands for all pages; anything else is shown as range text.
    if (pages.empty()) {
        FAllPagesButton->setChecked(true);
    } else {
        FRangesEdit->setText(QString::fromStdString(PDFPageNumbersToText(pages)));
        FPagesButton->setChecked(true);
    }
    FLoading = false;
    // Must follow the reset of FLoading and the filling of all controls, as it brings the preview
    // and label in line with the link.
    ReportChanged();
}

// The file entry is recognised by its empty item data, not by its text, which a translation may
// change. A box without a selection counts as a printer.
bool TPDFPrintDialog::IsPrintToFile() const
{
    return FPrinterBox->currentIndex() >= 0 && FPrinterBox->currentData().toString().isEmpty();
}

void TPDFPrintDialog::PrinterChanged()
{
    const bool toFile = IsPrintToFile();
    // Done before the FLoading check, so the file fields also follow a selection made by
    // LoadPrinters.
    FFileEdit->setEnabled(toFile);
    FBrowseButton->setEnabled(toFile);
    if (FLoading || toFile)
        return;
    // A printer's own paper and border; the scale mode and the orientation stay as chosen.
    TPDFViewerPrinterPage& page = FLink.PrinterPage();
    TPDFPaper paper = page.Paper;
    TPDFPrinterMargins border;
    // If the printer cannot tell its paper, the present paper and its PaperGiven flag are kept.
    if (FLink.GetSpooler().GetDefaultPaper(FPrinterBox->currentData().toString().toStdString(), paper, border)) {
        page.Paper = paper;
        page.PaperGiven = true;
    }
    page.PrinterBorder = border;
    page.MinMargins = {};
    page.SetScaleFactor(100);
    // Comes after the paper and border are in place, since the margins are fitted to the values
    // the page holds at that moment.
    page.FixMargins();
    // Shows the new paper and the scale of 100 in the controls, and rebuilds the report for them.
    LoadSettings();
}

void TPDFPrintDialog::PaperChanged()
{
    if (FLoading)
        return;
    const int index = FPaperBox->currentIndex();
    const auto& papers = TPDFPaper::Standard();
    // The box was filled in the order of the standard papers, so its index is also theirs. The
    // extra entry for another paper lies past the end and changes nothing.
    if (index >= 0 && index < static_cast<int>(papers.size()))
    {
        FLink.PrinterPage().Paper = papers[static_cast<size_t>(index)];
        FLink.PrinterPage().PaperGiven = true;
    }
    ReportChanged();
}

void TPDFPrintDialog::ScalingChanged()
{
    // Kept ahead of the FLoading check, so the scale box is enabled in step with its button during
    // loading too.
    FScaleEdit->setEnabled(FAdjustButton->isChecked());
    if (FLoading)
        return;
    TPDFViewerPrinterPage& page = FLink.PrinterPage();
    if (FAdjustButton->isChecked()) {
        page.ScaleMode = smAdjust;
        page.SetScaleFactor(TPDFViewerPrinterPage::MinScaleFactor);
        page.SetScaleFactor(FScaleEdit->value());
    } else {
        // Fitting is switched on through the link rather than by setting the page's scale mode
        // here.
        FLink.SetShrinkToPageWidth(true);
    }
    ReportChanged();
}

void TPDFPrintDialog::CenteringChanged()
{
    if (FLoading)
        return;
    FLink.PrinterPage().CenterOnPageH = FCenterHBox->isChecked();
    FLink.PrinterPage().CenterOnPageV = FCenterVBox->isChecked();
    ReportChanged();
}

void TPDFPrintDialog::OrientationChanged()
{
    if (FLoading)
        return;
    // Automatic orientation is the remaining case when neither of the other two buttons is
    // checked.
    FLink.PrinterPage().Orientation = FLandscapeButton->isChecked() ? poLandscape
                                      : FPortraitButton->isChecked() ? poPortrait
                                                                     : poAuto;
    ReportChanged();
}

// Turns the chosen range button into the link's page list. PrintNow also calls it to take up the
// viewer's current page again.
void TPDFPrintDialog::RangeOptionChanged()
{
    if (FLoading)
        return;
    if (FAllPagesButton->isChecked()) {
        // An empty list selects the whole document.
        FLink.SetPagesToPrint({});
    } else if (FCurrentPageButton->isChecked()) {
        const TPDFViewer* viewer = FLink.GetComponent();
        // The viewer counts from 0 and the list from 1, so current index 4 becomes page 5. Without
        // a loaded document the list stays as it was.
        if (viewer && viewer->Viewer().IsDocumentLoaded())
            FLink.SetPagesToPrint({viewer->Viewer().GetCurrentPageIndex() + 1});
    } else if (!FRangesEdit->text().trimmed().isEmpty()) {
        // ApplyPageRanges rebuilds the report itself when the list changes, so returning here
        // avoids a second rebuild.
        ApplyPageRanges();
        return;
    }
    ReportChanged();
}

// Selects pages from code as if they had been typed: 4, 3, 2 becomes the text "4-2", which is then
// parsed like any other. FLoading is set while the button is checked, so that RangeOptionChanged
// does not apply the text a first time.
void TPDFPrintDialog::SetPageRanges(const std::vector<int>& pages)
{
    FRangesEdit->setText(QString::fromStdString(PDFPageNumbersToText(pages)));
    FLoading = true;
    FPagesButton->setChecked(true);
    FLoading = false;
    ApplyPageRanges();
}

// Parses the range text into the link's page list. It returns false and keeps the former list when
// the text is not valid; without a viewer the page count is 0, so no page number is accepted.
bool TPDFPrintDialog::ApplyPageRanges()
{
    const TPDFViewer* viewer = FLink.GetComponent();
    const int count = viewer ? viewer->Viewer().GetPageCount() : 0;
    const std::optional<std::vector<int>> pages = PDFParsePageRanges(FRangesEdit->text().toStdString(), count);
    if (!pages)
        return false;
    // Compares page numbers, not texts: changing "1,2,3" to "1-3" gives the same list and saves a
    // rebuild.
    if (*pages != FLink.GetPagesToPrint()) {
        FLink.SetPagesToPrint(*pages);
        ReportChanged();
    }
    return true;
}

// The order is needed: the preview limits its sheet by the new report's count, and the label then
// reads the limited number.
void TPDFPrintDialog::ReportChanged()
{
    FLink.RebuildReport();
    FPreview->ReportChanged();
    UpdateSheetLabel();
}

void TPDFPrintDialog::UpdateSheetLabel()
{
    const int count = FPreview->GetSheetCount();
    // The preview stays on sheet 1 for an empty report, so 0 is put in here to show "0 of 0".
    FSheetLabel->setText(PDFPrintString(sPDFViewerPrintSheetOf).arg(count > 0 ? FPreview->GetSheet() : 0).arg(count));
    FPrevButton->setEnabled(FPreview->GetSheet() > 1);
    FNextButton->setEnabled(FPreview->GetSheet() < count);
}

// A callback, when set, replaces the message box, so no modal window opens.
void TPDFPrintDialog::ShowMessage(const QString& message)
{
    if (FOnMessage)
        FOnMessage(message);
    else
        PDFViewerShowMessageBox(this, QMessageBox::Warning, windowTitle(), message);
}

// Decides whether the file may be written: a new file passes without a question, the open document
// and anything that is not a file are refused with a message, and an existing file depends on the
// user's answer.
bool TPDFPrintDialog::ConfirmOutputFile(const std::string& fileName)
{
    const TPDFViewer* viewer = FLink.GetComponent();
    const std::string document = viewer ? viewer->Viewer().GetDocument().GetFileName() : std::string();
    // The converted name is only for showing; the check below works with the name as entered.
    const QString shown = PDFViewerDisplayText(QString::fromStdString(fileName));
    switch (PDFClassifyPrintOutputFile(fileName, document)) {
    case pofNew:
        return true;
    case pofOpenDocument:
        ShowMessage(PDFPrintString(sPDFViewerPrintReplacesDocument));
        return false;
    case pofNotAFile:
        ShowMessage(PDFPrintString(sPDFViewerPrintNotAFile).arg(shown));
        return false;
    case pofExisting:
        break;
    }
    const QString question = PDFPrintString(sPDFViewerPrintReplaceQuestion).arg(shown);
    if (FOnConfirm)
        return FOnConfirm(question);
    QMessageBox box(QMessageBox::Question, windowTitle(), question, QMessageBox::Yes | QMessageBox::No, this);
    // Shows the file name literally, where rich text would take something like "<b>" in it for
    // markup.
    box.setTextFormat(Qt::PlainText);
    // Pressing Enter without reading the question then keeps the existing file.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Checks the input, stores the device settings in the link and runs the job. It returns true only
// when the job finished. Settings are stored before the file checks, so they stay in the link even
// when the print is then refused.
bool TPDFPrintDialog::PrintNow()
{
    const TPDFViewer* viewer = FLink.GetComponent();
    const int count = viewer ? viewer->Viewer().GetPageCount() : 0;
    // The text is applied again because it may hold an edit that was malformed when the field lost
    // focus. Other range choices ignore what the field contains.
    if (FPagesButton->isChecked() && !ApplyPageRanges()) {
        ShowMessage(PDFPrintString(sPDFViewerPrintInvalidRange).arg(count));
        FRangesEdit->setFocus();
        return false;
    }
    // Reads the current page anew, as the viewer may have moved since the button was chosen.
    if (FCurrentPageButton->isChecked())
        RangeOptionChanged();
    TPDFPrintDeviceSettings& device = FLink.PrintDevice();
    device.PrintToFile = IsPrintToFile();
    device.FileName = FFileEdit->text().trimmed().toStdString();
    // A job to a file leaves no printer name behind. On the next LoadPrinters an empty name means
    // the default printer.
    device.PrinterName = device.PrintToFile ? std::string() : FPrinterBox->currentData().toString().toStdString();
    device.Copies = FCopiesEdit->value();
    device.Collate = FCollateBox->isChecked();
    // The box's entries must stay in the order of the filter's values 0 to 2. An index of -1, for
    // no selection, becomes 0.
    device.PageFilter = static_cast<TPDFPrintPageFilter>(std::clamp(FFilterBox->currentIndex(), 0, 2));
    if (device.PrintToFile && device.FileName.empty()) {
        ShowMessage(PDFPrintString(sPDFViewerPrintNoFileName));
        FFileEdit->setFocus();
        return false;
    }
    if (device.PrintToFile && !ConfirmOutputFile(device.FileName)) {
        FFileEdit->setFocus();
        return false;
    }
    // The sheets are written here, pages printed as images rendered on workers meanwhile; the
    // progress keeps the window alive and can cancel.
    TPDFPrintProgressDialog progress(this);
    try {
        // The report holds only the chosen pages: all of its sheets are printed.
        FLink.Execute({}, [&progress](int done, int total) { return progress.Report(done, total); });
    } catch (const EPDFAbortException&) {
        // Cancelling is the user's own choice, so no message is shown, and the dialog stays open
        // for another try.
        return false;
    } catch (const std::exception& error) {
        // The progress window is modal over this dialog and would stand in the way of the message.
        progress.hide();
        ShowMessage(QString::fromStdString(error.what()));
        return false;
    }
    // Set only after Execute has returned normally, so a cancelled or failed job does not set it.
    FLink.FPrinted = true;
    return true;
}

// Closes the dialog only after a finished print. Otherwise it stays open with the entries intact,
// so that they can be corrected.
void TPDFPrintDialog::accept()
{
    if (PrintNow())
        QDialog::accept();
}

// Centres the dialog the first time it is shown; later shows keep the place the user moved it to.
void TPDFPrintDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FCentred)
        return;
    FCentred = true;
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    // Without an owner the dialog is centred on the screen, or on its own size when no screen is
    // known.
    const QRect area = owner ? owner->frameGeometry()
                             : (screen() ? screen()->availableGeometry() : QRect(0, 0, width(), height()));
    // An owner of 1000 by 800 at the origin has its centre at 499, 399. A dialog of 800 by 600 has
    // its own at 399, 299, which puts its corner at 100, 100.
    QPoint position = area.center() - rect().center();
    // An owner smaller than the dialog would push it off the screen's edge.
    if (screen()) {
        const QRect available = screen()->availableGeometry();
        // On a screen running from 0 to 1919, a dialog 900 wide may start at 1019 at most. For one
        // wider than the screen the max makes both bounds the left edge, so its beginning stays
        // visible.
        position.setX(std::clamp(position.x(), available.left(), std::max(available.left(), available.right() - width())));
        position.setY(std::clamp(position.y(), available.top(), std::max(available.top(), available.bottom() - height())));
    }
    move(position);
}

} // namespace quillan
