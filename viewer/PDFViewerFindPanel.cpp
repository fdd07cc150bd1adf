/*
 * Builds a row of search controls and passes what the user does to the viewer. Typing stores the
 * text in the viewer's find options; Enter, F3 and the buttons store a direction there and end in
 * DoFindText, which calls the viewer's FindNext. Results come back through SetProgress,
 * UpdateCount and UpdateState, called from outside. While the text search is locked, new searches
 * are turned away. Closing is left to FOnClose.
 */
#include "PDFViewerFindPanel.h"

#include "PDFCustomViewer.h"
#include "PDFViewerPopupMenu.h"
#include "PDFViewerStrings.h"
#include "PDFViewerTextSearch.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

#include <algorithm>

namespace quillan {

TPDFViewerFindPanel::TPDFViewerFindPanel(QWidget* parent, TPDFCustomViewer& viewer) : QWidget(parent), FViewer(viewer)
{
    setObjectName(QStringLiteral("PDFViewerFindPanel"));
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);

    FCloseButton = new QToolButton(this);
    FCloseButton->setText(QStringLiteral("\u2715"));
    FCloseButton->setToolTip(PDFViewerString(sPDFViewerFindPanelClose));
    FCloseButton->setAutoRaise(true);
    layout->addWidget(FCloseButton);

    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("FindPanelEdit"));
    FEdit->setClearButtonEnabled(true);
    FEdit->setMinimumWidth(180);
    FEdit->setMaximumWidth(320);
    FEdit->installEventFilter(this);
    // Set before textChanged is connected below, so filling the edit neither writes the text back
    // nor calls UpdateState before the buttons exist.
    FEdit->setText(QString::fromStdString(viewer.GetOptionsFindPanel().GetSearchString()));
    layout->addWidget(FEdit);

    FPreviousButton = new QToolButton(this);
    FPreviousButton->setText(PDFViewerString(sPDFViewerFindPanelPrevious));
    layout->addWidget(FPreviousButton);
    FNextButton = new QToolButton(this);
    FNextButton->setText(PDFViewerString(sPDFViewerFindPanelNext));
    layout->addWidget(FNextButton);

    FOptionsButton = new QToolButton(this);
    FOptionsButton->setText(PDFViewerString(sPDFViewerFindPanelOptions));
    FOptionsMenu = std::make_unique<TPDFViewerFindPanelOptionsPopupMenu>(viewer);
    layout->addWidget(FOptionsButton);

    FProgress = new QProgressBar(this);
    FProgress->setRange(0, 100);
    FProgress->setMaximumWidth(160);
    FProgress->setTextVisible(true);
    // Passing "%p" as the argument leaves QProgressBar its own placeholder, which it replaces with
    // the percentage.
    FProgress->setFormat(PDFViewerString(sPDFViewerFindPanelSearching).arg(QStringLiteral("%p")));
    FProgress->hide();
    layout->addWidget(FProgress);
    FCount = new QLabel(this);
    FCount->setObjectName(QStringLiteral("FindPanelCount"));
    layout->addWidget(FCount);
    layout->addStretch(1);

    // Read once, at construction; the panel does not look at these visibility options again.
    const TPDFViewerOptionsFindPanel& options = viewer.GetOptionsFindPanel();
    FCloseButton->setVisible(options.ShowCloseButton);
    FPreviousButton->setVisible(options.ShowPreviousButton);
    FNextButton->setVisible(options.ShowNextButton);
    FOptionsButton->setVisible(options.ShowOptionsButton);

    connect(FEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        FViewer.GetOptionsFindPanel().SetSearchString(text.toStdString());
        UpdateState();
    });
    connect(FPreviousButton, &QToolButton::clicked, this, [this] { FindInDirection(false); });
    connect(FNextButton, &QToolButton::clicked, this, [this] { FindInDirection(true); });
    connect(FCloseButton, &QToolButton::clicked, this, [this] {
        if (FOnClose)
            FOnClose();
    });
    connect(FOptionsButton, &QToolButton::clicked, this,
            [this] { FOptionsMenu->Popup(FOptionsButton->mapToGlobal(QPoint(0, FOptionsButton->height()))); });
    UpdateState();
}

// Defined here, where the options menu's type is complete, because unique_ptr needs that to delete
// it.
TPDFViewerFindPanel::~TPDFViewerFindPanel() = default;

void TPDFViewerFindPanel::UpdateState()
{
    const bool can = FViewer.IsDocumentLoaded() && !FEdit->text().isEmpty() && !FViewer.GetTextSearch().IsLocked();
    FPreviousButton->setEnabled(can);
    FNextButton->setEnabled(can);
}

void TPDFViewerFindPanel::SetProgress(int percent)
{
    if (percent < 0) {
        FProgress->hide();
        return;
    }
    FProgress->setValue(std::clamp(percent, 0, 100));
    FProgress->show();
}

QString TPDFViewerFindPanel::GetCountText() const
{
    return FCount->text();
}

// With a match selected, the label shows its number and the count, worded differently until
// counting is complete. With none selected it shows the running count, and goes blank once
// counting is complete or when nothing is counted.
void TPDFViewerFindPanel::UpdateCount()
{
    const TPDFViewerTextSearch& search = FViewer.GetTextSearch();
    QString text;
    if (search.IsCounting()) {
        const bool complete = search.IsCountComplete();
        const int number = search.GetSelectedMatchNumber();
        const QString count = QString::number(search.GetMatchCount());
        if (number > 0)
            text = PDFViewerString(complete ? sPDFViewerFindPanelMatchOf : sPDFViewerFindPanelMatchOfCounting)
                       .arg(number)
                       .arg(count);
        else if (!complete)
            text = PDFViewerString(sPDFViewerFindPanelMatchesCounting).arg(count);
    }
    FCount->setText(text);
}

void TPDFViewerFindPanel::FocusEdit()
{
    FEdit->setFocus(Qt::OtherFocusReason);
    FEdit->selectAll();
}

void TPDFViewerFindPanel::Find()
{
    // Trimming serves just this blank test; the search gets the text with its spaces.
    if (FViewer.GetTextSearch().IsLocked() || FEdit->text().trimmed().isEmpty())
        return;
    FViewer.GetOptionsFindPanel().SetSearchString(FEdit->text().toStdString());
    FViewer.GetOptionsFindPanel().Direction = tsdForward;
    DoFindText();
}

void TPDFViewerFindPanel::FindInDirection(bool forward)
{
    if (FViewer.GetTextSearch().IsLocked())
        return;
    // The direction stays in the options after the search, so both ways of starting one set it: F3
    // after Shift+F3 goes forward again because Find resets it.
    FViewer.GetOptionsFindPanel().Direction = forward ? tsdForward : tsdBackward;
    DoFindText();
}

void TPDFViewerFindPanel::DoFindText()
{
    FViewer.FindNext();
    // Returns the focus so that another Enter repeats the search; a hidden panel must not take it.
    if (isVisible())
        FEdit->setFocus(Qt::OtherFocusReason);
}

bool TPDFViewerFindPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Find();
            return true;
        case Qt::Key_F3:
            if (key->modifiers() & Qt::ShiftModifier)
                FindInDirection(false);
            else
                Find();
            return true;
        case Qt::Key_Escape:
            if (FOnClose)
                FOnClose();
            // Used up even without FOnClose, so Escape goes no further than the panel.
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quillan
