#pragma once

#include "PDFObject.h"
#include "PDFTarget.h"

namespace quillan {

class TPDFArray;
class TPDFCatalog;
class TPDFPage;

// A destination: a page and how to show it ([page /XYZ left top zoom], [page /Fit]...). One
// class per kind, registered under the kind's name.
class TPDFCustomDestination : public TPDFObject {
public:
    // The destination an object describes: an array, a dictionary with a D array, or a
    // reference to either; none for anything else or a kind without a class. An empty array,
    // and a kind given the wrong number of values, are format errors.
    static TPDFPtr<TPDFCustomDestination> Parse(TPDFCatalog* catalog, TPDFBase* object);

    // Reads the page object and the kind's values from the destination array.
    void ReadArray(const TPDFArray& array);
    TPDFTarget GetTarget();
    // The page the destination names, resolved on first use; none when the document has no
    // such page.
    TPDFPage* GetPage();
    // For a link, bookmark or action of this document: a destination that names its page by
    // index takes the page at that index.
    void UseIndexAsPage();

    TPDFCatalog* FCatalog = nullptr;
    // The first element until the page is resolved.
    TPDFBasePtr FPageObject;
    TPDFPage* FPage = nullptr;
    // The page index when the first element was a number, else -1.
    int32_t FPageIndex = -1;

protected:
    // The values after the kind's name (elements 2 on); count is the array's length.
    virtual void ReadParameters(const TPDFArray& array, int count) = 0;
    virtual TPDFTarget MakeTarget() = 0;
    // A top value limited to the height of the page's crop box.
    double CapTop(double top);

private:
    void ResolvePage();
    bool FPageResolved = false;
};

// [page /XYZ left top zoom]
class TPDFXYZDestination : public TPDFCustomDestination {
public:
    double FLeft = PDFInvalidValue;
    double FTop = PDFInvalidValue;
    double FZoom = PDFInvalidValue;

protected:
    void ReadParameters(const TPDFArray& array, int count) override;
    TPDFTarget MakeTarget() override;
};

// [page /Fit] and [page /FitB]
class TPDFFitDestination : public TPDFCustomDestination {
protected:
    void ReadParameters(const TPDFArray&, int) override {}
    TPDFTarget MakeTarget() override;
    virtual TPDFTargetMode GetMode() const { return tmFit; }
};

class TPDFFitBBoxDestination : public TPDFFitDestination {
protected:
    TPDFTargetMode GetMode() const override { return tmFitBBox; }
};

// [page /FitH top] and [page /FitBH top]
class TPDFFitHorizontallyDestination : public TPDFCustomDestination {
public:
    double FTop = PDFInvalidValue;

protected:
    void ReadParameters(const TPDFArray& array, int count) override;
    TPDFTarget MakeTarget() override;
    virtual TPDFTargetMode GetMode() const { return tmFitHorizontally; }
};

class TPDFFitBBoxHorizontallyDestination : public TPDFFitHorizontallyDestination {
protected:
    TPDFTargetMode GetMode() const override { return tmFitBBoxHorizontally; }
};

// [page /FitV left] and [page /FitBV left]
class TPDFFitVerticallyDestination : public TPDFCustomDestination {
public:
    double FLeft = PDFInvalidValue;

protected:
    void ReadParameters(const TPDFArray& array, int count) override;
    TPDFTarget MakeTarget() override;
    virtual TPDFTargetMode GetMode() const { return tmFitVertically; }
};

class TPDFFitBBoxVerticallyDestination : public TPDFFitVerticallyDestination {
protected:
    TPDFTargetMode GetMode() const override { return tmFitBBoxVertically; }
};

// [page /FitR left bottom right top]
class TPDFFitRectangleDestination : public TPDFCustomDestination {
public:
    double FLeft = PDFInvalidValue;
    double FBottom = PDFInvalidValue;
    double FRight = PDFInvalidValue;
    double FTop = PDFInvalidValue;

protected:
    void ReadParameters(const TPDFArray& array, int count) override;
    TPDFTarget MakeTarget() override;
};

void PDFRegisterDestinationClasses();

} // namespace quillan
