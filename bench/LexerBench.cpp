// Lexing throughput: a large body of typical object syntax read by the structure lexer.

#include "pdf/base/PDFStructureParser.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// About 4 MB of dictionaries, arrays, numbers, names, strings and references, shaped like the
// page, font and annotation objects of real files.
std::string MakeObjectText()
{
    std::string text = "[";
    for (int i = 0; i < 20000; ++i) {
        text += "<</Type /Annot /Subtype /Link /Rect [" + std::to_string(i % 612) + ".25 " + std::to_string(i % 792) +
                " 300.5 -12.75] /Border [0 0 1] /A <</S /URI /URI (http://example.com/page\\(" + std::to_string(i) +
                "\\))>> /P " + std::to_string(i + 3) + " 0 R /F 4 /NM <48656C6C6F2057" + "6F726C64> /C [0.5 .25 1]"
                " /Contents (Line\\nwith escapes\\051) /N /Name#20With#23Hex /Open false /M (D:20240101120000Z) "
                "/Widths [250 333 408 500 500 833 778 180 333 333 500 564 250 333 250 278]>>\n";
    }
    text += "]";
    return text;
}

void BM_LexObjects(benchmark::State& state)
{
    const std::string text = MakeObjectText();
    for (auto _ : state) {
        quillan::TPDFStructureParser parser(nullptr);
        quillan::TPDFBasePtr object = parser.ReadObject(text, 0);
        benchmark::DoNotOptimize(object.Get());
        if (parser.GetCurrentPosition() != static_cast<int64_t>(text.size())) {
            state.SkipWithError("the text was not read to its end");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LexObjects)->Unit(benchmark::kMillisecond);

} // namespace
