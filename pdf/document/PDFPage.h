#pragma once

#include "PDFPageTreeObject.h"
#include "PDFViewRotation.h"
#include "PDFParsedContent.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace quillan {

class TPDFPage;

// The content streams of a page, in order.
class TPDFPageContents : public TPDFObject {
public:
    std::string GetTypeName() const override { return "Contents"; }
    // Reads the page dictionary's Contents.
    void ReadProperties(TPDFReaderDictionary* dictionary) override;
    // Adds the streams of a Contents value: none or an empty dictionary give nothing, an
    // array one item per element that resolves to a stream, a stream one item; a reference
    // or a stream's dictionary is resolved and examined again.
    void ReadContentList(TPDFBase* value, TPDFCustomRepository* repository);

    // Each stream's decoded data in order, each followed by one space; the streams past
    // PDFMaxFilterOutput bytes of content in all are cut off.
    std::string GetData() const;
    const std::vector<TPDFPtr<TPDFStream>>& GetContentList() const { return FContentList; }

    // GetData() parsed with the resources on the first request and kept until the contents
    // are dropped. The caller's hold keeps the result alive.
    TPDFParsedContentPtr GetCommands(IPDFContentParser& parser, TPDFResources* resources);

    std::vector<TPDFPtr<TPDFStream>> FContentList;

private:
    std::mutex FCommandsLock;
    TPDFParsedContentPtr FCommands;
};

// What a page shows: its dictionary, content streams and transparency group. Built on first
// use and dropped when the page is packed.
class TPDFPageData : public TPDFObject {
public:
    std::string GetTypeName() const override { return "Page"; }
    void ReadProperties(TPDFReaderDictionary* dictionary) override;

    TPDFReaderDictionary* GetDictionary() const { return FDictionary.Get(); }
    TPDFPageContents* GetContents() const { return FContents.Get(); }
    // The page's Group when it is a dictionary; none otherwise.
    TPDFReaderDictionary* GetTransparencyGroup() const { return FTransparencyGroup.Get(); }
    // The resources of the page that owns this data (own or inherited).
    TPDFResources* GetResources() const;
    TPDFPage* GetPage() const;

    // Parses the page's content streams with the page's resources (own or inherited) unless
    // that was done already.
    void ExtractCommands(IPDFContentParser& parser);
    // The page's content, parsed on first request. Never none.
    TPDFParsedContentPtr GetCommands(IPDFContentParser& parser);

    // The page's annotations (Annots), read on the first request and kept with the data:
    // one object per annotation dictionary whose kind has a class, in the file's order.
    const std::vector<TPDFObjectPtr>& GetAnnotations();

private:
    std::mutex FAnnotationsLock;
    bool FAnnotationsRead = false;
    std::vector<TPDFObjectPtr> FAnnotations;
    TPDFPtr<TPDFReaderDictionary> FDictionary;
    TPDFPtr<TPDFPageContents> FContents;
    TPDFPtr<TPDFReaderDictionary> FTransparencyGroup;
};

// One page: its attributes are read at load, its data on first use. The page's lock
// serialises rendering, recognition and packing.
class TPDFPage : public TPDFPageTreeObject {
public:
    // Reads the attributes and sets up the deferred page data.
    void ReadProperties(TPDFReaderDictionary* dictionary) override;

    // The page data, built on first use (none when the dictionary's Type names no page-data
    // class). The caller's hold keeps it alive through a concurrent Pack.
    TPDFPtr<TPDFPageData> GetData();
    TPDFReaderDictionary* GetDictionary() const;

    // The part of the crop box inside the media box; the media box when there is no crop box
    // or it lies outside the media box. A media box that is missing or encloses no area is
    // taken as US Letter (612 x 792).
    TRectF GetBounds() const;
    // The bounds' absolute width and height, exchanged for a page turned by 90 or 270.
    TSizeF GetSize() const;
    int32_t GetNormalizedRotationAngle() const;
    // The page's rotation less the view's, normalised.
    int32_t CalculateRotationAngle(TPDFViewRotation viewAngle) const;
    // Device units per page unit at the resolution.
    TPointF UserSpaceFactor(TPointF dpi) const;
    // Hit-testing margins around text, in page units.
    TPointF GetTextExpansionFactor(TPointF scale) const;

    // Page space to device space, for a page drawn in screenBounds at the scale, and back.
    TPointF ToUserSpace(TPointF point, TPointF dpi, TPDFViewRotation viewAngle, const TRectF& screenBounds, TPointF scale) const;
    // Converts two corners, then orders them (Left <= Right, Top <= Bottom on the device).
    TRectF ToUserSpace(const TRectF& rect, TPointF dpi, TPDFViewRotation viewAngle, const TRectF& screenBounds, TPointF scale) const;
    TPointF FromUserSpace(TPointF point, TPointF dpi, TPDFViewRotation viewAngle, const TRectF& screenBounds, TPointF scale) const;
    // Converts the corners (Left, Top) and (Right, Bottom) as they are.
    TRectF FromUserSpace(const TRectF& rect, TPointF dpi, TPDFViewRotation viewAngle, const TRectF& screenBounds, TPointF scale) const;

    // Draws the page through the interpreter (a graphics device, a text recogniser) under the
    // page's lock, rotated and scaled as the parameters say.
    void Export(IPDFPageExporter& device, const TPDFExportParameters& parameters);

    // Runs the procedure under the page's lock: waiting for it, or, with tryLock, only when
    // the lock is free at once. Returns whether the procedure ran.
    bool LockAndExecute(const std::function<void()>& procedure, bool tryLock);
    // Whether a procedure runs under the lock right now.
    bool IsLocked() const { return FLocked.load(std::memory_order_relaxed) > 0; }

    // Drops the page data and packs the resources, then drops the recognised content; the
    // next use rebuilds them from the dictionaries.
    void Pack();

    // The text and image recognition results (built by the recognition layer), dropped by Pack.
    TPDFReferencedObject* GetRecognizedContentData() const { return FRecognizedContent.Get(); }
    void SetRecognizedContentData(TPDFReferencedObject* content) { FRecognizedContent = content; }

    // Told after each Pack.
    std::function<void(TPDFPage*)> FOnPack;

private:
    std::recursive_mutex FLock;
    std::atomic<int> FLocked{0};
    TPDFPtr<TPDFDeferredObject> FDeferredData;
    TPDFPtr<TPDFReferencedObject> FRecognizedContent;
};

using TPDFPagePtr = TPDFPtr<TPDFPage>;

// Registers the page-data and contents classes.
void PDFRegisterPageClasses();

} // namespace quillan
