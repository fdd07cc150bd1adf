#include "CliCommand.h"
#include "CliDocument.h"
#include "CliImageWriter.h"
#include "CliOutputPattern.h"

#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFWarnings.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/render/PDFGraphicsDevice.h"
#include "platform/PDFCairoCanvas.h"
#include "platform/PDFCairoVectorPage.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace quillan::cli {

namespace {

constexpr double MaxDpi = 100000;
constexpr int MaxPixels = 20000;
// What the vector formats rasterise (what they cannot express) is drawn at this resolution
// unless --dpi names another.
constexpr double VectorFallbackDpi = 150;

// How big the picture is to be, from the one sizing option given.
struct TSizing {
    double Dpi = 72;
    // Fit the page into a square of this many pixels, or into Width × Height.
    int Size = 0;
    int Width = 0;
    int Height = 0;
};

// A region in points from the top-left corner of the page as shown: X,Y,W,H.
struct TCrop {
    double X = 0, Y = 0, Width = 0, Height = 0;
};

struct TRenderRequest {
    TSizing Sizing;
    std::optional<TCrop> Crop;
    TCliImageFormat Format = TCliImageFormat::PNG;
    bool Gray = false;
    bool Alpha = false;
    bool Aliased = false;
    bool Warnings = false;
};

void Exclusive(const TCliArguments& arguments, const std::vector<std::string>& options)
{
    std::string given;
    for (const std::string& option : options) {
        if (!arguments.Has(option))
            continue;
        if (!given.empty())
            throw ECliUsageError(given + " and " + option + " cannot be combined");
        given = option;
    }
}

TCrop ParseCrop(const std::string& text)
{
    std::vector<double> values;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::optional<double> value = ParseCliNumber(text.substr(start, comma - start));
        if (!value)
            break;
        values.push_back(*value);
        start = comma + 1;
    }
    if (values.size() != 4 || values[2] <= 0 || values[3] <= 0 || values[0] < 0 || values[1] < 0)
        throw ECliUsageError("--crop '" + text + "' is not X,Y,W,H in points (X and Y at least 0, W and H above 0)");
    return {values[0], values[1], values[2], values[3]};
}

TRenderRequest ReadRequest(const TCliArguments& arguments, const std::string& output)
{
    TRenderRequest request;
    Exclusive(arguments, {"--dpi", "--size", "--scale", "--width"});
    Exclusive(arguments, {"--dpi", "--size", "--scale", "--height"});
    Exclusive(arguments, {"--page", "--pages"});
    TSizing& sizing = request.Sizing;
    if (std::optional<double> dpi = arguments.GetPositive("--dpi", MaxDpi))
        sizing.Dpi = *dpi;
    if (std::optional<double> scale = arguments.GetPositive("--scale", MaxDpi / 72))
        sizing.Dpi = *scale * 72;
    sizing.Size = int(arguments.GetPositive("--size", MaxPixels, true).value_or(0));
    sizing.Width = int(arguments.GetPositive("--width", MaxPixels, true).value_or(0));
    sizing.Height = int(arguments.GetPositive("--height", MaxPixels, true).value_or(0));
    if (arguments.Has("--crop"))
        request.Crop = ParseCrop(arguments.GetText("--crop"));
    request.Gray = arguments.Has("--gray");
    request.Alpha = arguments.Has("--alpha");
    request.Aliased = arguments.Has("--no-aa");
    request.Warnings = arguments.Has("--warnings");
    request.Format = CliOutputFormat(output, arguments.GetText("--format"), request.Gray);
    if (CliIsVectorFormat(request.Format)) {
        for (const char* option : {"--size", "--scale", "--width", "--height", "--gray", "--no-aa"})
            if (arguments.Has(option))
                throw ECliUsageError(std::string(option) + " applies to pictures, not to svg or pdf output");
        if (!arguments.Has("--dpi"))
            sizing.Dpi = VectorFallbackDpi;
    } else if (request.Alpha && !CliFormatHasAlpha(request.Format)) {
        throw ECliUsageError("--alpha needs png or pam output");
    }
    return request;
}

// The page's size in points as shown (user unit included).
TSizeF ShownSize(TPDFPage& page)
{
    const TSizeF size = page.GetSize();
    const float unit = float(page.GetUserUnit());
    return {size.Width * unit, size.Height * unit};
}

// The resolution that gives the picture its asked-for size: the region drawn (the crop or
// the whole page) fitted into the square or the box.
double ResolveDpi(const TSizing& sizing, double widthPoints, double heightPoints)
{
    if (!(widthPoints > 0 && heightPoints > 0))
        return sizing.Dpi;
    // A quarter pixel more keeps the truncation to whole pixels from losing the last one.
    if (sizing.Size > 0)
        return (sizing.Size + 0.25) * 72.0 / std::max(widthPoints, heightPoints);
    double dpi = 0;
    if (sizing.Width > 0)
        dpi = (sizing.Width + 0.25) * 72.0 / widthPoints;
    if (sizing.Height > 0) {
        const double fit = (sizing.Height + 0.25) * 72.0 / heightPoints;
        dpi = dpi > 0 ? std::min(dpi, fit) : fit;
    }
    return dpi > 0 ? dpi : sizing.Dpi;
}

// The crop in pixels at the resolution, within the page; raises when nothing of it is left.
// Its size is truncated to whole pixels as the page's is.
TCanvasRect CropArea(TPDFPage& page, const TCrop& crop, double dpi)
{
    const TCanvasRect whole = PDFPagePixelBounds(page, dpi);
    const double perPoint = dpi / 72.0 * page.GetUserUnit();
    const double left = std::round(crop.X * perPoint), top = std::round(crop.Y * perPoint);
    const double width = std::min(std::max(1.0, std::trunc(crop.Width * perPoint)), whole.Width - left);
    const double height = std::min(std::max(1.0, std::trunc(crop.Height * perPoint)), whole.Height - top);
    if (!(width >= 1 && height >= 1))
        throw EPDFException("The crop region lies outside the page.");
    return {int(left), int(top), int(width), int(height)};
}

std::string RenderPage(TPDFPage& page, const TRenderRequest& request)
{
    const TSizeF shown = ShownSize(page);
    // The region drawn in points: the crop within the page, or the whole page.
    const TCrop region = request.Crop.value_or(TCrop{0, 0, shown.Width, shown.Height});
    const double regionWidth = std::min<double>(region.Width, shown.Width - region.X);
    const double regionHeight = std::min<double>(region.Height, shown.Height - region.Y);
    const double dpi = ResolveDpi(request.Sizing, regionWidth, regionHeight);
    TPDFPageRenderOptions options;
    options.FillBackground = !request.Alpha;
    if (request.Crop)
        options.Area = CropArea(page, *request.Crop, dpi);
    if (request.Aliased)
        options.Factory = &TCairoCanvasFactory::Aliased();
    if (!CliIsVectorFormat(request.Format))
        return EncodeCliPicture(*PDFRenderPage(page, dpi, options), request.Format, request.Gray);
    // The vector page has the region's exact size in points; its canvas pixels are 1/dpi inch.
    TCairoVectorPage vector(request.Format == TCliImageFormat::PDF ? TCairoVectorFormat::PDF : TCairoVectorFormat::SVG,
                            std::max(1.0, regionWidth), std::max(1.0, regionHeight), dpi);
    PDFRenderPageOn(page, dpi, vector.GetCanvas(), options);
    return vector.Finish();
}

// One line per distinct absorbed error, with how often it occurred when more than once.
void PrintWarnings(const TPDFWarningLog& log, const std::string& prefix)
{
    for (const TPDFWarning& warning : log.GetWarnings()) {
        std::cerr << prefix << "warning: " << warning.Kind << ": " << warning.Message;
        if (warning.Count > 1)
            std::cerr << " (" << warning.Count << " times)";
        std::cerr << "\n";
    }
    if (log.GetUnlistedCount() > 0)
        std::cerr << prefix << "warning: " << log.GetUnlistedCount() << " more of other kinds\n";
}

int RunRender(const TCliArguments& arguments)
{
    if (!arguments.Has("--output"))
        throw ECliUsageError("missing -o OUT (a file name, or - for standard output)");
    const TCliOutputPattern output(arguments.GetText("--output"));
    const TRenderRequest request = ReadRequest(arguments, arguments.GetText("--output"));
    const std::optional<int> single = arguments.GetPage("--page");
    const std::string range = arguments.GetText("--pages");
    if (!range.empty() || arguments.Has("--pages"))
        ParseCliPageRange(range, 0); // the syntax, before the file is opened
    TPDFDocument document;
    // What opening absorbs (a page object that cannot be read) is listed with the pages'.
    TPDFWarningLog openingWarnings;
    {
        TPDFWarningScope scope(&openingWarnings);
        if (std::optional<int> failed = OpenCliDocument(document, arguments))
            return *failed;
    }
    if (request.Warnings)
        PrintWarnings(openingWarnings, "");
    const std::vector<int> pages =
        arguments.Has("--pages") ? ParseCliPageRange(range, document.GetPageCount()) : std::vector<int>{single.value_or(1)};
    for (int page : pages)
        if (std::optional<int> failed = CheckCliPage(document, page))
            return *failed;
    if (pages.size() > 1 && !output.HasNumber())
        throw ECliUsageError(arguments.GetText("--output") == "-"
                                 ? "standard output takes one page; name the files with %d instead"
                                 : "-o needs %d in its name to write several pages");
    int status = 0;
    for (int number : pages) {
        TPDFWarningLog warnings;
        TPDFPage* page = nullptr;
        try {
            std::string data;
            {
                TPDFWarningScope scope(&warnings);
                page = document.GetPages()->GetPage(number - 1);
                data = RenderPage(*page, request);
            }
            if (!WriteCliOutput(output.GetName(number), data))
                status = ExitCannotOpen;
        } catch (const std::exception& error) {
            std::cerr << (pages.size() > 1 ? "page " + std::to_string(number) + ": " : "") << error.what() << "\n";
            status = ExitCannotOpen;
        }
        if (request.Warnings)
            PrintWarnings(warnings, pages.size() > 1 ? "page " + std::to_string(number) + ": " : "");
        // Each page is drawn once: what it holds need not stay in memory.
        if (page)
            page->Pack();
    }
    return status;
}

} // namespace

TCliCommand CliRenderCommand()
{
    return {"render",
            {"FILE"},
            {{"--output", "OUT", "the file to write (- for standard output); %d is the page number, %03d pads it", "-o"},
             {"--page", "N", "the page to draw (1-based, default 1)"},
             {"--pages", "RANGE", "pages such as 1-5,8, 3- or all, one file each"},
             {"--format", "F", "png, ppm, pgm, pbm, pnm, pam, svg or pdf (default: from OUT's extension)"},
             {"--dpi", "D", "dots per inch (default 72: a point is a pixel)"},
             {"--scale", "F", "pixels per point (F x 72 dpi)"},
             {"--size", "PX", "fit the page into a square of PX pixels"},
             {"--width", "W", "fit the page into W pixels wide (with --height: into W x H)"},
             {"--height", "H", "fit the page into H pixels high"},
             {"--crop", "X,Y,W,H", "only this region, in points from the page's top-left corner"},
             {"--gray", "", "8-bit grey levels"},
             {"--alpha", "", "a transparent background instead of white (png, pam, svg, pdf)"},
             {"--no-aa", "", "no anti-aliasing of edges and glyphs"},
             {"--warnings", "", "list the errors absorbed while drawing on standard error"},
             CliPasswordOption()},
            "draw pages as pictures (PNG, PNM, PAM) or as vector pages (SVG, PDF)",
            "The page is drawn as the viewer draws it, unrotated by the viewer, on white. SVG and PDF\n"
            "keep paths as paths and text as text; --dpi sets the resolution of what they must\n"
            "rasterise (default 150). A page whose picture would exceed 32767 pixels a side or 2^28\n"
            "pixels is refused.\n"
            "Examples:\n"
            "  quillan-cli render book.pdf --page 3 --dpi 150 -o page3.png\n"
            "  quillan-cli render book.pdf --pages 1-5,8 --width 800 -o 'page-%03d.ppm'\n"
            "  quillan-cli render book.pdf --page 2 -o - | display\n",
            &RunRender};
}

} // namespace quillan::cli
