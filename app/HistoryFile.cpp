#include "HistoryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <filesystem>
#include <stdexcept>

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
    encoding = heLocale;
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    return SplitLines(decoder(data));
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
    // The locale's encoding has no mark. What it cannot represent becomes its substitute
    // character rather than failing the save.
    QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    return encoder(text);
}

QStringList THistoryFile::Load()
{
    QFile file(FPath);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("read"), FPath, file.errorString());
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("read"), FPath, file.errorString());
    return Decode(data, FEncoding);
}

void THistoryFile::Save(const QStringList& entries) const
{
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
    return std::filesystem::is_regular_file(path, error) && !QFileInfo(CualArchivo).isHidden();
}

bool ExisteEnLista(const QStringList& list, const QString& path)
{
    return list.contains(path, Qt::CaseInsensitive);
}

} // namespace quillan
