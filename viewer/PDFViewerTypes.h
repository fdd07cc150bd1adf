#pragma once

#include <algorithm>
#include <cstdint>

namespace quillan {

// An integer point in client pixels.
struct TViewerPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TViewerPoint&) const = default;
};

struct TViewerSize {
    int Width = 0;
    int Height = 0;
    bool operator==(const TViewerSize&) const = default;
};

// An integer rectangle in client pixels; Right and Bottom lie just outside it.
struct TViewerRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(TViewerPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    bool Contains(const TViewerRect& r) const
    {
        return r.Left >= Left && r.Right <= Right && r.Top >= Top && r.Bottom <= Bottom;
    }
    bool Intersects(const TViewerRect& r) const
    {
        return !IsEmpty() && !r.IsEmpty() && r.Left < Right && Left < r.Right && r.Top < Bottom && Top < r.Bottom;
    }
    void Offset(int dx, int dy)
    {
        Left += dx;
        Right += dx;
        Top += dy;
        Bottom += dy;
    }
    TViewerRect Inflated(int left, int top, int right, int bottom) const
    {
        return {Left - left, Top - top, Right + right, Bottom + bottom};
    }
    bool operator==(const TViewerRect&) const = default;
};

enum TPDFZoomMode : uint8_t { pzmNone, pzmPageWidth, pzmPages };

enum TPDFViewerViewStateChangeType : uint8_t { vsctNone, vsctRotation, vsctZooming, vsctSelecting, vsctScrolling };

// What lies under a point of the control, as bit flags.
enum TPDFViewerHitCode : int32_t {
    hcImage = 2,
    hcText = 4,
    hcHyperlink = 8,
    hcTextBox = 12,
    hcPageArea = 16,
    hcBackground = 32,
    hcSelectionFrame = 4096,
    hcTextHighlight = 8192,
    hcTextSelection = 16384,
    hcFindPanel = 32768,
    hcNavigationPaneSplitter = 65536,
};

// The keys the control acts on, independent of the window toolkit.
enum class TPreviewKey : uint8_t {
    Other,
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    Space,
    Plus,  // the main keyboard's plus or equals (one key on most layouts)
    Minus, // the main keyboard's minus or underscore
    KeypadPlus,
    KeypadMinus,
    A,
    C,
    F,
    P,
    F3,
};

enum TPreviewShiftState : uint8_t { ssNone = 0, ssShift = 1, ssCtrl = 2, ssAlt = 4 };

// Rounds half to even, as every rounding of the control does.
int PreviewRound(double value);
// value × numerator / denominator, rounded to nearest (halves away from zero); a zero
// denominator gives -1.
int PreviewMulDiv(int value, int numerator, int denominator);

} // namespace quillan
