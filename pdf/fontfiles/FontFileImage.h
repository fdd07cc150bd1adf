#pragma once

#include "FontFileBytes.h"

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

// What an image holds; shared by its copies.
struct TFontFileImageState {
    TFontFileBytes Source;
    // A list, so that views of its strings stay valid when more are added.
    std::list<std::string> Copies;
    std::vector<std::string_view> Parts;
    size_t Size = 0;
    mutable std::once_flag JoinOnce;
    mutable std::string Joined;
};

// A written sfnt file held as the parts it is made of, one after another: the directory and
// the tables that were rewritten are held here, every table that was not is a view of the
// program it came from, which the image keeps alive. A large program that needed a new name
// or cmap is not copied to be registered; the file in one piece is made only when asked for.
// Read-only once made; copies share it.
class TFontFileImage {
public:
    TFontFileImage() = default;
    // A file that is these bytes as they are.
    TFontFileImage(TFontFileBytes bytes);

    bool empty() const { return !FState; }
    size_t size() const { return FState ? FState->Size : 0; }
    void clear() { FState.reset(); }
    // The parts in file order; empty when the image is.
    const std::vector<std::string_view>& GetParts() const;
    // What keeps the parts alive.
    std::shared_ptr<const void> GetOwner() const { return FState; }
    // The file in one piece, made on first request and kept.
    operator std::string_view() const;

    // Building: bytes the image keeps, the source its views point into, the parts in order.
    class TBuilder {
    public:
        explicit TBuilder(TFontFileBytes source);
        // A view of bytes that outlive the image: the source's, or constant ones.
        void AddView(std::string_view bytes);
        // Bytes the image keeps a copy of.
        void AddCopy(std::string bytes);
        TFontFileImage Finish();

    private:
        std::shared_ptr<TFontFileImageState> FState;
    };

private:
    std::shared_ptr<TFontFileImageState> FState;
};

} // namespace quillan
