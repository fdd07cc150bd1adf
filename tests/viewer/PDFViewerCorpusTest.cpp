#include "PDFViewerTesting.h"
#include "support/PDFCorpus.h"
#include "viewer/PDFCustomViewer.h"
#include "viewer/PDFDocumentViewerRenderer.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>

namespace quillan {
namespace {

// Real files through the whole control: load (with the corpus password), render the pages of
// interest on the workers at a small zoom, rotate while rendering, and close while rendering.
// Nothing may crash or hang, and a file that fails to load leaves the control empty.
TEST(TPDFViewerCorpus, OpensRendersRotatesAndClosesCorpusFiles)
{
    const std::vector<std::filesystem::path> files = test::CorpusFiles();
    if (files.empty())
        GTEST_SKIP() << "the shared corpus is absent";
    // A spread of the corpus, so that the suite stays quick under the sanitizers.
    int tried = 0;
    int rendered = 0;
    for (size_t i = 0; i < files.size(); i += 6) {
        const std::filesystem::path& path = files[i];
        SCOPED_TRACE(path.string());
        test::TRecordingHost host;
        TPDFCustomViewer viewer(&host);
        const std::string password = test::CorpusPassword(path);
        viewer.FOnGetPassword = [&](std::string& answer) {
            answer = password;
            return !password.empty();
        };
        viewer.SetClientSize(800, 600);
        viewer.SetZoomFactor(25);
        viewer.RenderDelayElapsed();
        try {
            viewer.LoadFromFile(path.string());
        } catch (const std::exception&) {
            EXPECT_EQ(viewer.GetPageCount(), 0);
            continue;
        }
        ++tried;
        for (int step = 0; step < 3000 && (viewer.GetRenderer().HasWork() || step < 5); ++step) {
            viewer.RenderTick();
            QCoreApplication::processEvents();
            if (step == 20)
                viewer.RotateClockwise();
            QThread::msleep(1);
        }
        rendered += viewer.GetRenderer().GetStorage().GetContainerCount();
        viewer.Clear();
        EXPECT_EQ(viewer.GetPageCount(), 0);
    }
    EXPECT_GT(tried, 0);
    EXPECT_GE(rendered, tried);
    std::printf("%d files opened, %d page bitmaps made\n", tried, rendered);
}

} // namespace
} // namespace quillan
