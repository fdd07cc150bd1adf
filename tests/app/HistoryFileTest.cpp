#include "app/HistoryFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace quillan {
namespace {

struct TDecodeCase {
    const char* Name;
    QByteArray Data;
    THistoryEncoding Encoding;
    QStringList Entries;
};

class THistoryDecode : public testing::TestWithParam<TDecodeCase> {};

TEST_P(THistoryDecode, ChoosesTheEncodingByItsMarkAndSplitsEveryKindOfLineEnd)
{
    THistoryEncoding encoding = heLocale;
    EXPECT_EQ(THistoryFile::Decode(GetParam().Data, encoding), GetParam().Entries);
    EXPECT_EQ(encoding, GetParam().Encoding);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, THistoryDecode,
    testing::Values(
        TDecodeCase{"Empty", QByteArray(), heLocale, {}},
        TDecodeCase{"LocaleCrLf", QByteArray("/a/uno.pdf\r\n/b/dos.pdf\r\n"), heLocale, {"/a/uno.pdf", "/b/dos.pdf"}},
        TDecodeCase{"MixedEndsAndAnEmptyLine", QByteArray("a\nb\r\rc"), heLocale, {"a", "b", "", "c"}},
        TDecodeCase{"Utf8Mark", QByteArray("\xEF\xBB\xBF/tmp/caf\xC3\xA9.pdf\r\n"), heUtf8, {"/tmp/café.pdf"}},
        TDecodeCase{"Utf16LittleEndian", QByteArray("\xFF\xFE" "a\0\xE9\0\r\0\n\0", 10), heUtf16LE, {"aé"}},
        TDecodeCase{"Utf16BigEndian", QByteArray("\xFE\xFF\0a\0\xE9\0\r\0\n", 10), heUtf16BE, {"aé"}}),
    [](const testing::TestParamInfo<TDecodeCase>& info) { return std::string(info.param.Name); });

TEST(THistoryFile, WritesEveryLineWithCrLfInTheEncodingFoundAndItsMark)
{
    const QStringList entries{"/home/ana/informe año.pdf", "", "/tmp/b.pdf"};
    EXPECT_EQ(THistoryFile::Encode(entries, heLocale), QByteArray("/home/ana/informe a\xC3\xB1o.pdf\r\n\r\n/tmp/b.pdf\r\n"));
    EXPECT_EQ(THistoryFile::Encode({}, heLocale), QByteArray());
    for (THistoryEncoding encoding : {heUtf8, heUtf16LE, heUtf16BE}) {
        THistoryEncoding found = heLocale;
        EXPECT_EQ(THistoryFile::Decode(THistoryFile::Encode(entries, encoding), found), entries);
        EXPECT_EQ(found, encoding);
    }
    EXPECT_TRUE(THistoryFile::Encode({"x"}, heUtf16BE).startsWith(QByteArray("\xFE\xFF\0x\0\r\0\n", 8)));
}

TEST(THistoryFile, ReplacesTheFileWholeSoAReaderOfTheOldOneNeverSeesItTruncated)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("lospdf.txt");
    THistoryFile history(path);
    history.Save({"/old/one.pdf", "/old/two.pdf"});
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));

    history.Save({"/new.pdf"});

    // The old file is untouched (the new one was renamed over it) and no temporary is left.
    EXPECT_EQ(before.readAll(), QByteArray("/old/one.pdf\r\n/old/two.pdf\r\n"));
    EXPECT_EQ(history.Load(), QStringList{"/new.pdf"});
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"lospdf.txt"});
}

TEST(THistoryFile, ReadAndWriteFailuresAreReportedAsErrors)
{
    QTemporaryDir folder;
    THistoryFile missing(folder.filePath("none/lospdf.txt"));
    EXPECT_THROW(missing.Load(), std::runtime_error);
    EXPECT_THROW(missing.Save({"a"}), std::runtime_error);
}

TEST(THistoryFile, StaysBesideTheExecutableUnlessThatFolderCannotBeWritten)
{
    QTemporaryDir folder;
    const QString data = folder.filePath("data/Quillan");
    EXPECT_EQ(THistoryFile::ChooseFolder(folder.path(), data), folder.path());
    EXPECT_EQ(THistoryFile::ChooseFolder(folder.filePath("missing"), data), data);
    EXPECT_TRUE(QDir(data).exists());
    if (geteuid() != 0) {
        const QString readOnly = folder.filePath("installed");
        QDir().mkpath(readOnly);
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(THistoryFile::ChooseFolder(readOnly, data), data);
    }
}

TEST(THistoryFile, NeverLivesInTheSystemFolders)
{
    // Even where the folder may be written (as root), an installed program keeps its history
    // in the user's data folder.
    QTemporaryDir folder;
    const QString data = folder.filePath("data/Quillan");
    for (const char* system : {"/usr/bin", "/usr/local/bin", "/opt", "/usr"})
        EXPECT_EQ(THistoryFile::ChooseFolder(QString::fromLatin1(system), data), data) << system;
}

TEST(ExisteArchivo, CountsOnlyOrdinaryVisibleFiles)
{
    QTemporaryDir folder;
    for (const char* name : {"visible.txt", ".hidden.txt"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(ExisteArchivo(folder.filePath("visible.txt")));
    EXPECT_FALSE(ExisteArchivo(folder.filePath(".hidden.txt")));
    EXPECT_FALSE(ExisteArchivo(folder.path()));
    EXPECT_FALSE(ExisteArchivo(folder.filePath("absent.txt")));
    EXPECT_FALSE(ExisteArchivo(QString()));
}

TEST(ExisteEnLista, ComparesWholePathsWithoutRegardToCase)
{
    const QStringList list{"/Docs/Informe.PDF", "/docs/b.pdf"};
    EXPECT_TRUE(ExisteEnLista(list, "/docs/informe.pdf"));
    EXPECT_FALSE(ExisteEnLista(list, "/docs/informe"));
    EXPECT_FALSE(ExisteEnLista(list, "/Docs/Informe.PDF.bak"));
}

} // namespace
} // namespace quillan
