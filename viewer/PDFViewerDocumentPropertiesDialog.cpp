/*
 * Turns a document's information into display texts and shows them in a read-only dialog.
 * PDFGetDocumentProperties makes the texts with the formatting functions and needs no window. The
 * form's constructor lays out the empty rows, and LoadDocumentInformation then fills them and fits
 * the height. The folder's text depends on the width of its label, so the event filter has
 * ShowLocation cut it again after a resize.
 */
#include "PDFViewerDocumentPropertiesDialog.h"

#include "PDFViewer.h"
#include "PDFViewerDisplayText.h"
#include "PDFViewerStrings.h"
#include "pdf/base/PDFUtils.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFDocumentInformation.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quillan {

namespace {

// "##0.##"-style numbers: at most the given decimals, trailing zeros dropped, no grouping.
QString FormatDecimal(double value, int decimals, const QLocale& locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = plain.toString(value, 'f', decimals);
    const QString point = locale.decimalPoint();
    // With two decimals 2.50 becomes "2.5", and 2.00 first "2." and then "2". Zeros are cut only
    // behind a decimal point, as otherwise 100 without decimals would shrink to 1.
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

QString FromUtf8(const std::string& text)
{
    // The length is passed along, so a zero byte inside the text does not end it.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The document's own words, shown as they are but never as markup or hidden characters.
QString DocumentText(const std::string& text)
{
    // Higher than the default of PDFViewerDisplayText, which cuts a longer text in its middle.
    constexpr int MaxPropertyLength = 1000;
    return PDFViewerDisplayText(FromUtf8(text), MaxPropertyLength);
}

QString VersionText(TPDFVersion version)
{
    // The enumerator's number becomes the part after the point: 7 gives "1.7".
    return QStringLiteral("1.%1").arg(static_cast<int>(version));
}

} // namespace

QString PDFFormatFileSize(std::int64_t bytes, const QLocale& locale)
{
    constexpr double KB = 1024, MB = KB * 1024, GB = MB * 1024;
    const double size = static_cast<double>(bytes);
    QString automatic;
    // The comparisons are strict, so a size of exactly one unit stays in the smaller one:
    // 1,048,576 bytes read "1024 KB" and 1024 bytes "1024 Bytes", while 1536 bytes read "1.5 KB".
    if (size > GB)
        automatic = FormatDecimal(size / GB, 2, locale) + u' ' + PDFViewerString(sPDFViewerUnitGB);
    else if (size > MB)
        automatic = FormatDecimal(size / MB, 2, locale) + u' ' + PDFViewerString(sPDFViewerUnitMB);
    else if (size <= KB)
        automatic = FormatDecimal(size, 2, locale) + u' ' + PDFViewerString(sPDFViewerUnitBytes);
    else
        automatic = FormatDecimal(size / KB, 2, locale) + u' ' + PDFViewerString(sPDFViewerUnitKB);
    QLocale grouped = locale;
    // Turns grouping on for the byte count even when the caller's locale omits it.
    grouped.setNumberOptions(QLocale::DefaultNumberOptions);
    return automatic + QStringLiteral(" (") + grouped.toString(static_cast<qlonglong>(bytes)) + u' ' +
           PDFViewerString(sPDFViewerUnitBytes) + u')';
}

QString PDFFormatDate(double date, const QLocale& locale, std::optional<int> offsetMinutes, const QTimeZone& shownIn)
{
    // The bound of 1e8 days, some 270,000 years either way, keeps the conversion to a whole number
    // of days and the calendar arithmetic within range.
    if (date == PDFInvalidDate || !std::isfinite(date) || std::fabs(date) > 1e8)
        return {};
    // Days and their fraction from 30 December 1899, the date-time convention of the engine.
    double whole = std::floor(date);
    // 1.75 gives 31 December 1899 and a fraction of 0.75, which is 64,800,000 milliseconds or
    // 18:00. Rounding down keeps the fraction from being negative for days before the base date.
    QDate day = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    int milliseconds = static_cast<int>(std::lround((date - whole) * 86400000.0)) % 86400000;
    if (offsetMinutes && day.isValid()) {
        // The moment the writer's clock showed, in the reader's zone.
        const QDateTime written(day, QTime::fromMSecsSinceStartOfDay(milliseconds),
                                QTimeZone(*offsetMinutes * 60));
        // The day can change with the zone, so both parts are replaced: 23:30 written at UTC is
        // 01:30 of the next day at UTC+2. If the conversion gives no valid time, the date stays as
        // written.
        const QDateTime shown = written.toTimeZone(shownIn);
        if (shown.isValid()) {
            day = shown.date();
            milliseconds = shown.time().msecsSinceStartOfDay();
        }
    }
    QString text = locale.toString(day, QLocale::ShortFormat);
    // Tested after the zone change: 22:00 at UTC is midnight at UTC+2, so the next day is shown
    // without a time.
    if (milliseconds != 0)
        text += u' ' + locale.toString(QTime::fromMSecsSinceStartOfDay(milliseconds), QLocale::ShortFormat);
    return text;
}

QString PDFFormatPageSize(double widthPoints, double heightPoints, const QLocale& locale)
{
    // There are 72 points to the inch: 612 by 792 points give "8.5 x 11", and 595 points are
    // rounded to 8.3. The three texts are filled in by one call, so none is searched for place
    // markers itself.
    return QStringLiteral("%1 x %2 %3")
        .arg(FormatDecimal(widthPoints / 72, 1, locale), FormatDecimal(heightPoints / 72, 1, locale),
             PDFViewerString(sPDFViewerUnitInches));
}

TPDFDocumentProperties PDFGetDocumentProperties(const TPDFDocument& document, int pageIndex, const QLocale& locale)
{
    const TPDFDocumentInformation& information = document.GetInformation();
    TPDFDocumentProperties properties;
    const QFileInfo file(FromUtf8(document.GetFileName()));
    properties.File = PDFViewerDisplayText(file.fileName(), 1000);
    // Kept as the real path, because a click opens it; ShowLocation makes the version fit for
    // display.
    properties.Location = QDir::toNativeSeparators(file.absolutePath());
    // A root folder already ends in a separator and must not get a second one.
    if (!properties.Location.endsWith(QDir::separator()))
        properties.Location += QDir::separator();
    properties.Title = DocumentText(information.FTitle);
    properties.Author = DocumentText(information.FAuthor);
    properties.Subject = DocumentText(information.FSubject);
    properties.Keywords = DocumentText(information.FKeywords);
    properties.Created = PDFFormatDate(information.FCreationDate, locale, information.FCreationDateOffset);
    properties.Modified = PDFFormatDate(information.FModificationDate, locale, information.FModificationDateOffset);
    properties.Application = DocumentText(information.FApplication);
    properties.Producer = DocumentText(information.FProducer);
    properties.Version = VersionText(information.FVersion);
    properties.FileSize = PDFFormatFileSize(document.GetFileSize(), locale);
    const int count = document.GetPageCount();
    properties.PageCount = QString::number(count);
    // An index outside the document, as with no pages at all, leaves PageSize empty.
    if (pageIndex >= 0 && pageIndex < count) {
        const TPDFPage* page = document.GetPages()->GetPage(pageIndex);
        const TSizeF size = page->GetSize();
        // The user unit scales the page's own units to points: a width of 612 with a unit of 2 is
        // 1224 points, or 17 inches.
        const double unit = page->GetUserUnit();
        properties.PageSize = PDFFormatPageSize(size.Width * unit, size.Height * unit, locale);
    }
    return properties;
}

TPDFViewerDocumentPropertiesDialogForm::TPDFViewerDocumentPropertiesDialogForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(PDFViewerString(sPDFViewerPropertiesCaption));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    auto* layout = new QVBoxLayout(this);
    // Adds a captioned box to the dialog and returns its grid for AddRow. The boxes and labels
    // have Qt parents, which delete them.
    auto addGroup = [&](TPDFViewerStringKey caption) {
        auto* group = new QGroupBox(PDFViewerString(caption), this);
        auto* grid = new QGridLayout(group);
        // The value column takes the spare width, so the captions stay narrow.
        grid->setColumnStretch(1, 1);
        grid->setHorizontalSpacing(12);
        layout->addWidget(group);
        return grid;
    };
    QGridLayout* description = addGroup(sPDFViewerPropertiesDescription);
    lbFile = AddRow(description, 0, sPDFViewerPropertiesFile);
    lbTitle = AddRow(description, 1, sPDFViewerPropertiesTitle);
    lbAuthor = AddRow(description, 2, sPDFViewerPropertiesAuthor);
    lbSubject = AddRow(description, 3, sPDFViewerPropertiesSubject);
    lbKeywords = AddRow(description, 4, sPDFViewerPropertiesKeywords);
    QGridLayout* revision = addGroup(sPDFViewerPropertiesRevision);
    lbCreated = AddRow(revision, 0, sPDFViewerPropertiesCreated);
    lbModified = AddRow(revision, 1, sPDFViewerPropertiesModified);
    lbApplication = AddRow(revision, 2, sPDFViewerPropertiesApplication);
    QGridLayout* advanced = addGroup(sPDFViewerPropertiesAdvanced);
    lbProducer = AddRow(advanced, 0, sPDFViewerPropertiesProducer);
    lbVersion = AddRow(advanced, 1, sPDFViewerPropertiesVersion);
    lbLocation = AddRow(advanced, 2, sPDFViewerPropertiesLocation);
    lbFileSize = AddRow(advanced, 3, sPDFViewerPropertiesFileSize);
    lbPageCount = AddRow(advanced, 4, sPDFViewerPropertiesPageCount);
    lbPageSize = AddRow(advanced, 5, sPDFViewerPropertiesPageSize);
    // The folder is shortened to one line and opens in the file manager on a click.
    lbLocation->setWordWrap(false);
    // Ignoring the text's own width keeps a long path from widening the dialog, and lets
    // ShowLocation change the text without changing the width it was measured for.
    lbLocation->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lbLocation->setCursor(Qt::PointingHandCursor);
    // The label's resizes and clicks reach this dialog's eventFilter only through this.
    lbLocation->installEventFilter(this);
    // The values of the three groups start on one line.
    int captionWidth = 0;
    // Each group has a grid of its own, which would size its caption column by itself; the widest
    // caption of all three sets the minimum for each.
    for (const QGridLayout* grid : {description, revision, advanced})
        for (int row = 0; row < grid->rowCount(); ++row)
            if (const QLayoutItem* item = grid->itemAtPosition(row, 0))
                captionWidth = std::max(captionWidth, item->widget()->sizeHint().width());
    for (QGridLayout* grid : {description, revision, advanced})
        grid->setColumnMinimumWidth(0, captionWidth);
    layout->addStretch(1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(PDFViewerString(sPDFViewerButtonOK), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    setMinimumWidth(426);
}

QLabel* TPDFViewerDocumentPropertiesDialogForm::AddRow(QGridLayout* grid, int row, int captionKey)
{
    auto* caption = new QLabel(PDFViewerString(static_cast<TPDFViewerStringKey>(captionKey)), this);
    // Top alignment keeps the caption beside the first line of a value that wraps.
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* value = new QLabel(this);
    // A label guesses the format by default; with plain text, a title containing tags shows them
    // as typed.
    value->setTextFormat(Qt::PlainText);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(caption, row, 0);
    grid->addWidget(value, row, 1);
    return value;
}

void TPDFViewerDocumentPropertiesDialogForm::LoadDocumentInformation(const TPDFDocument& document, int pageIndex)
{
    FProperties = PDFGetDocumentProperties(document, pageIndex, QLocale());
    lbFile->setText(FProperties.File);
    lbTitle->setText(FProperties.Title);
    lbAuthor->setText(FProperties.Author);
    lbSubject->setText(FProperties.Subject);
    lbKeywords->setText(FProperties.Keywords);
    lbCreated->setText(FProperties.Created);
    lbModified->setText(FProperties.Modified);
    lbApplication->setText(FProperties.Application);
    lbProducer->setText(FProperties.Producer);
    lbVersion->setText(FProperties.Version);
    lbFileSize->setText(FProperties.FileSize);
    lbPageCount->setText(FProperties.PageCount);
    lbPageSize->setText(FProperties.PageSize);
    // Reads FProperties, so it comes after the assignment above. The label may not have its final
    // width yet; when the layout resizes it, eventFilter cuts the text anew.
    ShowLocation();
    // As tall as the wrapped values need at the designed width.
    const int width = std::max(sizeHint().width(), 426);
    // Wrapped labels make the height depend on the width, which the plain size hint does not
    // settle for this width.
    resize(width, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height());
}

void TPDFViewerDocumentPropertiesDialogForm::ShowLocation()
{
    // A floor of 40 pixels leaves room for some text while the label is still narrow or not laid
    // out.
    const int width = std::max(lbLocation->width(), 40);
    // Hidden characters are replaced before the text is measured, since their visible forms take
    // up width too.
    const QString location = PDFViewerDisplayText(FProperties.Location, 1000);
    lbLocation->setText(lbLocation->fontMetrics().elidedText(location, Qt::ElideMiddle, width));
    // The tip is made from the whole path, not the shortened label, and has its own limit on
    // length.
    lbLocation->setToolTip(PDFViewerToolTipText(FProperties.Location));
}

bool TPDFViewerDocumentPropertiesDialogForm::eventFilter(QObject* watched, QEvent* event)
{
    // Not consumed: the event goes on to the base class and then to the label.
    if (watched == lbLocation && event->type() == QEvent::Resize)
        ShowLocation();
    if (watched == lbLocation && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !FProperties.Location.isEmpty()) {
        // Opening the document's own folder in the file manager is what the label is for.
        QDesktopServices::openUrl(QUrl::fromLocalFile(FProperties.Location));
        // Consumes the release, so the label does not handle it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ShowDocumentPropertiesDialog(TPDFViewer& viewer)
{
    if (!viewer.Viewer().IsDocumentLoaded())
        return;
    // Given the top-level window as parent, so the dialog is modal over all of it. The texts are
    // taken once, before exec blocks until the dialog is closed.
    TPDFViewerDocumentPropertiesDialogForm dialog(viewer.window());
    dialog.LoadDocumentInformation(viewer.Viewer().GetDocument(), viewer.Viewer().GetCurrentPageIndex());
    dialog.exec();
}

} // namespace quillan
