#pragma once

#include "pdf/codecs/JPXException.h"
#include "pdf/common/PDFBigEndianReader.h"

namespace quillan {

// A reader over JPEG 2000 boxes and marker segments: a read past the end is a damaged image.
class TJPXStreamReader : public TBigEndianReader {
public:
    explicit TJPXStreamReader(std::string_view data) : TBigEndianReader(data, [] { throw EJPXException(); }) {}
};

} // namespace quillan
