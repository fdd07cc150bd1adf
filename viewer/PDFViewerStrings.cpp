#include "PDFViewerStrings.h"

#include <QHash>

namespace quillan {

namespace {

QString DefaultString(TPDFViewerStringKey key)
{
    switch (key) {
    case sPDFViewerPasswordDialogCaption:
        return QStringLiteral("Enter Password");
    case sPDFViewerPasswordDialogMessage:
        return QStringLiteral("This document is password protected. Enter a valid user or owner password to open it.");
    case sPDFViewerPasswordDialogPasswordCaption:
        return QStringLiteral("Password:");
    case sPDFViewerButtonOK:
        return QStringLiteral("OK");
    case sPDFViewerButtonCancel:
        return QStringLiteral("Cancel");
    case sPDFViewerNoPages:
        return QStringLiteral("There are no pages to display");
    case sPDFViewerPage:
        return QStringLiteral("&Page");
    case sPDFViewerFindPanelCaseSensitive:
        return QStringLiteral("Case Sensitive");
    case sPDFViewerFindPanelWholeWords:
        return QStringLiteral("Whole Words Only");
    case sPDFViewerFindPanelPrevious:
        return QStringLiteral("Previous");
    case sPDFViewerFindPanelNext:
        return QStringLiteral("Next");
    case sPDFViewerFindPanelOptions:
        return QStringLiteral("Options");
    case sPDFViewerFindPanelClose:
        return QStringLiteral("Close");
    case sPDFViewerFindPanelSearching:
        return QStringLiteral("Searching... %1%");
    case sPDFViewerFindNoMatches:
        return QStringLiteral("Finished searching the document. No matches were found.");
    case sPDFViewerFindNoMoreMatches:
        return QStringLiteral("Finished searching the document. No more matches were found.");
    }
    return {};
}

QHash<int, QString>& Overrides()
{
    static QHash<int, QString> overrides;
    return overrides;
}

} // namespace

QString PDFViewerString(TPDFViewerStringKey key)
{
    auto found = Overrides().constFind(key);
    return found != Overrides().constEnd() ? *found : DefaultString(key);
}

void PDFViewerSetString(TPDFViewerStringKey key, const QString& text)
{
    if (text.isEmpty())
        Overrides().remove(key);
    else
        Overrides().insert(key, text);
}

} // namespace quillan
