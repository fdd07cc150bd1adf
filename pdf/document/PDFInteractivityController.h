#pragma once

#include "PDFTarget.h"

#include <string>

namespace quillan {

// What actions ask of the viewer that runs them.
class IPDFInteractivityController {
public:
    virtual void ShowDocumentPosition(const TPDFTarget& target) = 0;
    virtual void OpenUri(const std::string& uri) = 0;
    // A file or program outside the document (Launch, GoToR): the viewer decides whether to
    // open it at all.
    virtual void OpenFile(const std::string& fileName) = 0;
    virtual void GoToFirstPage() = 0;
    virtual void GoToLastPage() = 0;
    virtual void GoToNextPage() = 0;
    virtual void GoToPrevPage() = 0;

protected:
    ~IPDFInteractivityController() = default;
};

} // namespace quillan
