#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quillan {

// Shrinks the string's buffer to its bytes when it holds noticeably more (one copy of the
// bytes, once).
inline void FontFileReleaseSpareCapacity(std::string& data)
{
    if (data.capacity() - data.size() > data.size() / 8 + 64)
        data.shrink_to_fit();
}

// The bytes of a font program, read-only once made and shared without copying between the
// font that read them, the file patched from them and the faces the platform draws them
// with, each of which may outlive the others.
class TFontFileBytes {
public:
    TFontFileBytes() = default;
    // Takes the bytes over, and gives back what their buffer holds beyond them: decoders
    // leave room to grow, and a document may keep thousands of programs for its lifetime.
    TFontFileBytes(std::string data)
    {
        if (data.empty())
            return;
        FontFileReleaseSpareCapacity(data);
        FData = std::make_shared<const std::string>(std::move(data));
    }

    operator std::string_view() const { return FData ? std::string_view(*FData) : std::string_view(); }
    bool empty() const { return !FData; }
    size_t size() const { return FData ? FData->size() : 0; }
    void clear() { FData.reset(); }
    // The bytes for another holder; none when empty.
    const std::shared_ptr<const std::string>& GetShared() const { return FData; }

    friend bool operator==(const TFontFileBytes& bytes, std::string_view other)
    {
        return std::string_view(bytes) == other;
    }

private:
    std::shared_ptr<const std::string> FData;
};

} // namespace quillan
