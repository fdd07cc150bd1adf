/*
 * Carries out a link's or bookmark's operation by moving the viewer or handing an address or file
 * to the desktop. Execute shows the destination, then passes this object to the action chain,
 * which works through the overridden methods. An address goes through PDFClassifyUri, the host's
 * click hook, a question where needed, and then Open; a file name goes straight to the question.
 * The viewer and the desktop are held by reference, so both must outlive the controller.
 */
#include "PDFViewerInteractivityController.h"

#include "PDFCustomViewer.h"
#include "PDFViewerStrings.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFOutline.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

namespace quillan {

TPDFLinkSafety PDFClassifyUri(const QString& uri)
{
    const QString trimmed = uri.trimmed();
    if (trimmed.isEmpty())
        return TPDFLinkSafety::Refuse;
    const QUrl url(trimmed);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("javascript"))
        return TPDFLinkSafety::Refuse;
    // Without a host, as in a bare "http:", a web scheme falls through to Ask.
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return TPDFLinkSafety::Open;
    if (scheme == QLatin1String("mailto"))
        return TPDFLinkSafety::Open;
    // Text with no scheme ends here too, as do schemes such as file.
    return TPDFLinkSafety::Ask;
}

QString PDFDescribeOperation(const TPDFInteractiveOperation& operation)
{
    // A null action fails both casts, so an operation with only a destination goes on to its
    // target.
    const TPDFCustomAction* action = operation.Action.Get();
    if (const auto* uri = dynamic_cast<const TPDFURIAction*>(action))
        return QString::fromUtf8(uri->FURI.data(), static_cast<qsizetype>(uri->FURI.size()));
    if (const auto* external = dynamic_cast<const TPDFExternalAction*>(action))
        return QString::fromUtf8(external->FFileName.data(), static_cast<qsizetype>(external->FFileName.size()));
    const TPDFTarget target = operation.GetTarget();
    if (!target.IsValid())
        return {};
    QString page = PDFViewerString(sPDFViewerPage);
    // The caption's ampersand marks a keyboard shortcut and would show in a tip. Page indexes
    // start at 0, so index 4 reads as 5.
    page.remove(QLatin1Char('&'));
    return page + u' ' + QString::number(target.FPageIndex + 1);
}

TPDFViewerDesktop TPDFViewerDesktop::Default(QWidget* parent)
{
    TPDFViewerDesktop desktop;
    // The parent pointer is kept in the callback and must stay valid as long as it. No is the
    // default button, so a stray Enter declines.
    desktop.Confirm = [parent](const QString& question) {
        return QMessageBox::question(parent, PDFViewerString(sPDFViewerOpenLinkCaption), question,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    desktop.Open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return desktop;
}

TPDFViewerInteractivityController::TPDFViewerInteractivityController(TPDFCustomViewer& viewer,
                                                                     const TPDFViewerDesktop& desktop)
    : FViewer(viewer), FDesktop(desktop)
{
}

void TPDFViewerInteractivityController::Execute(const TPDFInteractiveOperation& operation)
{
    if (!operation.IsValid())
        return;
    if (operation.Destination)
        ShowDocumentPosition(operation.GetTarget());
    if (operation.Action)
        PDFExecuteActionChain(operation.Action.Get(), *this);
}

void TPDFViewerInteractivityController::ShowDocumentPosition(const TPDFTarget& target)
{
    FViewer.ShowDocumentPosition(target);
}

void TPDFViewerInteractivityController::OpenUri(const std::string& uri)
{
    const QString text = QString::fromUtf8(uri.data(), static_cast<qsizetype>(uri.size())).trimmed();
    const TPDFLinkSafety safety = PDFClassifyUri(text);
    if (safety == TPDFLinkSafety::Refuse)
        return;
    // The hook comes before the question, so a host that handles the click spares the reader the
    // prompt.
    if (FDesktop.OnHyperlinkClick && FDesktop.OnHyperlinkClick(text))
        return;
    // With no Confirm set, an Ask address is not opened.
    if (safety == TPDFLinkSafety::Ask &&
        !(FDesktop.Confirm && FDesktop.Confirm(PDFViewerString(sPDFViewerOpenLinkQuestion).arg(text))))
        return;
    if (FDesktop.Open)
        FDesktop.Open(QUrl(text));
}

void TPDFViewerInteractivityController::OpenFile(const std::string& fileName)
{
    const QString name = QString::fromUtf8(fileName.data(), static_cast<qsizetype>(fileName.size()));
    if (name.trimmed().isEmpty())
        return;
    // A relative name is taken beside the document, as the file that holds the link means it.
    const QFileInfo document(QString::fromStdString(FViewer.GetDocument().GetFileName()));
    const QFileInfo file(QFileInfo(name).isAbsolute() ? name : document.absoluteDir().filePath(name));
    // The question shows the resolved path, the same one that is opened; without Confirm nothing
    // opens.
    if (!(FDesktop.Confirm && FDesktop.Confirm(PDFViewerString(sPDFViewerOpenFileQuestion).arg(file.filePath()))))
        return;
    if (FDesktop.Open)
        FDesktop.Open(QUrl::fromLocalFile(file.filePath()));
}

void TPDFViewerInteractivityController::GoToFirstPage()
{
    FViewer.GoToFirstPage();
}

void TPDFViewerInteractivityController::GoToLastPage()
{
    FViewer.GoToLastPage();
}

void TPDFViewerInteractivityController::GoToNextPage()
{
    FViewer.GoToNextPage();
}

void TPDFViewerInteractivityController::GoToPrevPage()
{
    FViewer.GoToPrevPage();
}

} // namespace quillan
