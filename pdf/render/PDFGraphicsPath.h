#pragma once

#include "pdf/common/PDFGeometry.h"
#include "pdf/common/PDFTransformationMatrix.h"
#include "platform/PDFCanvas.h"

#include <memory>
#include <vector>

namespace quillan {

// One segment of a subpath, ending at FEndPoint.
class TPDFGraphicsPathSegment {
public:
    explicit TPDFGraphicsPathSegment(TPointF endPoint) : FEndPoint(endPoint) {}
    virtual ~TPDFGraphicsPathSegment() = default;

    // A straight line.
    virtual bool GetFlat() const = 0;
    virtual void Transform(const TPDFTransformationMatrix& matrix) { FEndPoint = matrix.TransformPoint(FEndPoint); }
    // Adds the segment to the canvas path with its points mapped by the device matrix.
    virtual void AppendTo(TCanvasPath& path, const TPDFTransformationMatrix& device) const = 0;
    virtual std::unique_ptr<TPDFGraphicsPathSegment> Clone() const = 0;

    TPointF FEndPoint;
};

class TPDFLineGraphicsPathSegment final : public TPDFGraphicsPathSegment {
public:
    using TPDFGraphicsPathSegment::TPDFGraphicsPathSegment;
    bool GetFlat() const override { return true; }
    void AppendTo(TCanvasPath& path, const TPDFTransformationMatrix& device) const override;
    std::unique_ptr<TPDFGraphicsPathSegment> Clone() const override;
};

class TPDFBezierGraphicsPathSegment final : public TPDFGraphicsPathSegment {
public:
    TPDFBezierGraphicsPathSegment(TPointF controlPoint1, TPointF controlPoint2, TPointF endPoint)
        : TPDFGraphicsPathSegment(endPoint), FControlPoint1(controlPoint1), FControlPoint2(controlPoint2)
    {
    }
    bool GetFlat() const override { return false; }
    void Transform(const TPDFTransformationMatrix& matrix) override;
    void AppendTo(TCanvasPath& path, const TPDFTransformationMatrix& device) const override;
    std::unique_ptr<TPDFGraphicsPathSegment> Clone() const override;

    TPointF FControlPoint1;
    TPointF FControlPoint2;
};

// One subpath: a start point and the segments that follow it.
class TPDFGraphicsPath {
public:
    explicit TPDFGraphicsPath(TPointF startPoint) : FStartPoint(startPoint) {}
    TPDFGraphicsPath(const TPDFGraphicsPath& other);
    virtual ~TPDFGraphicsPath() = default;
    TPDFGraphicsPath& operator=(const TPDFGraphicsPath&) = delete;

    // Only straight lines, each keeping x or y; for filling the subpath must also come back
    // to its start, so that its edges all lie on pixel rows and columns.
    virtual bool IsFlat(bool isFilling) const;
    virtual void Transform(const TPDFTransformationMatrix& matrix);
    virtual std::unique_ptr<TPDFGraphicsPath> Clone() const { return std::make_unique<TPDFGraphicsPath>(*this); }
    virtual bool IsRectangular() const { return false; }

    TPointF GetEndPoint() const { return FSegments.empty() ? FStartPoint : FSegments.back()->FEndPoint; }
    void AddSegment(std::unique_ptr<TPDFGraphicsPathSegment> segment) { FSegments.push_back(std::move(segment)); }
    // Appends a line back to the start when the subpath does not end there, and marks it closed.
    void Close();

    TPointF FStartPoint;
    std::vector<std::unique_ptr<TPDFGraphicsPathSegment>> FSegments;
    bool FIsClosed = false;
};

// A subpath made by re: the four corners, closed, and the rectangle itself.
class TPDFRectangularGraphicsPath final : public TPDFGraphicsPath {
public:
    TPDFRectangularGraphicsPath(float x, float y, float width, float height);
    TPDFRectangularGraphicsPath(const TPDFRectangularGraphicsPath& other) = default;

    bool IsFlat(bool /*isFilling*/) const override { return true; }
    void Transform(const TPDFTransformationMatrix& matrix) override;
    std::unique_ptr<TPDFGraphicsPath> Clone() const override { return std::make_unique<TPDFRectangularGraphicsPath>(*this); }
    bool IsRectangular() const override { return true; }

    // Left <= Right and Bottom <= Top in the coordinates the subpath is in.
    TRectF FRectangle;
};

using TPDFGraphicsPaths = std::vector<std::unique_ptr<TPDFGraphicsPath>>;

// Turns subpaths (already mapped by the CTM) into a canvas path in device pixels.
class TPDFGraphicsPathBuilder {
public:
    // device maps the page's rotated space to pixels; useRectangles allows the rectangle
    // rule; rotated is true when the page is turned by 90 or 270 degrees.
    TPDFGraphicsPathBuilder(const TPDFTransformationMatrix& device, bool useRectangles, bool rotated)
        : FDevice(device), FUseRectangularGraphicsPath(useRectangles), FRotated(rotated)
    {
    }

    // Whether the rectangle rule may apply: at most one subpath and an axis-aligned CTM.
    static bool CanUseRectangles(const TPDFGraphicsPaths& paths, const TPDFTransformationMatrix& ctm);

    TCanvasPath CreatePath(const TPDFGraphicsPaths& paths, TCanvasFillRule fillRule) const;
    // Adds one subpath to the canvas path.
    void AppendPath(TCanvasPath& path, const TPDFGraphicsPath& subpath) const;
    // A rectangular subpath as device pixels, at least one pixel wide and high.
    TRectF GetDeviceRectangle(const TPDFRectangularGraphicsPath& subpath) const;
    bool GetUseRectangularGraphicsPath() const { return FUseRectangularGraphicsPath; }

private:
    TPointF ToDevice(TPointF point) const;

    TPDFTransformationMatrix FDevice;
    bool FUseRectangularGraphicsPath;
    bool FRotated;
};

// The bounds of the canvas path's points (control points included).
TRectF PDFGetPathBounds(const TCanvasPath& path);

} // namespace quillan
