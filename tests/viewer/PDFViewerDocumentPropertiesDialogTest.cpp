/*
 * Checks the values of the document properties dialog, from the single formatters up to the filled
 * form. Sizes, page dimensions and dates are formatted for a given locale, and dates also for a
 * time zone. Small documents with or without an information dictionary then go through the
 * gathering function and the dialog, which must show what is there and leave the rest empty.
 */
#include "viewer/PDFViewerDocumentPropertiesDialog.h"

#include "PDFViewerTesting.h"
#include "pdf/document/PDFDocument.h"
#include "support/PDFTestFile.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace quillan {
namespace {

// A fixed locale keeps the expected strings independent of the machine's settings.
const QLocale English(QLocale::English, QLocale::UnitedStates);

TEST(DocumentProperties, FileSizesInTheLargestUnitAndInBytes)
{
    // Exactly 1024 bytes still shows in bytes; the larger unit starts above that. 5,252,880 /
    // 1,048,576 is 5.0095, rounded to 5.01. The 3LL keeps the gigabyte product from overflowing a
    // 32-bit int. The locale sets both the decimal and the grouping marks.
    const struct {
        std::int64_t Bytes;
        QLocale Locale;
        const char* Expected;
    } cases[] = {
        {2048, English, "2 KB (2,048 Bytes)"},
        {1024, English, "1024 Bytes (1,024 Bytes)"},
        {1536, English, "1.5 KB (1,536 Bytes)"},
        {5 * 1048576 + 10000, English, "5.01 MB (5,252,880 Bytes)"},
        {3LL * 1073741824, English, "3 GB (3,221,225,472 Bytes)"},
        {1536, QLocale(QLocale::German, QLocale::Germany), "1,5 KB (1.536 Bytes)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PDFFormatFileSize(c.Bytes, c.Locale).toStdString(), c.Expected);
}

TEST(DocumentProperties, PageSizesInInchesAndDatesInTheLocale)
{
    // Sizes come in points, 72 to the inch: 612 / 72 = 8.5 and 792 / 72 = 11. The A4 page below
    // gives 8.27 and 11.69, rounded to one decimal.
    EXPECT_EQ(PDFFormatPageSize(612, 792, English).toStdString(), "8.5 x 11 in");
    EXPECT_EQ(PDFFormatPageSize(595.28, 841.89, English).toStdString(), "8.3 x 11.7 in");
    EXPECT_TRUE(PDFFormatDate(PDFInvalidDate, English).isEmpty());
    // 4 March 2020 is day 43894 from 30 December 1899.
    EXPECT_EQ(PDFFormatDate(43894, English).toStdString(), "3/4/20") << "midnight shows no time";
    // The fraction is the part of the day: 0.4375 * 24 = 10.5 hours, or 10:30. Just the start is
    // compared, which leaves open how the locale writes what follows.
    const QString withTime = PDFFormatDate(43894 + 0.4375, English);
    EXPECT_TRUE(withTime.startsWith(QStringLiteral("3/4/20 10:30"))) << withTime.toStdString();
}

// The offset is in minutes east of UTC and is subtracted before converting to the reader's zone.
// For the midnight case, 00:30 on the 31st less 120 minutes is 22:30 on the 30th.
TEST(DocumentProperties, DatesWithAnOffsetShowInTheReadersZone)
{
    const QLocale English(QLocale::English, QLocale::UnitedStates);
    // 31 December 2016 18:43:23 one hour east of UTC is 17:43 UTC, and 12:43 in New York.
    const double written = 42735 + (18 * 3600 + 43 * 60 + 23) / 86400.0;
    EXPECT_TRUE(PDFFormatDate(written, English, 60, QTimeZone::utc()).startsWith(QStringLiteral("12/31/16 5:43")));
    const QTimeZone newYork("America/New_York");
    // A system without time zone data gives an invalid zone, and the New York check is then
    // skipped.
    if (newYork.isValid()) {
        EXPECT_TRUE(PDFFormatDate(written, English, 60, newYork).startsWith(QStringLiteral("12/31/16 12:43")));
    }
    // Across midnight the day changes with the time.
    EXPECT_TRUE(PDFFormatDate(42735 + 0.5 / 24, English, 120, QTimeZone::utc()).startsWith(QStringLiteral("12/30/16 10:30")));
    // Without an offset the time is shown as written, whatever the zone.
    EXPECT_TRUE(PDFFormatDate(written, English, std::nullopt, QTimeZone::utc()).startsWith(QStringLiteral("12/31/16 6:43")));
}

// Builds a one-page file with the given information dictionary as object 4. An empty string leaves
// out both the object and the trailer's /Info entry, and /Size follows as the highest object
// number plus one: 4 without it, 5 with it.
std::string DocumentWithInfo(const std::string& info)
{
    test::TPDFTestFile file("%PDF-1.6\n");
    file.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    // With a user unit of 2 each unit is 2/72 inch, so the page is 612 * 2 / 72 = 17 by 22 inches.
    file.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /UserUnit 2 >>");
    std::string trailer = "/Root 1 0 R /Size 4";
    if (!info.empty()) {
        file.AddObject(4, info);
        trailer = "/Root 1 0 R /Info 4 0 R /Size 5";
    }
    file.AddXrefTable(trailer);
    return file.Data();
}

TEST(DocumentProperties, DialogShowsTheDocumentInformation)
{
    test::TTemporaryPDF pdf({}, DocumentWithInfo("<< /Title (Annual report) /Author (Ann Smith) /Producer (Press) "
                                                 "/CreationDate (D:20200304103000) >>"));
    TPDFDocument document;
    document.LoadFromFile(pdf.Path());
    TPDFViewerDocumentPropertiesDialogForm dialog;
    dialog.LoadDocumentInformation(document, 0);
    const TPDFDocumentProperties& properties = dialog.GetProperties();
    EXPECT_EQ(properties.File.toStdString(), "document.pdf");
    EXPECT_TRUE(properties.Location.endsWith(u'/'));
    EXPECT_EQ(properties.Title.toStdString(), "Annual report");
    EXPECT_EQ(properties.Version.toStdString(), "1.6");
    EXPECT_EQ(properties.PageCount.toStdString(), "1");
    EXPECT_TRUE(properties.PageSize.startsWith(QStringLiteral("17"))) << "the user unit scales the page";
    EXPECT_FALSE(properties.Created.isEmpty());
    // Searches all labels of the form, so the check does not depend on the layout or on label
    // names.
    bool shown = false;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        shown = shown || label->text() == QStringLiteral("Ann Smith");
    EXPECT_TRUE(shown) << "the author's label";
}

TEST(DocumentProperties, DocumentWithoutInformationShowsEmptyValues)
{
    test::TTemporaryPDF pdf({}, DocumentWithInfo(""));
    TPDFDocument document;
    document.LoadFromFile(pdf.Path());
    // Asks for the properties without a dialog and with a fixed locale, so the page size can be
    // compared in full.
    const TPDFDocumentProperties properties = PDFGetDocumentProperties(document, 0, English);
    EXPECT_TRUE(properties.Title.isEmpty() && properties.Author.isEmpty() && properties.Subject.isEmpty() &&
                properties.Keywords.isEmpty() && properties.Created.isEmpty() && properties.Modified.isEmpty());
    EXPECT_EQ(properties.PageSize.toStdString(), "17 x 22 in");
}

} // namespace
} // namespace quillan
