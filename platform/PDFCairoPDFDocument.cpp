/*
 * Writes a multi-page PDF through cairo into a temporary file that takes the target's name on
 * success. BeginPage hands out a canvas on the one surface that all pages share, and cairo passes
 * the finished bytes back to the stream callback. Finish must be called to keep the result: it
 * ends the last page, looks for failed writes and renames the file. Destroying an unfinished
 * document discards the temporary file instead.
 */
#include "platform/PDFCairoPDFDocument.h"

#include "platform/PDFCairoCanvas.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace quillan {

// A struct rather than a free function, so that the header can befriend it without cairo's types;
// it needs the private stream.
struct TCairoPDFDocumentWriter {
    static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length)
    {
        auto* document = static_cast<TCairoPDFDocument*>(closure);
        document->FStream.write(reinterpret_cast<const char*>(data), std::streamsize(length));
        // The returned error puts the surface in error, which Check or Finish then reports.
        if (!document->FStream) {
            document->FWriteFailed = true;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        return CAIRO_STATUS_SUCCESS;
    }
};

namespace {

void Check(cairo_surface_t* surface)
{
    const cairo_status_t status = cairo_surface_status(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw ECanvasException(cairo_status_to_string(status));
}

} // namespace

TCairoPDFDocument::TCairoPDFDocument(const std::string& fileName, const std::string& title) : FFileName(fileName)
{
    // A private name in the target's folder, so that the final rename stays on one file system.
    std::string pattern = fileName + ".XXXXXX";
    // mkstemp replaces the X's in place, so the pattern holds the real name from here on.
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0)
        throw ECanvasException("The file " + fileName + " cannot be written.");
    // The finished file gets the permissions of the file it replaces, or those a newly created
    // file has, never the private ones of a temporary file.
    struct stat replaced {};
    if (::stat(fileName.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
        fchmod(descriptor, replaced.st_mode & 07777);
    } else {
        // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // 0666 & ~022 = 0644.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(descriptor, 0666 & ~mask);
    }
    close(descriptor);
    FTemporaryName = pattern;
    FStream.open(FTemporaryName, std::ios::binary | std::ios::trunc);
    if (!FStream) {
        // The destructor does not run for a constructor that throws, so each failure from here on
        // removes the temporary file itself.
        std::remove(FTemporaryName.c_str());
        throw ECanvasException("The file " + fileName + " cannot be written.");
    }
    // The size is set again for every page.
    FSurface = cairo_pdf_surface_create_for_stream(&TCairoPDFDocumentWriter::Write, this, 612, 792);
    if (cairo_surface_status(FSurface) != CAIRO_STATUS_SUCCESS) {
        Close(false);
        throw ECanvasException("The PDF document cannot be created.");
    }
    cairo_pdf_surface_set_metadata(FSurface, CAIRO_PDF_METADATA_CREATOR, "Quillan");
    if (!title.empty())
        cairo_pdf_surface_set_metadata(FSurface, CAIRO_PDF_METADATA_TITLE, title.c_str());
}

TCairoPDFDocument::~TCairoPDFDocument()
{
    if (!FFinished)
        Close(false);
}

// The order matters: finishing the surface may still send bytes to the stream, so the stream
// closes after it, and the rename comes once the file is closed. Without keep, the target is left
// untouched.
void TCairoPDFDocument::Close(bool keep)
{
    FCanvas.reset();
    if (FSurface) {
        cairo_surface_finish(FSurface);
        cairo_surface_destroy(FSurface);
        FSurface = nullptr;
    }
    if (FStream.is_open())
        FStream.close();
    if (keep && std::rename(FTemporaryName.c_str(), FFileName.c_str()) != 0) {
        std::remove(FTemporaryName.c_str());
        throw ECanvasException("The file " + FFileName + " cannot be written.");
    }
    if (!keep)
        std::remove(FTemporaryName.c_str());
}

TCanvas& TCairoPDFDocument::BeginPage(double widthPoints, double heightPoints, double dpi)
{
    if (FFinished || !FSurface)
        throw ECanvasException("The PDF document is already finished.");
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(widthPoints >= 1 && widthPoints <= MaxPageSide && heightPoints >= 1 && heightPoints <= MaxPageSide))
        throw ECanvasException("The page size is out of range.");
    if (!(dpi >= MinDPI && dpi <= MaxDPI))
        throw ECanvasException("The resolution is out of range.");
    // The previous page must be shown before the size changes, since cairo applies the size to the
    // current page.
    EndPage();
    cairo_pdf_surface_set_size(FSurface, widthPoints, heightPoints);
    Check(FSurface);
    // The canvas works in device pixels of 1/dpi inch; cairo scales them to points.
    cairo_surface_set_device_scale(FSurface, 72.0 / dpi, 72.0 / dpi);
    // What cairo must rasterise (operators PDF cannot express) it does at the same resolution.
    cairo_surface_set_fallback_resolution(FSurface, dpi, dpi);
    // Rounded up so that the canvas covers the whole page: 595.28 points at 300 dpi are 2480.33
    // pixels, hence 2481.
    const int width = std::max(1, int(std::ceil(widthPoints * dpi / 72.0)));
    const int height = std::max(1, int(std::ceil(heightPoints * dpi / 72.0)));
    FCanvas = std::make_unique<TCairoCanvas>(FSurface, width, height);
    ++FPageCount;
    return *FCanvas;
}

// Does nothing without an open page, so BeginPage and Finish can both call it unconditionally.
void TCairoPDFDocument::EndPage()
{
    if (!FCanvas)
        return;
    FCanvas.reset();
    cairo_surface_show_page(FSurface);
    Check(FSurface);
}

void TCairoPDFDocument::Finish()
{
    if (FFinished)
        return;
    if (!FSurface)
        throw ECanvasException("The PDF document is already finished.");
    if (FPageCount == 0)
        BeginPage(612, 792, 72);
    EndPage();
    // Finishing sends the rest of the document through the callback, so the status is read only
    // afterwards. The stream buffers, so a write error may first show at the flush.
    cairo_surface_finish(FSurface);
    const cairo_status_t status = cairo_surface_status(FSurface);
    FStream.flush();
    const bool failed = status != CAIRO_STATUS_SUCCESS || FWriteFailed || !FStream;
    if (failed) {
        Close(false);
        FFinished = true;
        throw ECanvasException("The PDF document could not be written: " +
                               std::string(status != CAIRO_STATUS_SUCCESS ? cairo_status_to_string(status)
                                                                          : "write error"));
    }
    // Set before Close, which throws if the rename fails: it has cleaned up by then, and the
    // destructor must not do so again.
    FFinished = true;
    Close(true);
}

} // namespace quillan
