#pragma once

#include <QDialog>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <optional>

class QGridLayout;
class QLabel;

namespace quillan {

class TPDFDocument;
class TPDFViewer;

// The texts the properties dialog shows, made without any window so that they can be
// checked on their own.
struct TPDFDocumentProperties {
    QString File;
    QString Title;
    QString Author;
    QString Subject;
    QString Keywords;
    QString Created;
    QString Modified;
    QString Application;
    QString Producer;
    QString Version;
    // The file's folder, ending in a separator.
    QString Location;
    QString FileSize;
    QString PageCount;
    QString PageSize;
};

// "2 KB (2,048 Bytes)": the size in the largest unit it exceeds, then in bytes.
QString PDFFormatFileSize(std::int64_t bytes, const QLocale& locale);
// A date (days from 30 December 1899) in the locale's short date format, followed by the
// time when the time of day is not midnight; empty for the invalid date. A date written with
// a time-zone offset (minutes east of UTC) is shown in the zone shownIn (the system's unless
// another is given); one without is shown as it was written.
QString PDFFormatDate(double date, const QLocale& locale, std::optional<int> offsetMinutes = std::nullopt,
                      const QTimeZone& shownIn = QTimeZone::systemTimeZone());
// A page size in points as "8.5 x 11 in".
QString PDFFormatPageSize(double widthPoints, double heightPoints, const QLocale& locale);
// The properties of the document, with the size of the page at pageIndex.
TPDFDocumentProperties PDFGetDocumentProperties(const TPDFDocument& document, int pageIndex, const QLocale& locale);

// The read-only dialog of the document's properties: three groups of captions and values.
class TPDFViewerDocumentPropertiesDialogForm : public QDialog {
public:
    explicit TPDFViewerDocumentPropertiesDialogForm(QWidget* parent = nullptr);

    void LoadDocumentInformation(const TPDFDocument& document, int pageIndex);
    const TPDFDocumentProperties& GetProperties() const { return FProperties; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* AddRow(QGridLayout* grid, int row, int captionKey);
    void ShowLocation();

    TPDFDocumentProperties FProperties;
    QLabel* lbFile;
    QLabel* lbTitle;
    QLabel* lbAuthor;
    QLabel* lbSubject;
    QLabel* lbKeywords;
    QLabel* lbCreated;
    QLabel* lbModified;
    QLabel* lbApplication;
    QLabel* lbProducer;
    QLabel* lbVersion;
    QLabel* lbLocation;
    QLabel* lbFileSize;
    QLabel* lbPageCount;
    QLabel* lbPageSize;
};

// Shows the dialog for the viewer's document, modally over the viewer's window; nothing
// without a document.
void ShowDocumentPropertiesDialog(TPDFViewer& viewer);

} // namespace quillan
