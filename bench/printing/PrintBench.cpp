// quillan-print-bench: how long printing a document's pages to a PDF file takes, as vector
// drawing or as images, through the viewer's print link (the offscreen platform unless a
// display is given). Figures, not tests: nothing here passes or fails.

#include "pdf/render/PDFEngine.h"
#include "printing/PDFViewerPrintLink.h"
#include "viewer/PDFViewer.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Parses one set of options that applies to each file named, then gives every file its own viewer
// and print link. A file that cannot be opened or printed is reported on standard output and
// skipped, so the exit status stays 0; only a command line without files returns 2.
int main(int argc, char** argv)
{
    using namespace quillan;
    // Must precede the QApplication, which picks its platform plugin while it is constructed.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Read after QApplication has taken the options it recognises, such as -platform, out of argc
    // and argv.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    bool asImage = false;
    int pages = 10;
    std::string output = "/tmp/quillan-print-bench.pdf";
    std::vector<std::string> files;
    for (size_t i = 0; i < arguments.size(); ++i) {
        // An option missing its value, such as a trailing --pages, falls through and is taken as a
        // file name. A page count that is not a number reads as 0 and becomes 1.
        if (arguments[i] == "--image")
            asImage = true;
        else if (arguments[i] == "--pages" && i + 1 < arguments.size())
            pages = std::max(1, std::atoi(arguments[++i].c_str()));
        else if (arguments[i] == "-o" && i + 1 < arguments.size())
            output = arguments[++i];
        else
            files.push_back(arguments[i]);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: quillan-print-bench [--image] [--pages N] [-o OUT.pdf] FILE...\n");
        return 2;
    }
    PDFInitializeEngine();
    for (const std::string& file : files) {
        TPDFViewer viewer;
        viewer.resize(800, 600);
        try {
            viewer.LoadFromFile(file);
        } catch (const std::exception& error) {
            std::printf("%s: cannot open: %s\n", file.c_str(), error.what());
            continue;
        }
        TPDFViewerReportLink link(&viewer);
        link.PrinterPage().SetPrintAsImage(asImage);
        std::vector<int> numbers;
        // Page numbers count from 1: with the default limit of 10, a three-page document gives 1,
        // 2, 3.
        for (int i = 1; i <= std::min(pages, viewer.Viewer().GetPageCount()); ++i)
            numbers.push_back(i);
        link.SetPagesToPrint(numbers);
        // Started only now, so that loading stays out of the figure.
        QElapsedTimer clock;
        clock.start();
        try {
            link.WritePDF(output);
        } catch (const std::exception& error) {
            std::printf("%s: cannot print: %s\n", file.c_str(), error.what());
            continue;
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        std::printf("%s: %zu pages %s at %.0f dpi in %.2f s, %.2f s a page\n", file.c_str(), numbers.size(),
                    asImage ? "as images" : "as vectors", link.PrintDevice().DPI, seconds, seconds / double(numbers.size()));
    }
    return 0;
}
