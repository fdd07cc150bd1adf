// quillan-viewer-bench: the viewer's figures in a real window (the offscreen platform unless a
// display is given). For each file: the time from loading to the first visible page painted,
// the longest paint while scrolling through the document twice (or --passes N times; 0 for the
// first paint alone), and the memory after. --steps N ends each pass after N steps (a long
// document), --end jumps to the last page and back once the passes are done, and --thumbnails
// shows the navigation pane's thumbnails beside the pages meanwhile.
// With --find TEXT instead: how long a search of the whole document takes, end to end, from
// Enter in the find panel to the answer (each round opens the file afresh, so every page is
// recognised during the search, as when a user searches a newly opened file).
// With --workers N[,N...]: the document's pages (at most 200) drawn at the window's zoom by a
// pool of that many workers, the way the viewer's renderer runs them, and the speed-up over
// one worker (run it under taskset to hold it to a number of cores).
// Figures, not tests: nothing here passes or fails.

#include "pdf/render/PDFEngine.h"
#include "viewer/PDFBackgroundService.h"
#include "viewer/PDFDocumentViewerRenderer.h"
#include "viewer/PDFViewer.h"
#include "viewer/PDFViewerFindPanel.h"
#include "viewer/PDFViewerNavigationPane.h"

#include <QApplication>
#include <QListView>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quillan;

long CurrentRssKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// User and system time of the whole process so far.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop until the condition holds or the time runs out; false on time out.
template <typename F> bool RunUntil(F condition, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct TMeasureOptions {
    int Passes = 2;
    int Steps = 0;
    bool End = false;
    bool Thumbnails = false;
};

void Measure(const std::string& path, const TMeasureOptions& options)
{
    TPDFViewer widget;
    widget.resize(1000, 1100);
    widget.show();
    const TPDFViewerDesktop desktop = TPDFViewerDesktop::Default(&widget);
    std::unique_ptr<TPDFViewerNavigationPane> pane;
    if (options.Thumbnails) {
        pane = std::make_unique<TPDFViewerNavigationPane>(widget.Viewer(), desktop);
        pane->resize(260, 1100);
        pane->setCurrentWidget(pane->GetThumbnailList());
        pane->show();
        widget.Viewer().FOnDocumentLoaded = [&](const TPDFLoadInfo&) { pane->DocumentChanged(); };
        widget.Viewer().FOnSelectedPageChanged = [&] { pane->CurrentPageChanged(); };
    }
    QApplication::processEvents();

    qint64 maxPaint = 0;
    qint64 paints = 0;
    qint64 slowPaints = 0;
    bool firstPainted = false;
    qint64 firstPaintedAt = -1;
    QElapsedTimer clock;
    widget.FOnPainted = [&](qint64 nanoseconds) {
        maxPaint = std::max(maxPaint, nanoseconds);
        ++paints;
        if (nanoseconds > 16000000)
            ++slowPaints;
        if (!firstPainted) {
            const TPDFDocumentViewerCustomRenderer& renderer = widget.Viewer().GetRenderer();
            const int first = renderer.GetStartVisiblePageIndex();
            if (first >= 0 && renderer.GetStorage().Find(first)) {
                firstPainted = true;
                firstPaintedAt = clock.nsecsElapsed();
            }
        }
    };
    clock.start();
    try {
        widget.LoadFromFile(path);
    } catch (const std::exception& error) {
        std::printf("%s: cannot open: %s\n", path.c_str(), error.what());
        return;
    }
    const qint64 loaded = clock.nsecsElapsed();
    if (!RunUntil([&] { return firstPainted; }, 60000)) {
        std::printf("%s: the first page did not arrive within a minute\n", path.c_str());
        return;
    }
    const int pages = widget.Viewer().GetPageCount();
    std::printf("%s: %d pages; loaded in %.1f ms; first visible page painted after %.1f ms\n", path.c_str(), pages,
                loaded / 1e6, firstPaintedAt / 1e6);

    // Scroll through the whole document (twice unless told) at about 60 steps a second, 120 pixels a step,
    // the way a fast wheel or a touchpad fling does; pages render behind the scrolling.
    maxPaint = 0;
    paints = 0;
    slowPaints = 0;
    QElapsedTimer scrolling;
    scrolling.start();
    for (int pass = 0; pass < options.Passes; ++pass) {
        widget.Viewer().SetLeftTop({0, 0});
        for (int step = 0; widget.Viewer().GetLeftTop().Y < widget.Viewer().GetMaxTop() &&
                           (options.Steps <= 0 || step < options.Steps);
             ++step) {
            widget.Viewer().ScrollBy(0, 120);
            QElapsedTimer pause;
            pause.start();
            while (pause.elapsed() < 16)
                QApplication::processEvents(QEventLoop::AllEvents, 2);
        }
    }
    if (options.End) {
        for (const bool last : {true, false}) {
            last ? widget.Viewer().GoToLastPage() : widget.Viewer().GoToFirstPage();
            RunUntil([&] { return !widget.Viewer().GetRenderer().HasWork(); }, 60000);
        }
    }
    RunUntil([&] { return !widget.Viewer().GetRenderer().HasWork(); }, 60000);
    std::printf("%s: scrolled %d times in %.1f s; %lld paints, %lld over 16 ms, longest %.2f ms; memory now %ld MiB, "
                "peak %ld MiB\n",
                path.c_str(), options.Passes, scrolling.elapsed() / 1e3, static_cast<long long>(paints),
                static_cast<long long>(slowPaints), maxPaint / 1e6,
                CurrentRssKiB() / 1024, PeakRssKiB() / 1024);
}

// Pages drawn per second by each number of workers, each page through the viewer's own job.
void MeasureWorkers(const std::string& path, const std::vector<int>& workerCounts)
{
    TPDFViewer widget;
    widget.resize(1000, 1100);
    try {
        widget.LoadFromFile(path);
    } catch (const std::exception& error) {
        std::printf("%s: cannot open: %s\n", path.c_str(), error.what());
        return;
    }
    TPDFCustomViewer& viewer = widget.Viewer();
    const int pages = std::min(viewer.GetPageCount(), 200);
    // The viewer's own rendering would compete with the pools measured.
    viewer.GetRenderer().Stop();
    // Every page drawn once first, so that each count meets fonts and images already read.
    auto drawAll = [&](int workers, int& done) {
        TPDFBackgroundService service(workers);
        service.OnRenderingComplete = [&](int, const QImage&, float) { ++done; };
        for (int page = 0; page < pages; ++page)
            service.AddTask(page, viewer.GetPageRenderFactor(page), viewer.CreateRenderJob(page, viewer.GetPageRenderFactor(page)));
        // Waits for the completions without spinning, so that the waiting takes no core.
        while (service.GetTaskCount() > 0)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    int warm = 0;
    drawAll(0, warm);
    double single = 0;
    double singleCpu = 0;
    for (const int workers : workerCounts) {
        int done = 0;
        QElapsedTimer clock;
        const double cpuBefore = CpuSeconds();
        clock.start();
        drawAll(workers, done);
        const double seconds = clock.nsecsElapsed() / 1e9;
        const double cpu = CpuSeconds() - cpuBefore;
        const double rate = done / seconds;
        if (single == 0) {
            single = rate;
            singleCpu = cpu;
        }
        std::printf("%s: %d workers drew %d pages in %.2f s: %.1f pages/s, %.2fx one worker's rate, CPU %.2f s (%.2fx one "
                    "worker's)\n",
                    path.c_str(), workers, done, seconds, rate, rate / single, cpu, singleCpu > 0 ? cpu / singleCpu : 0);
    }
}

// One search round: milliseconds from Enter to the answer, or a negative value when the file
// does not open.
double FindRound(const std::string& path, const QString& text, bool highlight, std::string& answer)
{
    TPDFViewer widget;
    widget.resize(1000, 1100);
    widget.show();
    widget.FOnShowMessage = [&](const QString& message) { answer = message.toStdString(); };
    widget.Viewer().GetOptionsFindPanel().SetHighlightSearchResults(highlight);
    try {
        widget.LoadFromFile(path);
    } catch (const std::exception& error) {
        std::printf("%s: cannot open: %s\n", path.c_str(), error.what());
        return -1;
    }
    QApplication::processEvents();
    widget.ShowFindPanel();
    QLineEdit* edit = widget.GetFindPanel()->GetEdit();
    edit->setText(text);
    answer = "a match was selected";
    QElapsedTimer clock;
    clock.start();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    return clock.nsecsElapsed() / 1e6;
}

void MeasureFind(const std::string& path, const QString& text, bool highlight, int rounds)
{
    std::vector<double> times;
    std::string answer;
    for (int i = 0; i < rounds; ++i) {
        const double milliseconds = FindRound(path, text, highlight, answer);
        if (milliseconds < 0)
            return;
        times.push_back(milliseconds);
    }
    std::sort(times.begin(), times.end());
    std::printf("%s: finding \"%s\" (%s): %s; median %.1f ms, best %.1f ms, worst %.1f ms over %d rounds\n", path.c_str(),
                text.toLocal8Bit().constData(), highlight ? "all matches highlighted" : "one match at a time",
                answer.c_str(), times[times.size() / 2], times.front(), times.back(), rounds);
}

// A document of text pages (Letter, 50 lines of Helvetica each), written to a file: the text
// page of the measurements, and a long document to scroll through.
std::string WriteTextDocument(int pages, const std::string& path)
{
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < pages; ++i)
        kids += std::to_string(4 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (int i = 0; i < pages; ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                          "/Contents " + std::to_string(5 + 2 * i) + " 0 R >>");
        std::string content = "BT /F1 11 Tf 13 TL 56 740 Td\n";
        for (int line = 0; line < 50; ++line)
            content += "(Page " + std::to_string(i + 1) + ", line " + std::to_string(line + 1) +
                       ": the quick brown fox jumps over the lazy dog, again and again and again.) '\n";
        content += "ET\n";
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    std::string data = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(data.size());
        data += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = data.size();
    data += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        data += entry;
    }
    data += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    std::ofstream(path, std::ios::binary) << data;
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    PDFInitializeEngine();
    std::vector<std::string> files;
    std::vector<std::string> made;
    QString findText;
    bool highlight = false;
    int rounds = 3;
    TMeasureOptions options;
    std::vector<int> workerCounts;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--find" && i + 1 < argc) {
            findText = QString::fromLocal8Bit(argv[++i]);
        } else if (argument == "--workers" && i + 1 < argc) {
            for (const QString& count : QString::fromLocal8Bit(argv[++i]).split(u','))
                workerCounts.push_back(std::clamp(count.toInt(), 1, 64));
        } else if (argument == "--highlight") {
            highlight = true;
        } else if (argument == "--passes" && i + 1 < argc) {
            options.Passes = std::clamp(std::atoi(argv[++i]), 0, 100);
        } else if (argument == "--steps" && i + 1 < argc) {
            options.Steps = std::max(0, std::atoi(argv[++i]));
        } else if (argument == "--end") {
            options.End = true;
        } else if (argument == "--thumbnails") {
            options.Thumbnails = true;
        } else if (argument == "--rounds" && i + 1 < argc) {
            rounds = std::clamp(std::atoi(argv[++i]), 1, 100);
        } else if (argument == "--text-pages" && i + 1 < argc) {
            // A generated text document of N pages, in the temporary folder.
            const int pages = std::clamp(std::atoi(argv[++i]), 1, 10000);
            const std::string path = QDir::temp().filePath(QStringLiteral("quillan-bench-text-%1-%2.pdf")
                                                               .arg(pages)
                                                               .arg(QCoreApplication::applicationPid()))
                                         .toStdString();
            files.push_back(WriteTextDocument(pages, path));
            made.push_back(path);
        } else {
            files.push_back(argument);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: quillan-viewer-bench [--text-pages N] [--passes N] [--steps N] [--end] [--thumbnails] [--workers N,N...] [--find TEXT [--highlight] [--rounds N]] "
                             "[FILE.pdf]...\n");
        return 1;
    }
    for (const std::string& file : files) {
        if (!workerCounts.empty())
            MeasureWorkers(file, workerCounts);
        else if (findText.isEmpty())
            Measure(file, options);
        else
            MeasureFind(file, findText, highlight, rounds);
    }
    for (const std::string& path : made)
        std::remove(path.c_str());
    return 0;
}
