/*
 * Supplies the viewer's user-visible texts by key: captions, menu items, units, prompts and search
 * status. DefaultString holds the built-in English text for a key, and it is handed to
 * TPDFStringTable as a template argument, so the table can call it without any registration step
 * at start-up. The two public functions are thin entries to that table, one reading a text and the
 * other setting it. Texts with %1 or %2 are patterns in the form QString::arg fills, and whoever
 * fetches them has to put the values in.
 */
#include "PDFViewerStrings.h"

#include "PDFStringTable.h"

namespace quillan {

namespace {

// QStringLiteral lays the characters out at compile time, so handing out a default neither
// converts nor allocates. The function keeps no state and gives the same text for a key each time.
// A new key needs its own case here, or its default is a null string.
QString DefaultString(TPDFViewerStringKey key)
{
    // There is no default label, so a compiler that checks switches over enums can report a key
    // that has no case.
    switch (key) {
    case sPDFViewerPasswordDialogCaption:
        return QStringLiteral("Enter Password");
    case sPDFViewerPasswordDialogMessage:
        return QStringLiteral("This document is password protected. Enter a valid user or owner password to open it.");
    case sPDFViewerPasswordDialogPasswordCaption:
        return QStringLiteral("Password:");
    case sPDFViewerPasswordDialogWrongPassword:
        return QStringLiteral("The password you supplied is not correct.");
    case sPDFViewerButtonOK:
        return QStringLiteral("OK");
    case sPDFViewerButtonCancel:
        return QStringLiteral("Cancel");
    case sPDFViewerNoPages:
        return QStringLiteral("There are no pages to display");
    case sPDFViewerPage:
        // In Qt menus and buttons the ampersand marks the next letter as the mnemonic, here P.
        // Drawn as plain text it would show up as a character.
        return QStringLiteral("&Page");
    case sPDFViewerPropertiesCaption:
        return QStringLiteral("Document Properties");
    case sPDFViewerPropertiesDescription:
        return QStringLiteral("Description");
    case sPDFViewerPropertiesFile:
        return QStringLiteral("File:");
    case sPDFViewerPropertiesTitle:
        return QStringLiteral("Title:");
    case sPDFViewerPropertiesAuthor:
        return QStringLiteral("Author:");
    case sPDFViewerPropertiesSubject:
        return QStringLiteral("Subject:");
    case sPDFViewerPropertiesKeywords:
        return QStringLiteral("Keywords:");
    case sPDFViewerPropertiesRevision:
        return QStringLiteral("Revision");
    case sPDFViewerPropertiesCreated:
        return QStringLiteral("Created:");
    case sPDFViewerPropertiesModified:
        return QStringLiteral("Modified:");
    case sPDFViewerPropertiesApplication:
        return QStringLiteral("Application:");
    case sPDFViewerPropertiesAdvanced:
        return QStringLiteral("Advanced");
    case sPDFViewerPropertiesProducer:
        return QStringLiteral("Producer:");
    case sPDFViewerPropertiesVersion:
        return QStringLiteral("Version:");
    case sPDFViewerPropertiesLocation:
        return QStringLiteral("Location:");
    case sPDFViewerPropertiesFileSize:
        return QStringLiteral("File Size:");
    case sPDFViewerPropertiesPageCount:
        return QStringLiteral("Number of Pages:");
    case sPDFViewerPropertiesPageSize:
        return QStringLiteral("Page Size:");
    case sPDFViewerUnitBytes:
        // The unit texts have neither a number marker nor a leading space, so code that joins 12
        // and KB has to add the separator itself.
        return QStringLiteral("Bytes");
    case sPDFViewerUnitKB:
        return QStringLiteral("KB");
    case sPDFViewerUnitMB:
        return QStringLiteral("MB");
    case sPDFViewerUnitGB:
        return QStringLiteral("GB");
    case sPDFViewerUnitInches:
        return QStringLiteral("in");
    case sPDFViewerOpenLinkCaption:
        return QStringLiteral("Open Link");
    case sPDFViewerOpenLinkQuestion:
        // The two adjacent literals join into one string; the space after "program." keeps the
        // sentences apart.
        return QStringLiteral("The document links to\n\n%1\n\nwhich is not a web address and may start a program. "
                              "Open it?");
    case sPDFViewerMenuSelectTool:
        return QStringLiteral("Select Tool");
    case sPDFViewerMenuHandTool:
        return QStringLiteral("Hand Tool");
    case sPDFViewerMenuZoomIn:
        return QStringLiteral("Zoom In");
    case sPDFViewerMenuZoomOut:
        return QStringLiteral("Zoom Out");
    case sPDFViewerMenuActualSize:
        return QStringLiteral("Actual Size");
    case sPDFViewerMenuZoomToPageLevel:
        return QStringLiteral("Zoom to Page Level");
    case sPDFViewerMenuFitWidth:
        return QStringLiteral("Fit Width");
    case sPDFViewerMenuPreviousView:
        return QStringLiteral("Previous View");
    case sPDFViewerMenuNextView:
        return QStringLiteral("Next View");
    case sPDFViewerMenuRotateClockwise:
        return QStringLiteral("Rotate Clockwise");
    case sPDFViewerMenuRotateCounterclockwise:
        return QStringLiteral("Rotate Counterclockwise");
    case sPDFViewerMenuPrint:
        return QStringLiteral("Print...");
    case sPDFViewerMenuFind:
        return QStringLiteral("Find");
    case sPDFViewerMenuSelectAll:
        return QStringLiteral("Select All");
    case sPDFViewerMenuDocumentProperties:
        return QStringLiteral("Document Properties...");
    case sPDFViewerMenuCopyImage:
        return QStringLiteral("Copy Image");
    case sPDFViewerMenuCopy:
        return QStringLiteral("Copy");
    case sPDFViewerMenuGoToBookmark:
        return QStringLiteral("Go to Bookmark");
    case sPDFViewerMenuPrintPages:
        return QStringLiteral("Print Page(s)");
    case sPDFViewerMenuPrintSections:
        return QStringLiteral("Print Section(s)");
    case sPDFViewerMenuExpandCurrentBookmark:
        return QStringLiteral("Expand Current Bookmark");
    case sPDFViewerMenuCollapseTopLevelBookmarks:
        return QStringLiteral("Collapse Top-Level Bookmarks");
    case sPDFViewerMenuExpandTopLevelBookmarks:
        return QStringLiteral("Expand Top-Level Bookmarks");
    case sPDFViewerMenuHideAfterUse:
        return QStringLiteral("Hide After Use");
    case sPDFViewerMenuTextSize:
        return QStringLiteral("Text Size");
    case sPDFViewerMenuSmall:
        return QStringLiteral("Small");
    case sPDFViewerMenuMedium:
        return QStringLiteral("Medium");
    case sPDFViewerMenuLarge:
        return QStringLiteral("Large");
    case sPDFViewerMenuEnlargeThumbnails:
        return QStringLiteral("Enlarge Page Thumbnails");
    case sPDFViewerMenuReduceThumbnails:
        return QStringLiteral("Reduce Page Thumbnails");
    case sPDFViewerBookmarkOptions:
        // Same word as sPDFViewerFindPanelOptions, but under its own key, so either text can
        // change without the other.
        return QStringLiteral("Options");
    case sPDFViewerBookmarks:
        return QStringLiteral("Bookmarks");
    case sPDFViewerPageThumbnails:
        return QStringLiteral("Pages");
    case sPDFViewerOpenManyQuestion:
        // The count is %1 and the list %2, so chained arg calls insert the list last. In the other
        // order, a sequence such as %20 in an address could be taken for a marker by the next arg
        // call. Just one line break follows %2: a list whose last entry ends with its own break
        // still leaves a blank line before the question.
        return QStringLiteral("This link would open %1 addresses, files or programs:\n\n%2\nOpen them all?");
    case sPDFViewerOpenFileQuestion:
        return QStringLiteral("The document asks to open\n\n%1\n\nOpening a file may start a program. Open it?");
    case sPDFViewerFindPanelCaseSensitive:
        return QStringLiteral("Case Sensitive");
    case sPDFViewerFindPanelWholeWords:
        return QStringLiteral("Whole Words Only");
    case sPDFViewerFindPanelIgnoreAccents:
        return QStringLiteral("Ignore Accents");
    case sPDFViewerFindPanelPrevious:
        return QStringLiteral("Previous");
    case sPDFViewerFindPanelNext:
        return QStringLiteral("Next");
    case sPDFViewerFindPanelOptions:
        return QStringLiteral("Options");
    case sPDFViewerFindPanelClose:
        return QStringLiteral("Close");
    case sPDFViewerFindPanelSearching:
        // The last percent sign has no digit after it, so arg leaves it alone: 45 gives
        // "Searching... 45%".
        return QStringLiteral("Searching... %1%");
    case sPDFViewerFindPanelMatchOf:
        return QStringLiteral("%1 of %2");
    case sPDFViewerFindPanelMatchOfCounting:
        // Matches sPDFViewerFindPanelMatchOf except for the closing ellipsis, written as an escape
        // to keep the source ASCII: 3 and 17 give "3 of 17" there and the same with the ellipsis
        // here.
        return QStringLiteral("%1 of %2\u2026");
    case sPDFViewerFindPanelMatchesCounting:
        return QStringLiteral("%1 matches\u2026");
    case sPDFViewerFindNoMatches:
        return QStringLiteral("Finished searching the document. No matches were found.");
    case sPDFViewerFindNoMoreMatches:
        return QStringLiteral("Finished searching the document. No more matches were found.");
    }
    // Reached for a value without a case, such as an integer cast to the key type. The result is a
    // null QString, for which isEmpty is also true; without this line control would run off the
    // end of a function that must return a value.
    return {};
}

} // namespace

// The result is returned by value, so a string fetched earlier stays as it was when
// PDFViewerSetString is called later; a caption that should follow the change has to be fetched
// again.
QString PDFViewerString(TPDFViewerStringKey key)
{
    return TPDFStringTable<TPDFViewerStringKey, DefaultString>::Get(key);
}

void PDFViewerSetString(TPDFViewerStringKey key, const QString& text)
{
    // The template arguments must be the same as in PDFViewerString. Another key type or default
    // function would name a different class, with static members of its own.
    TPDFStringTable<TPDFViewerStringKey, DefaultString>::Set(key, text);
}

} // namespace quillan
