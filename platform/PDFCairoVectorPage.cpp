/*
 * Draws a single PDF or SVG page in memory and returns it as a string of bytes. The constructor
 * makes the surface and its canvas, cairo appends its output to FData, and Finish completes the
 * data and hands it over, once only.
 */
#include "platform/PDFCairoVectorPage.h"

#include "platform/PDFCairoCanvas.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace quillan {

namespace {

// cairo keeps the address of the string as its closure, so the string must stay in place as long
// as the surface lives.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

TCairoVectorPage::TCairoVectorPage(TCairoVectorFormat format, double widthPoints, double heightPoints, double dpi)
{
    if (!(widthPoints >= 1 && widthPoints <= MaxPageSide && heightPoints >= 1 && heightPoints <= MaxPageSide))
        throw ECanvasException("The page size is out of range.");
    if (!(dpi >= 1 && dpi <= 100000))
        throw ECanvasException("The resolution is out of range.");
    FSurface = format == TCairoVectorFormat::PDF
                   ? cairo_pdf_surface_create_for_stream(&Append, &FData, widthPoints, heightPoints)
                   : cairo_svg_surface_create_for_stream(&Append, &FData, widthPoints, heightPoints);
    // cairo returns an error surface rather than null, and it is released here because the
    // destructor will not run.
    if (cairo_surface_status(FSurface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(FSurface);
        throw ECanvasException("The vector page cannot be created.");
    }
    if (format == TCairoVectorFormat::PDF)
        cairo_pdf_surface_set_metadata(FSurface, CAIRO_PDF_METADATA_CREATOR, "Quillan");
    else
        cairo_svg_surface_set_document_unit(FSurface, CAIRO_SVG_UNIT_PT);
    cairo_surface_set_device_scale(FSurface, 72.0 / dpi, 72.0 / dpi);
    cairo_surface_set_fallback_resolution(FSurface, dpi, dpi);
    // Rounded up to cover the page: 100 points at 100 dpi are 138.9 pixels, hence 139.
    const int width = std::max(1, int(std::ceil(widthPoints * dpi / 72.0)));
    const int height = std::max(1, int(std::ceil(heightPoints * dpi / 72.0)));
    FCanvas = std::make_unique<TCairoCanvas>(FSurface, width, height);
}

TCairoVectorPage::~TCairoVectorPage()
{
    // Destroying an unfinished surface may still append output; FData outlives this body, so that
    // is harmless.
    FCanvas.reset();
    if (FSurface)
        cairo_surface_destroy(FSurface);
}

std::string TCairoVectorPage::Finish()
{
    if (!FSurface)
        throw ECanvasException("The vector page is already finished.");
    FCanvas.reset();
    cairo_surface_show_page(FSurface);
    cairo_surface_finish(FSurface);
    // Read before the surface is destroyed. FSurface is then cleared ahead of the throw, so a
    // failed page cannot be finished again or released twice.
    const cairo_status_t status = cairo_surface_status(FSurface);
    cairo_surface_destroy(FSurface);
    FSurface = nullptr;
    if (status != CAIRO_STATUS_SUCCESS)
        throw ECanvasException(std::string("The vector page could not be written: ") + cairo_status_to_string(status));
    // A member is not moved implicitly on return, so without the move the whole page would be
    // copied.
    return std::move(FData);
}

} // namespace quillan
