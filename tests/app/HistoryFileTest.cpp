/*
 * Checks how a list of document paths is decoded, encoded, stored and given a folder. The codec
 * tests work on bytes in memory, while the others use real files, links and a pipe in temporary
 * folders and look at what is left on disk. A THistoryFile carries what it met from one call to
 * the next, so whether Load or CreateIfMissing ran before Save changes what Save does. The last
 * two tests cover the helpers that look up paths.
 */
#include "app/HistoryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace quillan {
namespace {

// One input with the encoding and entries expected of it. Name becomes part of the test's name, so
// it must be unique and hold only letters and digits.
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

// In "a\nb\r\rc" the first CR ends "b" and the second ends an empty line, while "c" counts without
// a line end. A final line end adds no empty entry. The UTF-16 data holds zero bytes, so its
// length of 10 is given; without it the array would stop at the first zero. The little-endian
// literal is split before "a", which would otherwise be read as a digit of the hex escape.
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
    // The empty entry becomes a bare CRLF, so it survives a round trip. This encoding gets no
    // mark.
    EXPECT_EQ(THistoryFile::Encode(entries, heLocale), QByteArray("/home/ana/informe a\xC3\xB1o.pdf\r\n\r\n/tmp/b.pdf\r\n"));
    EXPECT_EQ(THistoryFile::Encode({}, heLocale), QByteArray());
    for (THistoryEncoding encoding : {heUtf8, heUtf16LE, heUtf16BE}) {
        // Starts as an encoding the loop never uses, so the check below passes only if Decode
        // recognised the mark.
        THistoryEncoding found = heLocale;
        EXPECT_EQ(THistoryFile::Decode(THistoryFile::Encode(entries, encoding), found), entries);
        EXPECT_EQ(found, encoding);
    }
    // Eight bytes: two each for the mark, "x", CR and LF.
    EXPECT_TRUE(THistoryFile::Encode({"x"}, heUtf16BE).startsWith(QByteArray("\xFE\xFF\0x\0\r\0\n", 8)));
}

TEST(THistoryFile, ReplacesTheFileWholeSoAReaderOfTheOldOneNeverSeesItTruncated)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("lospdf.txt");
    THistoryFile history(path);
    history.Save({"/old/one.pdf", "/old/two.pdf"});
    // Held open across the second Save. An open descriptor stays with the old file when another is
    // renamed into its place, whereas truncating the file in place would change what is read here.
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));

    history.Save({"/new.pdf"});

    // The old file is untouched (the new one was renamed over it) and no temporary is left.
    EXPECT_EQ(before.readAll(), QByteArray("/old/one.pdf\r\n/old/two.pdf\r\n"));
    EXPECT_EQ(history.Load(), QStringList{"/new.pdf"});
    // Hidden files are listed too, so a leftover with a leading dot would also show up.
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
    // The fallback folder does not exist yet; ChooseFolder creates it along with its parent
    // "data".
    EXPECT_EQ(THistoryFile::ChooseFolder(folder.filePath("missing"), data), data);
    EXPECT_TRUE(QDir(data).exists());
    // Permission bits do not stop root from writing, so the read-only case means something only
    // for other users.
    if (geteuid() != 0) {
        const QString readOnly = folder.filePath("installed");
        QDir().mkpath(readOnly);
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(THistoryFile::ChooseFolder(readOnly, data), data);
    }
}

TEST(THistoryFile, WhatIsNotTheUsersRegularFileIsLeftAloneAndNeverBlocksTheStart)
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath("fifo");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here. Loading
    // must therefore avoid a plain blocking open.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString other = folder.filePath("other.txt");
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("/theirs.pdf\r\n");
    }
    // Giving a file away takes root's rights, so the case of another user's file is added only
    // when chown succeeded.
    const bool canGiveAway = geteuid() == 0 && chown(QFile::encodeName(other).constData(), 65534, 65534) == 0;
    struct TCase {
        const char* Name;
        QString Target;
    };
    std::vector<TCase> cases{{"link to a pipe", fifo}, {"link to a device", "/dev/null"},
                             {"link to nothing", folder.filePath("gone.txt")}};
    if (canGiveAway)
        cases.push_back({"link to another user's file", other});
    for (const TCase& c : cases) {
        const QString path = folder.filePath(QStringLiteral("lospdf-%1.txt").arg(QString::fromLatin1(c.Name)).replace(' ', '-'));
        ASSERT_TRUE(QFile::link(c.Target, path)) << c.Name;
        THistoryFile history(path);
        const auto start = std::chrono::steady_clock::now();
        history.CreateIfMissing();
        const QStringList entries = history.Load();
        EXPECT_FALSE(history.GetNotice().isEmpty()) << c.Name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.Name;
        EXPECT_TRUE(entries.isEmpty()) << c.Name;
        // Load has already left a notice, so this Save skips the write without raising. The fresh
        // object below has given no notice, and its Save must throw.
        EXPECT_NO_THROW(history.Save({"/a.pdf"})) << c.Name << ": said once at the start";

        THistoryFile unread(path);
        EXPECT_THROW(unread.Save({"/a.pdf"}), std::runtime_error) << c.Name << ": a save alone says so";
        EXPECT_TRUE(unread.IsLeftAlone()) << c.Name;
        // Renaming a new file over the path would turn the link into a regular file, so the link
        // and its target are both checked.
        EXPECT_TRUE(QFileInfo(path).isSymLink()) << c.Name << ": the link stays a link";
        EXPECT_EQ(QFileInfo(path).symLinkTarget(), QFileInfo(c.Target).absoluteFilePath()) << c.Name;
    }
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("gone.txt"))) << "nothing created through a dangling link";
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    if (canGiveAway) {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Root could have written to this file despite its owner, so only its content shows that
        // it was left alone.
        EXPECT_EQ(file.readAll(), QByteArray("/theirs.pdf\r\n"));
    }
}

TEST(THistoryFile, ALinkToTheUsersOwnFileIsFollowedAndItsPermissionsKept)
{
    QTemporaryDir folder;
    const QString real = folder.filePath("real.txt");
    THistoryFile(real).Save({"/one.pdf"});
    ASSERT_TRUE(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString path = folder.filePath("lospdf.txt");
    ASSERT_TRUE(QFile::link(real, path));
    THistoryFile history(path);
    history.CreateIfMissing();
    EXPECT_EQ(history.Load(), QStringList{"/one.pdf"});
    history.Save({"/one.pdf", "/two.pdf"});
    EXPECT_TRUE(history.GetNotice().isEmpty());
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    // Read through the real path, which shows that the save reached the link's target and did not
    // replace the link.
    EXPECT_EQ(THistoryFile(real).Load(), (QStringList{"/one.pdf", "/two.pdf"}));
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(real).constData(), &status), 0);
    // The mask drops the file type and keeps the permission bits. A save that puts a new file in
    // place has to carry the old mode over to it.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST(THistoryFile, AHistoryInAnEightBitEncodingIsWrittenBackByteForByte)
{
    // Latin-1 names, which are not UTF-8: each byte is kept and written back, never replaced.
    const QByteArray latin1("/home/ana/informe a\xF1o.pdf\r\n/tmp/caf\xE9.pdf\r\n");
    // Starts as heUtf8 so that the heLocale expected below must come from Decode.
    THistoryEncoding encoding = heUtf8;
    const QStringList entries = THistoryFile::Decode(latin1, encoding);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(encoding, heLocale);
    // U+FFFD is the replacement character; once it stood in for a byte, the original could not be
    // written back.
    EXPECT_FALSE(entries[0].contains(QChar(0xFFFD)));
    EXPECT_EQ(THistoryFile::Encode(entries, encoding), latin1);
    // The added name is written as UTF-8 after the untouched Latin-1 bytes, so one file may hold
    // both.
    EXPECT_EQ(THistoryFile::Encode(entries + QStringList{"/nuevo/año.pdf"}, encoding),
              latin1 + QByteArray("/nuevo/a\xC3\xB1o.pdf\r\n"));
}

TEST(THistoryFile, AHugeFileIsReadOnlyUpToTheLimitAndNeverRewritten)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("lospdf.txt");
    QByteArray line("/a/very/long/path/to/some/document/that/was/opened/once.pdf\r\n");
    // The line is 61 bytes long, so the file holds every whole line that fits within the limit and
    // 1000 more, about 61,000 bytes too many.
    const qint64 lines = THistoryFile::ReadLimit / line.size() + 1000;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (qint64 i = 0; i < lines; ++i)
            file.write(line);
    }
    const qint64 size = QFileInfo(path).size();
    THistoryFile history(path);
    const QStringList entries = history.Load();
    // The division rounds down: a line that the limit cuts through is dropped, not returned as a
    // shortened path.
    EXPECT_EQ(entries.size(), THistoryFile::ReadLimit / line.size());
    EXPECT_EQ(entries.back(), QString::fromLatin1(line.chopped(2))) << "no cut line";
    EXPECT_FALSE(history.GetNotice().isEmpty());
    // The entries are only the beginning of the file, so writing them would lose the rest. Save
    // leaves the file as it is, and the new entry is not stored.
    history.Save(entries + QStringList{"/new.pdf"});
    EXPECT_EQ(QFileInfo(path).size(), size) << "nothing it holds is lost";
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
    // Opening for writing is enough to create the files; they stay empty, and an empty file still
    // counts as existing.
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
    // A listed path that merely begins with the text is no match, nor is a longer path that begins
    // with a listed one.
    EXPECT_FALSE(ExisteEnLista(list, "/docs/informe"));
    EXPECT_FALSE(ExisteEnLista(list, "/Docs/Informe.PDF.bak"));
}

} // namespace
} // namespace quillan
