/*
 * Measures Flate decoding twice over the same compressed data: through the PDF stream filter, and
 * through zlib directly. The gap between the two figures is what the filter adds to plain
 * inflating. The text and its compressed form are built once, before the timed loops, and shared
 * by both benchmarks.
 */
#include "pdf/base/PDFStreamFilter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <string>

namespace {

// About 4 MB of page-content-like text: operators, coordinates and short strings, which is
// what most Flate streams of a PDF file hold.
const std::string& ContentStream()
{
    static const std::string content = [] {
        std::string text;
        uint32_t seed = 2024;
        auto next = [&seed] {
            seed = seed * 1664525 + 1013904223;
            // The low bits of such a generator repeat quickly: unshifted, next() % 4 would cycle
            // within four calls. Dropping eight bits avoids that, and the fixed seed gives the
            // same text on each run of a build.
            return seed >> 8;
        };
        // The size is tested before a block is added, so the text ends slightly past 4 MiB.
        while (text.size() < 4 * 1024 * 1024) {
            text += "BT /F" + std::to_string(next() % 4 + 1) + " " + std::to_string(next() % 6 + 8) + " Tf ";
            text += std::to_string(next() % 600) + "." + std::to_string(next() % 100) + " " +
                    std::to_string(next() % 800) + " Td (";
            // The length, 5 to 44, is drawn once into n; drawing it in the condition would change
            // the limit at each step. The alphabet has 20 characters, none of which needs escaping
            // in a PDF string.
            for (int i = 0, n = static_cast<int>(next() % 40 + 5); i < n; ++i)
                text += "etaoin shrdlu cmfwyp"[next() % 20];
            text += ") Tj ET\n";
            if (next() % 7 == 0)
                text += "q 0.5 0 0 RG " + std::to_string(next() % 600) + " " + std::to_string(next() % 800) +
                        " 120 0.75 re S Q\n";
        }
        return text;
    }();
    return content;
}

const std::string& Compressed()
{
    static const std::string compressed = [] {
        const std::string& data = ContentStream();
        // The worst-case size for compress, which replaces it with the real length; the resize
        // below then cuts off the unused tail.
        uLongf size = compressBound(data.size());
        std::string result(size, '\0');
        compress(reinterpret_cast<Bytef*>(result.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                 data.size());
        result.resize(size);
        return result;
    }();
    return compressed;
}

void BM_FlateFilterDecode(benchmark::State& state)
{
    const std::string& compressed = Compressed();
    // Created outside the loop, so only decoding is timed.
    auto filter = quillan::PDFCreateStreamFilter("FlateDecode", nullptr);
    for (auto _ : state) {
        std::string decoded = filter->Decode(compressed);
        benchmark::DoNotOptimize(decoded.data());
        if (decoded.size() != ContentStream().size())
            state.SkipWithError("Flate filter output has the wrong size");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ContentStream().size()));
}
BENCHMARK(BM_FlateFilterDecode)->Unit(benchmark::kMillisecond);

// The floor: zlib alone, inflating into a buffer that already has the right size.
void BM_ZlibInflatePreallocated(benchmark::State& state)
{
    const std::string& compressed = Compressed();
    std::string buffer(ContentStream().size(), '\0');
    for (auto _ : state) {
        // The zeroed fields make zlib use its own allocator, and must be set before inflateInit2.
        z_stream stream{};
        inflateInit2(&stream, MAX_WBITS);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
        stream.avail_in = static_cast<uInt>(compressed.size());
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = static_cast<uInt>(buffer.size());
        // All the input and room for all the output are present, so one call can reach
        // Z_STREAM_END.
        const int status = inflate(&stream, Z_FINISH);
        // Comes before the status check, so zlib's state is freed on failure too.
        inflateEnd(&stream);
        benchmark::DoNotOptimize(buffer.data());
        if (status != Z_STREAM_END)
            state.SkipWithError("zlib inflate failed");
    }
    // Counts decompressed bytes, as the filter benchmark does, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ContentStream().size()));
}
BENCHMARK(BM_ZlibInflatePreallocated)->Unit(benchmark::kMillisecond);

} // namespace
