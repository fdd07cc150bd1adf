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
    sPDFViewerPropertiesCaption,
    sPDFViewerPropertiesDescription,
    sPDFViewerPropertiesFile,
    sPDFViewerPropertiesTitle,
    sPDFViewerPropertiesAuthor,
    sPDFViewerPropertiesSubject,
    sPDFViewerPropertiesKeywords,
    sPDFViewerPropertiesRevision,
    sPDFViewerPropertiesCreated,
    sPDFViewerPropertiesModified,
    sPDFViewerPropertiesApplication,
    sPDFViewerPropertiesAdvanced,
    sPDFViewerPropertiesProducer,
    sPDFViewerPropertiesVersion,
    sPDFViewerPropertiesLocation,
    sPDFViewerPropertiesFileSize,
    sPDFViewerPropertiesPageCount,
    sPDFViewerPropertiesPageSize,
    sPDFViewerUnitBytes,
    sPDFViewerUnitKB,
    sPDFViewerUnitMB,
    sPDFViewerUnitGB,
    sPDFViewerUnitInches,
    sPDFViewerOpenLinkCaption,
    sPDFViewerOpenLinkQuestion,
    sPDFViewerOpenFileQuestion,
    sPDFViewerBookmarks,
    sPDFViewerPageThumbnails,
};

QString PDFViewerString(TPDFViewerStringKey key);
// Replaces a text (a translation); an empty text restores the English default.
void PDFViewerSetString(TPDFViewerStringKey key, const QString& text);

} // namespace quillan
