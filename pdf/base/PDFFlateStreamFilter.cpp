#include "PDFFlateStreamFilter.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace quillan {

namespace {

// Inflated bytes are handed on in pieces of this size: small enough to stay in the cache
// between inflating and being used.
constexpr size_t ChunkSize = 64 * 1024;

} // namespace

void TPDFFlateStreamFilter::PerformDecode(std::string_view data, std::string& result)
{
    result.clear();
    TPDFStringByteSink sink(result);
    PerformDecodeTo(data, sink);
}

void TPDFFlateStreamFilter::PerformDecodeTo(std::string_view data, IPDFByteSink& sink)
{
    if (data.empty())
        return;
    z_stream stream{};
    if (inflateInit2(&stream, MAX_WBITS) != Z_OK)
        return;

    const size_t cap = PDFGetMaxFilterOutput();
    const auto chunk = std::make_unique_for_overwrite<uint8_t[]>(ChunkSize);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    size_t inputLeft = data.size();
    size_t produced = 0;
    while (produced < cap) {
        // zlib counts in 32-bit units; feed it at most that much at a time.
        const uInt inputChunk = static_cast<uInt>(std::min<size_t>(inputLeft, std::numeric_limits<uInt>::max()));
        const uInt outputChunk = static_cast<uInt>(std::min(ChunkSize, cap - produced));
        stream.avail_in = inputChunk;
        stream.next_out = chunk.get();
        stream.avail_out = outputChunk;

        const int status = inflate(&stream, Z_NO_FLUSH);
        const size_t count = outputChunk - stream.avail_out;
        produced += count;
        inputLeft -= inputChunk - stream.avail_in;
        if (count > 0 && !sink.Write(chunk.get(), count))
            break;

        if (status == Z_STREAM_END)
            break;
        // A data error, a preset dictionary we cannot supply, or input that ends before
        // the stream does: keep what has been inflated so far.
        if (status != Z_OK && status != Z_BUF_ERROR)
            break;
        if (stream.avail_out != 0 && inputLeft == 0)
            break;
        if (status == Z_BUF_ERROR && stream.avail_out != 0)
            break;
    }
    inflateEnd(&stream);
}

} // namespace quillan
