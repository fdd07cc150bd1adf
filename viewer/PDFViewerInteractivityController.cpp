/*
 * Carries out the operation behind a link or bookmark and settles what may leave the document.
 * Execute first shows the destination, then records the action chain as steps, asks once if
 * several of them lead outside, and replays them through the same methods that serve single calls.
 * Those methods clean and classify an address or resolve a file name, ask where needed, and pass
 * the result to the desktop callbacks. FChainConfirmed links the two levels: it is set only while
 * an agreed chain is replayed, so that the single steps do not ask again.
 */
#include "PDFViewerInteractivityController.h"

#include "PDFCustomViewer.h"
#include "PDFViewerDisplayText.h"
#include "PDFViewerStrings.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFOutline.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrlQuery>
#include <QWidget>

#include <vector>

namespace quillan {

namespace {

// What a chain of actions does, recorded without doing it, so that the reader can be asked
// once before a click leaves the program more than once.
class TRecordedChain final : public IPDFInteractivityController {
public:
    enum TKind { kPosition, kUri, kFile, kFirst, kLast, kNext, kPrev };
    // Kind decides which member counts: Target for kPosition, Text for kUri and kFile, neither for
    // the page moves.
    struct TStep {
        TKind Kind;
        TPDFTarget Target;
        std::string Text;
    };

    void ShowDocumentPosition(const TPDFTarget& target) override { Steps.push_back({kPosition, target, {}}); }
    void OpenUri(const std::string& uri) override { Steps.push_back({kUri, {}, uri}); }
    void OpenFile(const std::string& fileName) override { Steps.push_back({kFile, {}, fileName}); }
    void GoToFirstPage() override { Steps.push_back({kFirst, {}, {}}); }
    void GoToLastPage() override { Steps.push_back({kLast, {}, {}}); }
    void GoToNextPage() override { Steps.push_back({kNext, {}, {}}); }
    void GoToPrevPage() override { Steps.push_back({kPrev, {}, {}}); }

    std::vector<TStep> Steps;
};

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The parts of a mail address that only fill in a message: anything else (attach, attachment,
// or a mail program's own extensions) could send the reader's files along.
bool IsMessageField(const QString& key)
{
    static const QStringList fields = {QStringLiteral("to"),      QStringLiteral("cc"),   QStringLiteral("bcc"),
                                       QStringLiteral("subject"), QStringLiteral("body"), QStringLiteral("in-reply-to")};
    // Lower case makes "Subject" and "subject" the same field.
    return fields.contains(key.toLower());
}

} // namespace

QString PDFCleanMailAddress(const QString& uri)
{
    QUrl url(uri);
    // Anything that is not mailto, or has no query, goes back exactly as given, without being
    // re-encoded.
    if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) != 0 || !url.hasQuery())
        return uri;
    QUrlQuery kept;
    // Names are compared decoded, so a percent-encoded spelling is judged like the plain one,
    // while the kept pairs stay encoded. For example, subject=Hi&attach=x leaves subject=Hi.
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyEncoded))
        if (IsMessageField(QUrl::fromPercentEncoding(key.toUtf8())))
            kept.addQueryItem(key, value);
    // A null string removes the query together with its question mark.
    if (kept.isEmpty())
        url.setQuery(QString());
    else
        url.setQuery(kept);
    return url.toString(QUrl::FullyEncoded);
}

TPDFLinkSafety PDFClassifyUri(const QString& uri)
{
    const QString trimmed = uri.trimmed();
    if (trimmed.isEmpty())
        return TPDFLinkSafety::Refuse;
    const QUrl url(trimmed);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("javascript"))
        return TPDFLinkSafety::Refuse;
    // A web scheme without a host does not count as a web page and falls through to Ask, as does
    // text with no scheme.
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return TPDFLinkSafety::Open;
    // A mail address starts a mail program with a message written by the document: the reader
    // sees the address and decides, as for any other address that is not a web page.
    return TPDFLinkSafety::Ask;
}

QString PDFDescribeOperation(const TPDFInteractiveOperation& operation)
{
    // The action is looked at before the destination, so an operation with both is described by
    // its address or file name.
    const TPDFCustomAction* action = operation.Action.Get();
    if (const auto* uri = dynamic_cast<const TPDFURIAction*>(action))
        return FromUtf8(uri->FURI);
    if (const auto* external = dynamic_cast<const TPDFExternalAction*>(action))
        return FromUtf8(external->FFileName);
    const TPDFTarget target = operation.GetTarget();
    if (!target.IsValid())
        return {};
    QString page = PDFViewerString(sPDFViewerPage);
    page.remove(QLatin1Char('&'));
    // FPageIndex counts from 0 and readers count from 1: index 4 is shown as 5.
    return page + u' ' + QString::number(target.FPageIndex + 1);
}

TPDFViewerDesktop TPDFViewerDesktop::Default(QWidget* parent)
{
    TPDFViewerDesktop desktop;
    // The lambda keeps the bare parent pointer, so the parent must outlive any use of Confirm.
    // OnHyperlinkClick stays empty here, and OpenUri then skips it.
    desktop.Confirm = [parent](const QString& question) {
        // The question quotes the document's own text: never taken as markup.
        QMessageBox box(QMessageBox::Question, PDFViewerString(sPDFViewerOpenLinkCaption), question,
                        QMessageBox::Yes | QMessageBox::No, parent);
        box.setTextFormat(Qt::PlainText);
        // Pressing Enter without choosing declines.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    desktop.Open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return desktop;
}

// Both arguments are held by reference: they must outlive the controller, and callbacks replaced
// later in the desktop take effect here.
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
    if (!operation.Action)
        return;
    // Nothing is opened while recording; the steps are needed in full before the reader can be
    // asked about them together.
    TRecordedChain chain;
    PDFExecuteActionChain(operation.Action.Get(), chain);
    // One click leaves the program at most once without asking; more asks once for them all.
    QStringList leaving;
    for (const TRecordedChain::TStep& step : chain.Steps) {
        // Blank file names and refused addresses are not counted, since OpenFile and OpenUri skip
        // them too.
        if (step.Kind == TRecordedChain::kFile && !FromUtf8(step.Text).trimmed().isEmpty())
            leaving.append(FileOf(step.Text));
        else if (step.Kind == TRecordedChain::kUri && PDFClassifyUri(FromUtf8(step.Text)) != TPDFLinkSafety::Refuse)
            leaving.append(PDFCleanMailAddress(FromUtf8(step.Text).trimmed()));
    }
    // With one outside step or none this stays true, and OpenUri or OpenFile decides by itself
    // whether to ask.
    bool leave = true;
    if (leaving.size() > 1) {
        constexpr int MaxListed = 10;
        QString list;
        for (int i = 0; i < std::min<int>(MaxListed, leaving.size()); ++i)
            list += PDFViewerDisplayText(leaving[i], 100) + u'\n';
        // Twelve entries give ten lines and an ellipsis, while the question still states the full
        // count of 12.
        if (leaving.size() > MaxListed)
            list += QChar(char16_t(0x2026)) + u'\n';
        // The list goes in last, so a "%1" inside the document's text is not taken for a
        // placeholder. Without a Confirm callback the answer counts as no.
        leave = FDesktop.Confirm &&
                FDesktop.Confirm(PDFViewerString(sPDFViewerOpenManyQuestion).arg(leaving.size()).arg(list));
        FChainConfirmed = leave;
    }
    // Steps run in recorded order. A declined question drops only the addresses and files; moves
    // within the document still happen.
    for (const TRecordedChain::TStep& step : chain.Steps) {
        switch (step.Kind) {
        case TRecordedChain::kPosition: ShowDocumentPosition(step.Target); break;
        case TRecordedChain::kUri: if (leave) OpenUri(step.Text); break;
        case TRecordedChain::kFile: if (leave) OpenFile(step.Text); break;
        case TRecordedChain::kFirst: GoToFirstPage(); break;
        case TRecordedChain::kLast: GoToLastPage(); break;
        case TRecordedChain::kNext: GoToNextPage(); break;
        case TRecordedChain::kPrev: GoToPrevPage(); break;
        }
    }
    // Consent covers this chain only; left set, it would silence the questions of the next click.
    FChainConfirmed = false;
}

void TPDFViewerInteractivityController::ShowDocumentPosition(const TPDFTarget& target)
{
    FViewer.ShowDocumentPosition(target);
}

void TPDFViewerInteractivityController::OpenUri(const std::string& uri)
{
    // Cleaning comes before everything else, so that the callback, the question and the desktop
    // all get the same address.
    const QString text = PDFCleanMailAddress(FromUtf8(uri).trimmed());
    const TPDFLinkSafety safety = PDFClassifyUri(text);
    if (safety == TPDFLinkSafety::Refuse)
        return;
    // The host is offered web addresses too, and before any question of this method; when it
    // handles the click, nothing more happens here.
    if (FDesktop.OnHyperlinkClick && FDesktop.OnHyperlinkClick(text))
        return;
    if (safety == TPDFLinkSafety::Ask && !FChainConfirmed &&
        !(FDesktop.Confirm &&
          FDesktop.Confirm(PDFViewerString(sPDFViewerOpenLinkQuestion).arg(PDFViewerDisplayText(text)))))
        return;
    if (FDesktop.Open)
        FDesktop.Open(QUrl(text));
}

QString TPDFViewerInteractivityController::FileOf(const std::string& fileName) const
{
    const QString name = FromUtf8(fileName);
    // A relative name is taken beside the document, as the file that holds the link means it;
    // the question shows the path with every "." and ".." resolved, so that it names the file
    // that would really open.
    const QFileInfo document(QString::fromStdString(FViewer.GetDocument().GetFileName()));
    // For a document in /docs/a, the name "../b/./c.pdf" becomes /docs/b/c.pdf.
    return QDir::cleanPath(QFileInfo(name).isAbsolute() ? name : document.absoluteDir().filePath(name));
}

void TPDFViewerInteractivityController::OpenFile(const std::string& fileName)
{
    if (FromUtf8(fileName).trimmed().isEmpty())
        return;
    const QString file = FileOf(fileName);
    // Unlike an address, a file has no kind that opens unasked: only a yes here or for the whole
    // chain lets it through.
    if (!FChainConfirmed &&
        !(FDesktop.Confirm &&
          FDesktop.Confirm(PDFViewerString(sPDFViewerOpenFileQuestion).arg(PDFViewerDisplayText(file)))))
        return;
    // fromLocalFile keeps characters such as "#" as part of the path, where parsing it as an
    // address would cut the name there.
    if (FDesktop.Open)
        FDesktop.Open(QUrl::fromLocalFile(file));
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
