#include "support/PDFTestFile.h"
#include "viewer/PDFViewer.h"
#include "viewer/PDFViewerNightReading.h"
#include "viewer/PDFViewerTesting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace quillan {
namespace {

// A Letter page, white, with a green image of 2 x 2 samples filling the square from
// (100, 100) to (300, 300) in points.
std::string ImageDocument()
{
    test::TPDFTestFile file;
    file.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    file.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                      "/Resources << /XObject << /Im1 5 0 R >> >> >>");
    file.AddStream(4, "<< >>", "q 200 0 0 200 100 100 cm /Im1 Do Q\n");
    file.AddStream(5, "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
                   std::string("\x00\xc0\x00\x00\xc0\x00\x00\xc0\x00\x00\xc0\x00", 12));
    file.AddXrefTable("/Root 1 0 R /Size 6");
    return file.Data();
}

// The viewport's picture once the given point shows something other than the background.
QImage ShotWhenPainted(TPDFViewer& widget, QPoint point, QRgb unwanted)
{
    QElapsedTimer clock;
    clock.start();
    QImage shot;
    while (clock.elapsed() < 10000) {
        QApplication::processEvents();
        shot = widget.viewport()->grab().toImage();
        if (shot.pixel(point) != unwanted && !widget.Viewer().IsZooming())
            break;
        QThread::msleep(5);
    }
    // Once more, for the page's recognised content to be at hand.
    widget.viewport()->repaint();
    return widget.viewport()->grab().toImage();
}

TEST(TPDFViewerNightReading, PagesAreShownWithTheirLightnessTurnedOverImagesOptionally)
{
    test::TTemporaryPDF file({}, ImageDocument());
    TPDFViewer widget;
    widget.resize(900, 1200);
    widget.show();
    widget.LoadFromFile(file.Path());
    const TViewerRect bounds = widget.Viewer().GetPage(0).FBounds;
    // 96 dpi: the image spans 133 to 400 pixels from the page's left and bottom.
    const QPoint paper(bounds.Left + 40, bounds.Top + 40);
    const QPoint picture(bounds.Left + 266, bounds.Bottom - 266);
    const QImage day = ShotWhenPainted(widget, picture, QColor(Qt::white).rgb());
    ASSERT_EQ(day.pixel(paper), QColor(Qt::white).rgb());
    const QRgb green = day.pixel(picture);
    ASSERT_EQ(qGreen(green), 0xc0);

    widget.SetNightReading(true);
    QImage night = ShotWhenPainted(widget, paper, QColor(Qt::white).rgb());
    EXPECT_EQ(night.pixel(paper), PDFNightReadingColor(0xFFFFFFFF));
    EXPECT_EQ(night.pixel(picture), PDFNightReadingColor(green));

    widget.SetNightKeepsImages(true);
    night = ShotWhenPainted(widget, paper, QColor(Qt::white).rgb());
    EXPECT_EQ(night.pixel(paper), PDFNightReadingColor(0xFFFFFFFF));
    EXPECT_EQ(night.pixel(picture), green) << "the image keeps its colours";

    widget.SetPresentation(true);
    const QImage presentation = ShotWhenPainted(widget, paper, QColor(Qt::white).rgb());
    EXPECT_EQ(presentation.pixel(bounds.Left - 3, bounds.Top + 40), QColor(Qt::black).rgb());
}

} // namespace
} // namespace quillan
