/*
 * Checks that page bitmaps are recycled through one shared pool. Rendering takes a bitmap from the
 * pool, and the image hands it back when it is destroyed, so the next page of the same size is
 * drawn into the same memory and must be cleared to white first. The end of the test feeds bitmaps
 * to the pool directly to check its byte limit.
 */
#include "viewer/PDFViewerBitmapPool.h"

#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPages.h"
#include "platform/PDFCanvas.h"
#include "support/PDFTestFile.h"
#include "viewer/PDFViewerPageRenderer.h"
#include "viewer/PDFViewerTesting.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quillan {
namespace {

TEST(TPDFViewerBitmapPool, APageRendersIntoTheBitmapTheLastOneLeftOnWhite)
{
    // A page with nothing on it, and one with a blue square.
    test::TPDFTestFile file;
    file.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    file.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
    file.AddObject(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 5 0 R >>");
    file.AddStream(5, "<< >>", "0 0 1 rg 10 10 20 20 re f\n");
    file.AddXrefTable("/Root 1 0 R /Size 6");
    test::TTemporaryPDF pdf({}, file.Data());
    TPDFDocument document;
    document.LoadFromFile(pdf.Path());
    TPDFViewerBitmapPool& pool = TPDFViewerBitmapPool::Instance();
    pool.Clear();

    // Kept for comparing addresses after the image is gone; it is never read through.
    const uchar* pixels = nullptr;
    {
        QImage square = PDFViewerRenderPage(*document.GetPages()->GetPage(1), 100, 100, 1, ra0, {});
        ASSERT_FALSE(square.isNull());
        // The square spans 10 to 30 from the bottom of the page, while image rows count from the
        // top: row 85 is about 15 up, inside it.
        EXPECT_EQ(square.pixelColor(15, 85), QColor(Qt::blue));
        pixels = square.constBits();
        // The kept size counts idle bitmaps, not one an image still holds.
        EXPECT_EQ(pool.GetKeptSize(), 0);
    }
    EXPECT_EQ(pool.GetKeptSize(), 100 * 100 * 4) << "kept when the image goes";

    // The empty page is drawn second on purpose, so blue left over from the square would show.
    const QImage empty = PDFViewerRenderPage(*document.GetPages()->GetPage(0), 100, 100, 1, ra0, {});
    EXPECT_EQ(empty.constBits(), pixels) << "the same pixels, not fresh ones";
    EXPECT_EQ(pool.GetKeptSize(), 0);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(empty.pixel(x, y), 0xFFFFFFFFu) << x << "," << y;

    // Another size is a new bitmap; beyond the limit nothing is kept.
    pool.SetSizeLimit(100 * 100 * 4);
    // The limit is 40,000 bytes. This bitmap needs 160,000 and is dropped; the next two need
    // 10,000 and 8,000 and both stay.
    pool.Release(std::make_shared<TCanvasBitmap>(200, 200));
    EXPECT_EQ(pool.GetKeptSize(), 0);
    pool.Release(std::make_shared<TCanvasBitmap>(50, 50));
    pool.Release(std::make_shared<TCanvasBitmap>(50, 40));
    EXPECT_EQ(pool.GetKeptSize(), 50 * 90 * 4);
    EXPECT_EQ(pool.Acquire(50, 40)->GetHeight(), 40);
    EXPECT_EQ(pool.GetKeptSize(), 50 * 50 * 4);
    // The pool is shared by the whole process, so the limit is put back for later tests.
    pool.SetSizeLimit(TPDFViewerBitmapPool::DefaultSizeLimit);
    pool.Clear();
}

} // namespace
} // namespace quillan
