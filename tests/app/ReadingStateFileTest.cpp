/*
 * Checks that reading places survive the trip through a JSON file and that a drop yields the right
 * PDF path. Store() changes the entries in memory, Save() writes them out, and a second
 * TReadingStateFile on the same path must call Load() to see them; the round-trip tests follow
 * that pattern. Damaged input is fed in by writing the file directly. The drop test is independent
 * of this and calls DroppedPDFFile with lists of URLs.
 */
#include "app/DroppedFile.h"
#include "app/ReadingStateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillan {
namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

TReadingState SampleState(int page)
{
    TReadingState state;
    state.Page = page;
    // Offset, zoom, zoom mode and rotation differ from the defaults that the damaged-file test
    // expects, so a field lost on the way to disk and back makes the comparison fail.
    state.OffsetY = -37;
    state.Left = 12;
    state.ZoomFactor = 150;
    state.ZoomMode = pzmPageWidth;
    state.Rotation = raMinus90;
    state.Layout = {false, true, false};
    return state;
}

TEST(TReadingStateFile, StatesAndTheNightSettingComeBackFromTheFileKeyedByAbsolutePath)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("deep/er/places.json");
    TReadingStateFile file(path);
    file.Store(folder.filePath("book.pdf"), SampleState(41));
    // A state full of defaults is still an entry: Find() must return it, and not nullopt as for an
    // unknown document.
    file.Store(folder.filePath("other.pdf"), TReadingState{});
    file.FNightReading = true;
    file.FNightKeepsImages = true;
    ASSERT_TRUE(file.Save()) << "the folders are made";

    // A fresh object, so that what it finds can come from the disk alone.
    TReadingStateFile again(path);
    again.Load();
    EXPECT_EQ(again.GetCount(), 2);
    EXPECT_TRUE(again.FNightReading);
    EXPECT_TRUE(again.FNightKeepsImages);
    // The same file by another spelling of its path.
    EXPECT_EQ(again.Find(folder.filePath("sub/../book.pdf")), SampleState(41));
    EXPECT_EQ(again.Find(folder.filePath("other.pdf")), TReadingState{});
    EXPECT_EQ(again.Find(folder.filePath("unknown.pdf")), std::nullopt);
    // Written whole through a temporary file: nothing else is left in the folder.
    EXPECT_EQ(QDir(folder.filePath("deep/er")).entryList(QDir::Files), QStringList{"places.json"});
}

TEST(TReadingStateFile, BeyondAThousandDocumentsTheLeastRecentlyUsedGoFirst)
{
    QTemporaryDir folder;
    TReadingStateFile file(folder.filePath("places.json"));
    for (int i = 0; i < TReadingStateFile::MaxDocuments; ++i)
        file.Store(QStringLiteral("/docs/%1.pdf").arg(i), SampleState(i));
    // Using the oldest again makes it the newest.
    file.Store(QStringLiteral("/docs/0.pdf"), SampleState(7));
    // The loop filled the file to its limit, so this one entry pushes another out. Document 0 was
    // just renewed, which leaves document 1 as the oldest: it goes, while 0 stays with page 7 and
    // 2 is untouched.
    file.Store(QStringLiteral("/docs/new.pdf"), SampleState(1));
    ASSERT_TRUE(file.Save());

    TReadingStateFile again(folder.filePath("places.json"));
    again.Load();
    EXPECT_EQ(again.GetCount(), TReadingStateFile::MaxDocuments);
    EXPECT_EQ(again.Find("/docs/1.pdf"), std::nullopt);
    EXPECT_EQ(again.Find("/docs/0.pdf"), SampleState(7));
    EXPECT_EQ(again.Find("/docs/2.pdf"), SampleState(2));
    EXPECT_EQ(again.Find("/docs/new.pdf"), SampleState(1));
}

TEST(TReadingStateFile, ADamagedFileIsIgnoredAsFarAsItIsDamaged)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("places.json");
    const QByteArray good = R"({"version":1,"nightReading":true,"documents":[{"path":"/a.pdf","page":3}]})";
    struct TCase {
        QByteArray Data;
        int Count;
        bool Night;
    };
    // Each case gives the bytes of the file, the number of entries that survive and the night
    // setting. Cutting the good text in half leaves invalid JSON, so even the setting at its front
    // is lost.
    const TCase cases[] = {
        {good, 1, true},
        {good.left(good.size() / 2), 0, false},
        {"\x00\xff garbage", 0, false},
        {"[1, 2, 3]", 0, false},
        {R"({"nightReading":"yes","documents":{"path":"/a.pdf"}})", 0, false},
        // Entries without a path or a page, or of the wrong kind, go; the others stay, their
        // out-of-range values replaced by defaults.
        {R"({"documents":[{"page":2},{"path":"/b.pdf"},7,{"path":"/c.pdf","page":-5},)"
         R"({"path":"/d.pdf","page":1,"zoom":1e300,"zoomMode":9,"rotation":"x","offset":1e20}]})",
         2, false},
    };
    for (const TCase& c : cases) {
        WriteAll(path, c.Data);
        TReadingStateFile file(path);
        file.Load();
        // In the last case five entries go in: the one without a path, /b.pdf without a page and
        // the bare 7 are dropped, which leaves /c.pdf and /d.pdf, so 2.
        EXPECT_EQ(file.GetCount(), c.Count) << c.Data.toStdString();
        EXPECT_EQ(file.FNightReading, c.Night) << c.Data.toStdString();
    }
    // Relies on the last case of the loop still being on disk.
    TReadingStateFile file(path);
    file.Load();
    const std::optional<TReadingState> d = file.Find("/d.pdf");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Page, 1);
    // The zoom of 1e300 becomes 100, the mode 9 pzmNone, the rotation "x" ra0 and the offset 1e20
    // zero. The valid page 1 beside them is kept.
    EXPECT_EQ(d->ZoomFactor, 100);
    EXPECT_EQ(d->ZoomMode, pzmNone);
    EXPECT_EQ(d->Rotation, ra0);
    EXPECT_EQ(d->OffsetY, 0);
    // A negative page does not cost the entry; -5 is read as the first page.
    EXPECT_EQ(file.Find("/c.pdf")->Page, 0);

    // Neither the file nor its folder exists, which counts as an empty state.
    TReadingStateFile missing(folder.filePath("none/places.json"));
    missing.Load();
    EXPECT_EQ(missing.GetCount(), 0);
}

TEST(TReadingStateFile, AFileThatCannotBeWrittenIsReportedAndWhatStandsThereKept)
{
    QTemporaryDir folder;
    // A file where the folder should be, and a folder where the file should be: neither can
    // be replaced, whatever the rights of the user.
    WriteAll(folder.filePath("blocker"), "mine");
    TReadingStateFile underFile(folder.filePath("blocker/places.json"));
    underFile.Store("/a.pdf", SampleState(1));
    EXPECT_FALSE(underFile.Save());
    EXPECT_EQ(ReadAll(folder.filePath("blocker")), "mine");

    // The subfolder makes places.json a folder with contents, which a rename cannot replace; that
    // it is still there afterwards shows nothing was cleared away.
    ASSERT_TRUE(QDir(folder.path()).mkpath("places.json/inside"));
    TReadingStateFile onFolder(folder.filePath("places.json"));
    onFolder.Store("/a.pdf", SampleState(1));
    EXPECT_FALSE(onFolder.Save());
    EXPECT_TRUE(QFileInfo(folder.filePath("places.json/inside")).isDir());
}

TEST(DroppedFile, TheFirstLocalPdfFileOfADropIsOpened)
{
    struct TCase {
        QList<QUrl> Urls;
        QString File;
    };
    // The ending decides, in either letter case, and the path comes back as spelled. The test
    // creates none of these files, so the name is enough. A web address is passed over even with
    // the right ending, as are a file called just "pdf" and one ending in .pdf.txt.
    const TCase cases[] = {
        {{QUrl::fromLocalFile("/tmp/a.pdf")}, "/tmp/a.pdf"},
        {{QUrl::fromLocalFile("/tmp/notes.txt"), QUrl::fromLocalFile("/tmp/B.PDF")}, "/tmp/B.PDF"},
        {{QUrl("https://example.com/a.pdf"), QUrl::fromLocalFile("/tmp/c.pdf")}, "/tmp/c.pdf"},
        {{QUrl::fromLocalFile("/tmp/pdf"), QUrl::fromLocalFile("/tmp/a.pdf.txt")}, ""},
        {{}, ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DroppedPDFFile(c.Urls), c.File) << c.File.toStdString();
}

} // namespace
} // namespace quillan
