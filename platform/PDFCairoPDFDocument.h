#pragma once

#include "platform/PDFCanvas.h"

#include <fstream>
#include <memory>
#include <string>

struct _cairo_surface;

namespace quillan {

// A PDF file written page by page with cairo: each page has its own size in points (so pages
// of either orientation may follow each other), and is drawn through a canvas whose device
// pixels are 1/dpi inch, so that text and paths reach the file as vector data at full
// precision. The file is written beside its place under a temporary name and moved there when
// it is complete, so that a failure never leaves a partial file nor destroys the one it would
// replace. Failures raise ECanvasException.
class TCairoPDFDocument {
public:
    // Creates (or replaces) the file; one that cannot be opened raises.
    explicit TCairoPDFDocument(const std::string& fileName, const std::string& title = {});
    ~TCairoPDFDocument();
    TCairoPDFDocument(const TCairoPDFDocument&) = delete;
    TCairoPDFDocument& operator=(const TCairoPDFDocument&) = delete;

    // Pages at most this many points wide or high: the largest page a PDF reader accepts.
    static constexpr double MaxPageSide = 14400;
    // Device pixels per inch accepted for a page's canvas.
    static constexpr double MinDPI = 18;
    static constexpr double MaxDPI = 2400;

    // Ends the page being drawn, if any, and begins one of the size in points. The canvas
    // stays valid until the next BeginPage or Finish.
    TCanvas& BeginPage(double widthPoints, double heightPoints, double dpi);
    int GetPageCount() const { return FPageCount; }
    // Ends the last page and completes the file. A document without pages gets one blank
    // page, as a PDF file must have one.
    void Finish();

private:
    void EndPage();
    void Close(bool keep);

    std::string FFileName;
    std::string FTemporaryName;
    std::ofstream FStream;
    bool FWriteFailed = false;
    _cairo_surface* FSurface = nullptr;
    std::unique_ptr<TCanvas> FCanvas;
    int FPageCount = 0;
    bool FFinished = false;

    friend struct TCairoPDFDocumentWriter;
};

} // namespace quillan
