// The viewer survives what the engine survives: the inputs that once broke the engine, shown in
// a window that loads them, scrolls and zooms while pages render, and a file cut short on disk
// while it is open.

#include "PDFViewerTesting.h"
#include "fuzz/PDFFuzzEntryPoints.h"
#include "viewer/PDFCustomViewer.h"
#include "viewer/PDFDocumentViewerRenderer.h"
#include "viewer/PDFViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace quillan {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the event loop while pages render, for at most the time given.
void RenderFor(TPDFViewer& widget, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    } while (widget.Viewer().GetRenderer().HasWork() && clock.elapsed() < milliseconds);
}

// Loads the document, renders, scrolls down and back, zooms in and out, rotates, and closes
// while rendering. A document the engine refuses leaves the viewer empty.
void ShowEverywhere(const std::string& data, const std::string& what)
{
    SCOPED_TRACE(what);
    test::TTemporaryPDF file({}, data);
    TPDFViewer widget;
    widget.resize(600, 500);
    widget.show();
    try {
        widget.LoadFromFile(file.Path());
    } catch (const std::exception&) {
        EXPECT_EQ(widget.Viewer().GetPageCount(), 0);
        return;
    }
    TPDFCustomViewer& viewer = widget.Viewer();
    // Long enough for the pages of a small document; a slow one is cancelled on the way.
    RenderFor(widget, 1000);
    viewer.ScrollBy(0, 400);
    RenderFor(widget, 200);
    viewer.SetZoomFactor(300);
    viewer.RenderDelayElapsed();
    RenderFor(widget, 500);
    viewer.ScrollBy(200, -200);
    viewer.SetZoomFactor(20);
    viewer.RenderDelayElapsed();
    RenderFor(widget, 500);
    viewer.RotateClockwise();
    QApplication::processEvents();
    widget.repaint();
    viewer.Clear();
    EXPECT_EQ(viewer.GetPageCount(), 0);
}

TEST(TPDFViewerHostileFiles, EveryFuzzRegressionAndRecordedCrashIsShownWithoutHarm)
{
    int shown = 0;
    const fs::path regressions(QUILLAN_FUZZ_REGRESSIONS_DIR);
    std::error_code error;
    for (const auto& target : fs::directory_iterator(regressions, error)) {
        if (!target.is_directory())
            continue;
        for (const auto& input : fs::directory_iterator(target.path(), error)) {
            const std::string name = target.path().filename().string();
            for (const std::string& document : PDFFuzzInputDocuments(name, ReadFile(input.path()))) {
                ShowEverywhere(document, input.path().string());
                ++shown;
            }
        }
    }
    EXPECT_GT(shown, 0) << "the regressions of the documents, fonts and images are all shown";

    // The recorded crashes: documents as they are, the JBIG2 inputs through the JBIG2 target's
    // document.
    const fs::path crashes = fs::path(QUILLAN_CORPUS_DIR) / "crashes";
    if (!fs::is_directory(crashes, error))
        GTEST_SKIP() << "the shared corpus is absent";
    for (const auto& entry : fs::recursive_directory_iterator(crashes, error)) {
        if (!entry.is_regular_file() || entry.path().filename() == "README.md")
            continue;
        const std::string kind = entry.path().parent_path().filename().string();
        const std::string target = entry.path().extension() == ".pdf" ? "document" : kind;
        for (const std::string& document : PDFFuzzInputDocuments(target, ReadFile(entry.path())))
            ShowEverywhere(document, entry.path().string());
    }
}

TEST(TPDFViewerHostileFiles, AFileCutShortWhileOpenIsAReadErrorNotACrash)
{
    const std::string data = test::LetterDocument(12);
    for (const size_t keep : {size_t(0), data.size() / 3, data.size() - 40}) {
        SCOPED_TRACE(keep);
        test::TTemporaryPDF file({}, data);
        TPDFViewer widget;
        widget.resize(600, 500);
        widget.show();
        widget.LoadFromFile(file.Path());
        fs::resize_file(file.Path(), keep);
        TPDFCustomViewer& viewer = widget.Viewer();
        for (int page = 0; page < viewer.GetPageCount(); page += 2) {
            viewer.ScrollToPage(page);
            RenderFor(widget, 1000);
            widget.repaint();
        }
        viewer.SetZoomFactor(150);
        viewer.RenderDelayElapsed();
        RenderFor(widget, 1000);
        EXPECT_EQ(viewer.GetPageCount(), 12);
    }
}

} // namespace
} // namespace quillan
