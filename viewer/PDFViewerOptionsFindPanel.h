/*
 * Holds the find panel's settings and packs those a search needs into
 * TPDFDocumentTextSearchOptions. The public fields change without side effects, while the setters
 * for text, case, whole words, accents and highlighting go through Change, which can clear the
 * running search.
 */
#pragma once

#include "pdf/text/PDFDocumentTextSearch.h"

#include <cstdint>
#include <functional>
#include <string>

namespace quillan {

enum TPDFViewerFindPanelAlignment : uint8_t {
    fpalTopClient,
    fpalTopRight,
    fpalTopCenter,
    fpalTopLeft,
    fpalBottomClient,
    fpalBottomRight,
    fpalBottomCenter,
    fpalBottomLeft,
};

enum TPDFViewerFindPanelAnimation : uint8_t { fpaSlide, fpaFade };

enum TPDFViewerFindPanelDisplayMode : uint8_t { fpdmManual, fpdmAlways, fpdmNever };

// How the find panel looks and searches. A change of what a search compares (the text, case,
// whole words, highlighting) while matches are highlighted starts the next search afresh.
class TPDFViewerOptionsFindPanel {
public:
    TPDFViewerFindPanelAlignment Alignment = fpalTopClient;
    TPDFViewerFindPanelAnimation Animation = fpaSlide;
    TPDFViewerFindPanelDisplayMode DisplayMode = fpdmManual;
    bool ClearSearchStringOnClose = false;
    bool ShowCloseButton = true;
    bool ShowNextButton = true;
    bool ShowOptionsButton = true;
    bool ShowPreviousButton = true;
    // Goes into GetSearchOptions, but as a plain field it does not clear the search when it
    // changes.
    TPDFDocumentTextSearchDirection Direction = tsdForward;

    int GetAnimationTime() const { return FAnimationTime; }
    // Negative times become 0.
    void SetAnimationTime(int milliseconds) { FAnimationTime = milliseconds < 0 ? 0 : milliseconds; }
    bool GetCaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value) { Change(FCaseSensitive, value); }
    bool GetWholeWords() const { return FWholeWords; }
    void SetWholeWords(bool value) { Change(FWholeWords, value); }
    bool GetIgnoreAccents() const { return FIgnoreAccents; }
    void SetIgnoreAccents(bool value) { Change(FIgnoreAccents, value); }
    bool GetHighlightSearchResults() const { return FHighlightSearchResults; }
    void SetHighlightSearchResults(bool value) { Change(FHighlightSearchResults, value); }
    // UTF-8.
    const std::string& GetSearchString() const { return FSearchString; }
    void SetSearchString(const std::string& value) { Change(FSearchString, value); }

    // The values are matched by position, so their order has to follow the options type.
    TPDFDocumentTextSearchOptions GetSearchOptions() const { return {FCaseSensitive, Direction, FWholeWords, FIgnoreAccents}; }

    // Clears the viewer's text search.
    std::function<void()> FOnClearSearch;

private:
    template <typename T> void Change(T& field, const T& value)
    {
        // Setting the same value again leaves the current matches alone.
        if (field == value)
            return;
        field = value;
        // Tested after the new value is stored. Turning highlighting on therefore clears the
        // search and turning it off does not, and the callback already sees the new settings.
        if (FHighlightSearchResults && FOnClearSearch)
            FOnClearSearch();
    }

    int FAnimationTime = 200;
    bool FCaseSensitive = false;
    bool FWholeWords = false;
    bool FIgnoreAccents = false;
    bool FHighlightSearchResults = false;
    std::string FSearchString;
};

} // namespace quillan
