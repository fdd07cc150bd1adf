#pragma once

#include <QString>

namespace quillan {

// The viewer's texts, looked up by key so that a translation can replace them.
enum TPDFViewerStringKey {
    sPDFViewerPasswordDialogCaption,
    sPDFViewerPasswordDialogMessage,
    sPDFViewerPasswordDialogPasswordCaption,
    sPDFViewerButtonOK,
    sPDFViewerButtonCancel,
    sPDFViewerNoPages,
    sPDFViewerPage,
    sPDFViewerFindPanelCaseSensitive,
    sPDFViewerFindPanelWholeWords,
    sPDFViewerFindPanelPrevious,
    sPDFViewerFindPanelNext,
    sPDFViewerFindPanelOptions,
    sPDFViewerFindPanelClose,
    sPDFViewerFindPanelSearching,
    sPDFViewerFindNoMatches,
    sPDFViewerFindNoMoreMatches,
};

QString PDFViewerString(TPDFViewerStringKey key);
// Replaces a text (a translation); an empty text restores the English default.
void PDFViewerSetString(TPDFViewerStringKey key, const QString& text);

} // namespace quillan
