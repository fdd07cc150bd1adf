/*
 * Covers how text from a document is made fit to show in labels, tips and menus, and how file
 * names survive the trip through QString. Display text makes control and direction-changing
 * characters visible and shortens long strings; tips and menus escape what Qt would interpret.
 * File names are decoded for display and encoded again for the file system, and bytes that are not
 * UTF-8 must come back unchanged.
 */
#include "viewer/PDFViewerDisplayText.h"
#include "viewer/PDFViewerFileName.h"

#include <QLabel>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace quillan {
namespace {

TEST(PDFViewerDisplayText, ShowsControlAndReorderingCharactersAndCutsLongTextsInTheMiddle)
{
    // C0 controls become their control pictures at U+2400 plus the code, so 0x0A shows as U+240A,
    // and 0x7F as U+2421; others are spelled out as <U+0085>. The length counts whole code points
    // including the ellipsis: 11 leaves 5 + 1 + 5, and 3 keeps one emoji on each side without
    // splitting a surrogate pair.
    const struct {
        QString Text;
        int MaxLength;
        QString Expected;
    } cases[] = {
        {QStringLiteral("Informe año 2024"), 200, QStringLiteral("Informe año 2024")},
        {QStringLiteral("<b>bold</b> & co"), 200, QStringLiteral("<b>bold</b> & co")},
        {QStringLiteral("line\none\ttab\x01"), 200, QStringLiteral("line\u240Aone\u2409tab\u2401")},
        {QStringLiteral("https://bank.example/\u202Efdp.exe"), 200, QStringLiteral("https://bank.example/<U+202E>fdp.exe")},
        {QStringLiteral("a\u200Bb\u0085c\x7F"), 200, QStringLiteral("a<U+200B>b<U+0085>c\u2421")},
        {QStringLiteral("https://example.com/0123456789/end"), 11, QStringLiteral("https\u20269/end")},
        {QStringLiteral("\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"), 3, QStringLiteral("\U0001F600\u2026\U0001F600")},
        {PDFViewerDecodeFileName("caf\xE9.pdf"), 200, QStringLiteral("caf\\xE9.pdf")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PDFViewerDisplayText(c.Text, c.MaxLength), c.Expected) << c.Text.toStdString();
}

TEST(PDFViewerDisplayText, ATipNeverTurnsTheDocumentsTextIntoMarkup)
{
    const QString uri = QStringLiteral("https://evil.example/<br><h2>https://your-bank.example/</h2>");
    QTextDocument tip;
    tip.setHtml(PDFViewerToolTipText(uri));
    EXPECT_EQ(tip.toPlainText(), uri) << "shown as it is, tags and all";
    EXPECT_TRUE(Qt::mightBeRichText(PDFViewerToolTipText(uri))) << "so that the tip takes the escaped form";
    // Qt takes a single ampersand in a menu as the shortcut mark; doubled, it shows as one.
    EXPECT_EQ(PDFViewerMenuText(QStringLiteral("Tom & Jerry")), QStringLiteral("Tom && Jerry"));
}

TEST(PDFViewerFileName, BytesThatAreNotUtf8GoBackToTheFileSystemUnchanged)
{
    // Besides valid names, these hold a lone Latin-1 byte, bytes that never occur in UTF-8, an
    // overlong form, an encoded surrogate, a value above U+10FFFF and a sequence cut short.
    const QByteArray names[] = {
        "/tmp/caf\xC3\xA9.pdf", "/tmp/caf\xE9.pdf", "\xFF\xFE", "\xC0\xAF overlong", "\xED\xA0\x80 surrogate",
        "\xF4\x90\x80\x80 beyond", "cut \xE2\x82", "\xF0\x9F\x98\x80 four",
    };
    for (const QByteArray& name : names)
        EXPECT_EQ(PDFViewerEncodeFileName(PDFViewerDecodeFileName(name)), name) << name.toStdString();
    EXPECT_EQ(PDFViewerDecodeFileName("caf\xC3\xA9"), QStringLiteral("café"));
    EXPECT_EQ(PDFViewerEncodeFileName(QStringLiteral("año")), QByteArray("a\xC3\xB1o"));
}

} // namespace
} // namespace quillan
