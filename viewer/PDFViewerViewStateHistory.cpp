/*
 * Keeps a list of view states and an index to the current one. Add drops the entries ahead of the
 * index, then appends the new state or lets it replace the current one within a gesture. Going
 * back or forward moves only the index.
 */
#include "PDFViewerViewStateHistory.h"

namespace quillan {

namespace {

constexpr int64_t MillisecondsPerDay = 86400000;

int64_t DayOf(int64_t timeStamp)
{
    // Rounds down rather than toward zero, so time stamp -1 falls on day -1, not day 0.
    return timeStamp >= 0 ? timeStamp / MillisecondsPerDay : (timeStamp + 1) / MillisecondsPerDay - 1;
}

} // namespace

bool TPDFViewerViewState::IsEqual(const TPDFViewerViewState& other) const
{
    return FChangeType == other.FChangeType && FRotationAngle == other.FRotationAngle &&
           FZoomFactor == other.FZoomFactor && FZoomMode == other.FZoomMode &&
           FCurrentPageIndex == other.FCurrentPageIndex && FScrollPosition == other.FScrollPosition;
}

bool TPDFViewerViewState::IsSameGesture(const TPDFViewerViewState& earlier) const
{
    if (FChangeType != earlier.FChangeType)
        return false;
    if (FChangeType != vsctZooming && FChangeType != vsctSelecting && FChangeType != vsctScrolling)
        return false;
    const int64_t elapsed = FTimeStamp - earlier.FTimeStamp;
    return DayOf(FTimeStamp) == DayOf(earlier.FTimeStamp) && elapsed >= 0 &&
           elapsed < TPDFViewerViewStateHistory::GestureInterval;
}

void TPDFViewerViewStateHistory::Add(const TPDFViewerViewState& state)
{
    if (IsLocked())
        return;
    const TPDFViewerViewState* current = GetCurrent();
    if (current && state.IsEqual(*current))
        return;
    // Stepping back makes the new state replace the current one: index 2 goes to 1 and returns to
    // 2, and the resize keeps entries 0 and 1. Entry 0 is never replaced this way.
    if (current && state.IsSameGesture(*current) && FCurrentViewStateIndex > 0)
        --FCurrentViewStateIndex;
    ++FCurrentViewStateIndex;
    FStates.resize(static_cast<size_t>(FCurrentViewStateIndex));
    // After a replacement the gesture may have returned to the entry before it; that entry becomes
    // current again and no duplicate is added.
    if (FCurrentViewStateIndex > 0 && state.IsEqual(FStates.back())) {
        --FCurrentViewStateIndex;
        return;
    }
    FStates.push_back(state);
}

void TPDFViewerViewStateHistory::Clear(const TPDFViewerViewState& present)
{
    FStates.clear();
    TPDFViewerViewState first = present;
    first.FChangeType = vsctNone;
    FStates.push_back(first);
    FCurrentViewStateIndex = 0;
}

bool TPDFViewerViewStateHistory::GoBack()
{
    if (!CanGoBack())
        return false;
    --FCurrentViewStateIndex;
    return true;
}

bool TPDFViewerViewStateHistory::GoForward()
{
    if (!CanGoForward())
        return false;
    ++FCurrentViewStateIndex;
    return true;
}

// The pointer leads into the vector, so a later Add or Clear can invalidate it.
const TPDFViewerViewState* TPDFViewerViewStateHistory::GetCurrent() const
{
    if (FCurrentViewStateIndex < 0 || FCurrentViewStateIndex >= static_cast<int>(FStates.size()))
        return nullptr;
    return &FStates[static_cast<size_t>(FCurrentViewStateIndex)];
}

} // namespace quillan
