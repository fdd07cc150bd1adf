#pragma once

#include "PDFViewerTypes.h"
#include "pdf/document/PDFViewRotation.h"

#include <cstdint>
#include <vector>

namespace quillan {

// One entry of the back/forward history: what the view showed, and when.
struct TPDFViewerViewState {
    TPDFViewerViewStateChangeType FChangeType = vsctNone;
    int FCurrentPageIndex = 0;
    TPDFViewRotation FRotationAngle = ra0;
    TViewerPoint FScrollPosition;
    // Milliseconds since the epoch of the system clock.
    int64_t FTimeStamp = 0;
    int FZoomFactor = 100;
    TPDFZoomMode FZoomMode = pzmNone;

    // Equal in everything but the time.
    bool IsEqual(const TPDFViewerViewState& other) const;
    // Part of the same gesture as an earlier entry: a zoom, selection or scroll of the same
    // kind, on the same day, less than 2001 ms after it.
    bool IsSameGesture(const TPDFViewerViewState& earlier) const;
};

// The view states the user can go back and forward through. A quick series of zoom or
// scroll steps keeps only its latest state.
class TPDFViewerViewStateHistory {
public:
    static constexpr int64_t GestureInterval = 2001;

    void Add(const TPDFViewerViewState& state);
    // Starts again with a single entry.
    void Clear(const TPDFViewerViewState& present);

    bool CanGoBack() const { return FCurrentViewStateIndex > 0; }
    bool CanGoForward() const { return FCurrentViewStateIndex + 1 < static_cast<int>(FStates.size()); }
    // Moves the index by one; false when it cannot move.
    bool GoBack();
    bool GoForward();

    const TPDFViewerViewState* GetCurrent() const;
    int GetCurrentIndex() const { return FCurrentViewStateIndex; }
    int GetCount() const { return static_cast<int>(FStates.size()); }
    const TPDFViewerViewState& GetState(int index) const { return FStates.at(static_cast<size_t>(index)); }

    // While locked (restoring an entry) nothing is recorded.
    void Lock() { ++FLockCount; }
    void Unlock() { --FLockCount; }
    bool IsLocked() const { return FLockCount > 0; }

private:
    std::vector<TPDFViewerViewState> FStates;
    int FCurrentViewStateIndex = -1;
    int FLockCount = 0;
};

} // namespace quillan
