/*
 * Shows the viewer's page, zoom and layout, and passes what the reader enters back to it. The
 * viewer holds the real values: Update copies them into the boxes and check marks, and a box with
 * the focus is skipped so that typing is not overwritten. Accepted entries and menu choices end in
 * Leave, which calls FOnDone and then Update. The layout and night choices go out through
 * callbacks, as the bar does not change them itself.
 */
#include "ReadingBar.h"

#include "QuillanColors.h"
#include "QuillanSkin.h"
#include "viewer/PDFCustomViewer.h"
#include "viewer/PDFViewerNumberInput.h"

#include <QHBoxLayout>
#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace quillan {

namespace {

constexpr int BarHeight = 24;

// Gives 125 as "125 %". The zoom box is filled with this form too, so PDFParseZoomFactor is handed
// the percent sign whenever the reader leaves it in place.
QString ZoomText(int zoom)
{
    return QStringLiteral("%1 %").arg(zoom);
}

} // namespace

TReadingBar::TReadingBar(TPDFCustomViewer& viewer, QWidget* parent) : QWidget(parent), FViewer(viewer)
{
    setObjectName(QStringLiteral("ReadingBar"));
    setFixedHeight(BarHeight);
    FillBackground(this, CreamColor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 1, 6, 1);
    layout->setSpacing(4);

    PageEdit = new QLineEdit(this);
    PageEdit->setObjectName(QStringLiteral("PageEdit"));
    PageEdit->setFixedWidth(56);
    PageEdit->setAlignment(Qt::AlignRight);
    PageEdit->setToolTip(QStringLiteral("página (Ctrl+G)"));
    PageCountLabel = new QLabel(this);
    ZoomEdit = new QLineEdit(this);
    ZoomEdit->setObjectName(QStringLiteral("ZoomEdit"));
    ZoomEdit->setFixedWidth(64);
    ZoomEdit->setAlignment(Qt::AlignRight);
    ZoomEdit->setToolTip(QStringLiteral("zoom"));

    ZoomMenu = new QMenu(this);
    ZoomMenu->addAction(QStringLiteral("ajustar al ancho"), this, [this] {
        FViewer.SetZoomMode(pzmPageWidth);
        Leave();
    });
    ZoomMenu->addAction(QStringLiteral("página entera"), this, [this] {
        FViewer.SetZoomMode(pzmPages);
        Leave();
    });
    ZoomMenu->addSeparator();
    for (int zoom : {50, 75, 100, 125, 150, 200, 300, 400})
        ZoomMenu->addAction(ZoomText(zoom), this, [this, zoom] {
            FViewer.SetZoomFactor(zoom);
            Leave();
        });
    ZoomMenu->addSeparator();
    // Takes a pointer to the callback member, not its value: the member is looked up at each
    // click, so a callback assigned after construction still runs. An unset one is skipped, and
    // Leave follows either way.
    auto layoutAction = [this](const QString& text, std::function<void()> TReadingBar::*handler) {
        QAction* action = ZoomMenu->addAction(text, this, [this, handler] {
            if (this->*handler)
                (this->*handler)();
            Leave();
        });
        // A click flips the mark at once; for the three layout actions the Update in Leave then
        // sets it to what the viewer really has. The night action is not covered by Update and
        // relies on SetNightKeepsImages.
        action->setCheckable(true);
        return action;
    };
    ContinuousAction = layoutAction(QStringLiteral("desplazamiento continuo (C)"), &TReadingBar::FOnToggleContinuous);
    TwoPagesAction = layoutAction(QStringLiteral("dos páginas (D)"), &TReadingBar::FOnToggleTwoPages);
    CoverAloneAction = layoutAction(QStringLiteral("portada sola"), &TReadingBar::FOnToggleCoverAlone);
    ZoomMenu->addSeparator();
    NightKeepsImagesAction =
        layoutAction(QStringLiteral("lectura nocturna: imágenes sin invertir"), &TReadingBar::FOnToggleNightKeepsImages);
    ZoomModeButton = new QToolButton(this);
    ZoomModeButton->setObjectName(QStringLiteral("ZoomModeButton"));
    ZoomModeButton->setText(QStringLiteral("▾"));
    ZoomModeButton->setAutoRaise(true);
    // Without this, a click on the arrow would take the focus from the box or the viewer.
    ZoomModeButton->setFocusPolicy(Qt::NoFocus);
    ZoomModeButton->setPopupMode(QToolButton::InstantPopup);
    ZoomModeButton->setMenu(ZoomMenu);

    NoticeLabel = new QLabel(this);
    NoticeLabel->setObjectName(QStringLiteral("NoticeLabel"));

    layout->addWidget(PageEdit);
    layout->addWidget(PageCountLabel);
    layout->addSpacing(16);
    layout->addWidget(ZoomEdit);
    layout->addWidget(ZoomModeButton);
    layout->addSpacing(16);
    // The stretch gives the notice all the spare width and keeps the other controls at the left.
    layout->addWidget(NoticeLabel, 1);

    connect(PageEdit, &QLineEdit::returnPressed, this, [this] { PageEntered(); });
    connect(ZoomEdit, &QLineEdit::returnPressed, this, [this] { ZoomEntered(); });
    PageEdit->installEventFilter(this);
    ZoomEdit->installEventFilter(this);
    // Last, because it writes to the boxes, the label and the layout actions created above.
    Update();
}

void TReadingBar::Update()
{
    const bool loaded = FViewer.IsDocumentLoaded() && FViewer.GetPageCount() > 0;
    PageEdit->setEnabled(loaded);
    ZoomEdit->setEnabled(loaded);
    // The viewer counts pages from 0 and the reader from 1: index 4 is shown as 5.
    if (!PageEdit->hasFocus())
        PageEdit->setText(loaded ? QString::number(FViewer.GetCurrentPageIndex() + 1) : QString());
    PageCountLabel->setText(loaded ? QStringLiteral("/ %1").arg(FViewer.GetPageCount()) : QString());
    if (!ZoomEdit->hasFocus())
        ZoomEdit->setText(loaded ? ZoomText(FViewer.GetZoomFactor()) : QString());
    const TPreviewLayout& layout = FViewer.GetLayout();
    ContinuousAction->setChecked(layout.Continuous);
    TwoPagesAction->setChecked(layout.TwoPages);
    CoverAloneAction->setChecked(layout.CoverAlone);
    // A cover standing alone matters only when pages are set in pairs.
    CoverAloneAction->setEnabled(layout.TwoPages);
}

void TReadingBar::SetNightKeepsImages(bool value)
{
    // Setting the mark from code does not emit triggered, so the callback is not called back.
    NightKeepsImagesAction->setChecked(value);
}

void TReadingBar::FocusPageBox()
{
    if (!PageEdit->isEnabled())
        return;
    PageEdit->setFocus(Qt::ShortcutFocusReason);
    PageEdit->selectAll();
}

void TReadingBar::ShowNotice(const QString& text)
{
    NoticeLabel->setText(text);
}

bool TReadingBar::HasFocusWithin() const
{
    return PageEdit->hasFocus() || ZoomEdit->hasFocus();
}

void TReadingBar::PageEntered()
{
    // The parser's result is already an index from 0 and goes to GoToPage unchanged.
    const std::optional<int> index = PDFParsePageNumber(PageEdit->text().toStdString(), FViewer.GetPageCount());
    if (!index) {
        // Not a number: the box shows the page again, ready for another try.
        PageEdit->setText(QString::number(FViewer.GetCurrentPageIndex() + 1));
        PageEdit->selectAll();
        return;
    }
    FViewer.GoToPage(*index);
    Leave();
}

void TReadingBar::ZoomEntered()
{
    const std::optional<int> zoom =
        PDFParseZoomFactor(ZoomEdit->text().toStdString(), FViewer.GetMinZoomFactor(), FViewer.GetMaxZoomFactor());
    // Refused text gives way to the current zoom, selected for retyping; the focus stays in the
    // box because Leave is not called.
    if (!zoom) {
        ZoomEdit->setText(ZoomText(FViewer.GetZoomFactor()));
        ZoomEdit->selectAll();
        return;
    }
    FViewer.SetZoomFactor(*zoom);
    Leave();
}

void TReadingBar::Leave()
{
    // Runs before Update: if the callback moves the focus out of the box, Update may rewrite it,
    // so an entry is shown as the viewer took it.
    if (FOnDone)
        FOnDone();
    Update();
}

bool TReadingBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == PageEdit || watched == ZoomEdit)) {
        // A box left without Enter shows the viewer's value again, once the focus has gone.
        QMetaObject::invokeMethod(this, [this] { Update(); }, Qt::QueuedConnection);
    }
    // The event is only observed; the box still handles its own loss of focus.
    return QWidget::eventFilter(watched, event);
}

} // namespace quillan
