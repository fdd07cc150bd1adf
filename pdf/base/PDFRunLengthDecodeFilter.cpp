#include "PDFRunLengthDecodeFilter.h"

#include <algorithm>

namespace quillan {

void TPDFRunLengthDecodeFilter::DoDecode(std::string_view data, std::string& result)
{
    result.clear();
    size_t position = 0;
    const size_t cap = PDFGetMaxFilterOutput();
    while (position < data.size() && result.size() < cap) {
        const auto length = static_cast<uint8_t>(data[position++]);
        if (length == 128)
            break;
        const size_t room = cap - result.size();
        if (length < 128) {
            // A literal run cut short by the end of the data keeps the bytes that are there.
            const size_t available = std::min<size_t>(length + 1, data.size() - position);
            result.append(data.substr(position, std::min(available, room)));
            position += available;
        } else {
            if (position >= data.size())
                break;
            result.append(std::min<size_t>(257 - length, room), data[position++]);
        }
    }
}

} // namespace quillan
