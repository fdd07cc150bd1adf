#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringView>

namespace quillan {

// Text that comes from a document or a file name, ready to be shown to the reader: never
// markup, with control and direction-changing characters made visible (so that a title or an
// address cannot hide or reorder what it shows), and a long text cut in the middle, where
// what matters least (the two ends of an address tell where it leads).
// Shown as plain text in labels and message boxes set to Qt::PlainText, and in item views.
QString PDFViewerDisplayText(QStringView text, int maxLength = 200);
// The same for places that guess whether a text is markup (tool tips): escaped so that it is
// always taken as plain text.
QString PDFViewerToolTipText(QStringView text, int maxLength = 150);
// The same for a menu entry or a button, where & marks the shortcut letter.
QString PDFViewerMenuText(QStringView text, int maxLength = 80);

// A message box whose text is never taken as markup: messages quote file names and the
// document's words.
void PDFViewerShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text);

} // namespace quillan
