#include "HistoryFile.h"

#include "viewer/PDFViewerFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillan {

namespace {

struct TByteOrderMark {
    THistoryEncoding Encoding;
    QByteArray Bytes;
    QStringConverter::Encoding Converter;
};

const TByteOrderMark ByteOrderMarks[] = {
    {heUtf8, QByteArray("\xEF\xBB\xBF", 3), QStringConverter::Utf8},
    {heUtf16LE, QByteArray("\xFF\xFE", 2), QStringConverter::Utf16LE},
    {heUtf16BE, QByteArray("\xFE\xFF", 2), QStringConverter::Utf16BE},
};

// A line end closes an entry, so "a\r\n\r\nb" gives a, an empty entry and b, while a line end at
// the very end of the text adds nothing. CR LF is stepped over as one, or each pair would yield an
// extra empty entry.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

std::runtime_error FileError(const QString& action, const QString& path, const QString& reason)
{
    return std::runtime_error(QStringLiteral("Cannot %1 \"%2\": %3").arg(action, path, reason).toStdString());
}

QString ErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A regular file (reached through any links) that the user owns.
bool IsOwnRegularFile(const struct stat& status)
{
    return S_ISREG(status.st_mode) && status.st_uid == geteuid();
}

QString NotOwnRegularFileNotice(const QString& path)
{
    return QStringLiteral("The history file \"%1\" is not a regular file of yours: it is left as it is, and the "
                          "history of this session is kept only until the program ends.")
        .arg(path);
}

// Closes the descriptor when it goes out of scope.
struct TFileDescriptor {
    int Value = -1;
    ~TFileDescriptor()
    {
        if (Value >= 0)
            ::close(Value);
    }
};

} // namespace

QStringList THistoryFile::Decode(const QByteArray& data, THistoryEncoding& encoding)
{
    for (const TByteOrderMark& mark : ByteOrderMarks) {
        if (data.startsWith(mark.Bytes)) {
            encoding = mark.Encoding;
            QStringDecoder decoder(mark.Converter, QStringConverter::Flag::Stateless);
            return SplitLines(decoder(data.mid(mark.Bytes.size())));
        }
    }
    // Without a mark the lines are file names in the locale's encoding (UTF-8): a byte that is
    // not UTF-8 (a history written in an 8-bit encoding) is kept as it is, so the names still
    // open and the file is written back byte for byte.
    encoding = heLocale;
    return SplitLines(PDFViewerDecodeFileName(data));
}

QByteArray THistoryFile::Encode(const QStringList& entries, THistoryEncoding encoding)
{
    QString text;
    for (const QString& entry : entries)
        text += entry + QStringLiteral("\r\n");
    for (const TByteOrderMark& mark : ByteOrderMarks) {
        if (mark.Encoding == encoding) {
            QStringEncoder encoder(mark.Converter, QStringConverter::Flag::Stateless);
            return mark.Bytes + QByteArray(encoder(text));
        }
    }
    // The locale's encoding has no mark.
    return PDFViewerEncodeFileName(text);
}

void THistoryFile::LeaveAlone(const QString& notice)
{
    FLeftAlone = true;
    FNotice = notice;
}

void THistoryFile::CreateIfMissing()
{
    const QByteArray path = QFile::encodeName(FPath);
    struct stat status {};
    if (::lstat(path.constData(), &status) == 0 || errno != ENOENT)
        return;
    // Never through a link that appears meanwhile.
    TFileDescriptor file{::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
    if (file.Value < 0 && errno != EEXIST)
        throw FileError(QStringLiteral("write"), FPath, ErrnoText());
}

QStringList THistoryFile::Load()
{
    // Opening does not wait for a writer at a pipe, nor make a terminal this program's; what
    // was opened is then checked, not the name, which may have changed meanwhile.
    const QByteArray path = QFile::encodeName(FPath);
    TFileDescriptor file{::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    struct stat status {};
    if (file.Value < 0 && errno == ENOENT && ::lstat(path.constData(), &status) == 0) {
        // A link to nothing.
        LeaveAlone(NotOwnRegularFileNotice(FPath));
        return {};
    }
    if (file.Value < 0)
        throw FileError(QStringLiteral("read"), FPath, ErrnoText());
    if (::fstat(file.Value, &status) != 0)
        throw FileError(QStringLiteral("read"), FPath, ErrnoText());
    if (!IsOwnRegularFile(status)) {
        LeaveAlone(NotOwnRegularFileNotice(FPath));
        return {};
    }
    QByteArray data;
    const qint64 wanted = std::min<qint64>(status.st_size, ReadLimit);
    data.resize(wanted);
    qint64 done = 0;
    while (done < wanted) {
        const ssize_t got = ::read(file.Value, data.data() + done, static_cast<size_t>(wanted - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw FileError(QStringLiteral("read"), FPath, ErrnoText());
        if (got == 0)
            break;
        done += got;
    }
    data.truncate(done);
    if (status.st_size > ReadLimit) {
        // The last line read may be cut; it is dropped, and the file is never written back.
        const qsizetype end = std::max(data.lastIndexOf('\n'), data.lastIndexOf('\r'));
        data.truncate(end < 0 ? 0 : end + 1);
        LeaveAlone(QStringLiteral("The history file \"%1\" is larger than %2 MB: only its beginning was read, and "
                                  "it is left as it is.")
                       .arg(FPath)
                       .arg(ReadLimit / (1024 * 1024)));
    }
    return Decode(data, FEncoding);
}

void THistoryFile::Save(const QStringList& entries)
{
    if (FLeftAlone)
        return;
    const QByteArray path = QFile::encodeName(FPath);
    struct stat status {};
    if (::stat(path.constData(), &status) == 0 ? !IsOwnRegularFile(status)
                                                : ::lstat(path.constData(), &status) == 0 || errno != ENOENT) {
        // A device, a pipe, a folder, another user's file or a link to nothing.
        LeaveAlone(NotOwnRegularFileNotice(FPath));
        throw std::runtime_error(FNotice.toStdString());
    }
    // Written beside the file the name leads to and renamed over it, with its permissions.
    QSaveFile file(FPath);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("write"), FPath, file.errorString());
    const QByteArray data = Encode(entries, FEncoding);
    if (file.write(data) != data.size() || !file.commit())
        throw FileError(QStringLiteral("write"), FPath, file.errorString());
}

QString THistoryFile::ChooseFolder(const QString& executableFolder, const QString& dataFolder)
{
    const QString besideExecutable = QDir(executableFolder).filePath(QString::fromLatin1(FileName));
    const QFileInfo existing(besideExecutable);
    const bool writable = existing.exists() ? existing.isWritable() && QFileInfo(executableFolder).isWritable()
                                            : QFileInfo(executableFolder).isWritable();
    // An installed program never writes beside itself in the system's folders, even where it
    // may (run as root): the history is the user's, not the system's.
    QString folder = QFileInfo(executableFolder).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(QFileInfo(executableFolder).absoluteFilePath());
    bool system = false;
    for (const char* root : {"/usr", "/opt"})
        system = system || folder == QLatin1String(root) || folder.startsWith(QLatin1String(root) + u'/');
    if ((writable && !system) || dataFolder.isEmpty())
        return executableFolder;
    QDir().mkpath(dataFolder);
    return dataFolder;
}

bool ExisteArchivo(const QString& CualArchivo)
{
    if (CualArchivo.isEmpty())
        return false;
    std::error_code error;
    const std::filesystem::path path(QFile::encodeName(CualArchivo).toStdString());
    // The overload taking an error_code returns false for a path that cannot be examined, where
    // the other would throw.
    return std::filesystem::is_regular_file(path, error) && !QFileInfo(CualArchivo).isHidden();
}

bool ExisteEnLista(const QStringList& list, const QString& path)
{
    return list.contains(path, Qt::CaseInsensitive);
}

} // namespace quillan
