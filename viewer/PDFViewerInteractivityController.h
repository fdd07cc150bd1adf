#pragma once

#include "pdf/document/PDFInteractivityController.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <string>

class QWidget;

namespace quillan {

class TPDFCustomViewer;
struct TPDFInteractiveOperation;

// What a link may do to the reader's computer. Web addresses are what links are for; anything
// else (mail messages, files, programs, custom handlers) could send or run something, so the
// reader decides; a script is never run.
enum class TPDFLinkSafety { Open, Ask, Refuse };

TPDFLinkSafety PDFClassifyUri(const QString& uri);
// A mailto address with only the fields that fill in a message (to, cc, bcc, subject, body,
// in-reply-to); other addresses as they are.
QString PDFCleanMailAddress(const QString& uri);

// What a link does, in a few words for its tip: the address it opens, the file it names, or
// the page it leads to; empty when it does none of these.
QString PDFDescribeOperation(const TPDFInteractiveOperation& operation);

// How the viewer reaches the desktop when a link leaves the document; tests replace the parts.
struct TPDFViewerDesktop {
    // Asked first with the address; returning true means the host handled the click.
    std::function<bool(const QString& uri)> OnHyperlinkClick;
    // Asks the reader; true to go on.
    std::function<bool(const QString& question)> Confirm;
    std::function<void(const QUrl& url)> Open;

    // Message boxes over the parent and the desktop's default handlers.
    static TPDFViewerDesktop Default(QWidget* parent);
};

// Runs one bookmark's or link's operation in the viewer: shows its place, follows its actions,
// and opens what lies outside the document under the safety rules above.
class TPDFViewerInteractivityController final : public IPDFInteractivityController {
public:
    TPDFViewerInteractivityController(TPDFCustomViewer& viewer, const TPDFViewerDesktop& desktop);

    void Execute(const TPDFInteractiveOperation& operation);

    void ShowDocumentPosition(const TPDFTarget& target) override;
    void OpenUri(const std::string& uri) override;
    void OpenFile(const std::string& fileName) override;
    void GoToFirstPage() override;
    void GoToLastPage() override;
    void GoToNextPage() override;
    void GoToPrevPage() override;

private:
    // The file a Launch or GoToR name stands for, as an absolute path.
    QString FileOf(const std::string& fileName) const;

    TPDFCustomViewer& FViewer;
    const TPDFViewerDesktop& FDesktop;
    // The reader agreed to everything one chain opens.
    bool FChainConfirmed = false;
};

} // namespace quillan
