/*
 * Measures how fast TPDFCommandStreamParser turns page content into a command list. LargestContent
 * searches the corpus for the page with the most content bytes, and BM_ContentStreamParse parses
 * that one stream on every pass.
 */
#include "pdf/content/commands/PDFCommandStreamParser.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "support/PDFCorpus.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The largest page content of the corpus, with the document that owns its resources.
struct TLargestContent {
    std::unique_ptr<quillan::TPDFDocument> Document;
    quillan::TPDFResources* Resources = nullptr;
    std::string Data;
    std::string Label;
};

const TLargestContent& LargestContent()
{
    // Filled on the first call and reused afterwards. The benchmark asks for it before its timed
    // loop, so the corpus scan is never part of the measurement.
    static const TLargestContent content = [] {
        TLargestContent largest;
        for (const auto& path : quillan::test::CorpusFiles()) {
            auto document = std::make_unique<quillan::TPDFDocument>();
            if (!quillan::test::OpenCorpusDocument(path, *document))
                continue;
            bool found = false;
            try {
                for (int i = 0; i < document->GetPageCount(); ++i) {
                    quillan::TPDFPage* page = document->GetPages()->GetPage(i);
                    quillan::TPDFPtr<quillan::TPDFPageData> data = page->GetData();
                    if (!data)
                        continue;
                    std::string bytes = data->GetContents()->GetData();
                    // The strict comparison keeps the first of several equally large pages and
                    // passes over empty ones.
                    if (bytes.size() > largest.Data.size()) {
                        largest.Data = std::move(bytes);
                        largest.Resources = page->GetResources();
                        largest.Label = path.filename().string() + " page " + std::to_string(i + 1);
                        found = true;
                    }
                }
            } catch (const std::exception&) {
                continue;
            }
            if (found)
                largest.Document = std::move(document);
        }
        return largest;
    }();
    return content;
}

void BM_ContentStreamParse(benchmark::State& state)
{
    const TLargestContent& content = LargestContent();
    // Also true when the corpus exists but yields no content bytes.
    if (content.Data.empty()) {
        state.SkipWithError("corpus not present");
        return;
    }
    int64_t commandCount = 0;
    for (auto _ : state) {
        // A new list for each pass keeps commands from piling up, so the count is that of a single
        // parse.
        auto commands = quillan::MakePDF<quillan::TPDFCommandList>();
        quillan::TPDFCommandStreamParser::Parse(nullptr, content.Data, content.Resources, *commands);
        commandCount = commands->Count();
        // Keeps the compiler from dropping a parse whose result is otherwise unused.
        benchmark::DoNotOptimize(commands.Get());
    }
    // Passes times stream size: 10 passes over 2000 bytes count as 20000.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(content.Data.size()));
    state.counters["commands"] = static_cast<double>(commandCount);
    state.SetLabel(content.Label + ", " + std::to_string(content.Data.size()) + " bytes");
}
BENCHMARK(BM_ContentStreamParse)->Unit(benchmark::kMillisecond);

} // namespace
