#include "FontFileImage.h"

namespace quillan {

TFontFileImage::TFontFileImage(TFontFileBytes bytes)
{
    if (bytes.empty())
        return;
    TBuilder builder(bytes);
    builder.AddView(bytes);
    *this = builder.Finish();
}

const std::vector<std::string_view>& TFontFileImage::GetParts() const
{
    static const std::vector<std::string_view> none;
    return FState ? FState->Parts : none;
}

TFontFileImage::operator std::string_view() const
{
    if (!FState)
        return {};
    if (FState->Parts.size() == 1)
        return FState->Parts.front();
    std::call_once(FState->JoinOnce, [state = FState.get()] {
        state->Joined.reserve(state->Size);
        for (std::string_view part : state->Parts)
            state->Joined.append(part);
    });
    return FState->Joined;
}

TFontFileImage::TBuilder::TBuilder(TFontFileBytes source) : FState(std::make_shared<TFontFileImageState>())
{
    FState->Source = std::move(source);
}

void TFontFileImage::TBuilder::AddView(std::string_view bytes)
{
    if (bytes.empty())
        return;
    FState->Parts.push_back(bytes);
    FState->Size += bytes.size();
}

void TFontFileImage::TBuilder::AddCopy(std::string bytes)
{
    if (bytes.empty())
        return;
    AddView(FState->Copies.emplace_back(std::move(bytes)));
}

TFontFileImage TFontFileImage::TBuilder::Finish()
{
    TFontFileImage image;
    if (FState->Size > 0)
        image.FState = std::move(FState);
    FState.reset();
    return image;
}

} // namespace quillan
