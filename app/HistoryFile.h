#pragma once

#include <QString>
#include <QStringList>

namespace quillan {

// How the history file's text is stored. A byte-order mark chooses it when the file is read,
// and later saves keep it (with the same mark), so a file written by another editor keeps its
// encoding.
enum THistoryEncoding { heLocale, heUtf8, heUtf16LE, heUtf16BE };

// The history file "lospdf.txt": one path per line, oldest first, every line ended by CR LF.
// It is only ever rewritten whole, and through a temporary file renamed over the old one, so a
// crash or a full disk leaves either the old history or the new one, never a truncated file.
class THistoryFile {
public:
    static constexpr const char* FileName = "lospdf.txt";

    explicit THistoryFile(QString path = {}) : FPath(std::move(path)) {}

    const QString& GetPath() const { return FPath; }
    void SetPath(const QString& path) { FPath = path; }
    THistoryEncoding GetEncoding() const { return FEncoding; }

    // Reads the entries, choosing the encoding by the byte-order mark. Lines may end in CR LF,
    // LF or CR; an empty line is an empty entry. Throws std::runtime_error when the file
    // cannot be read.
    QStringList Load();
    // Writes the entries in the encoding found by the last Load. Throws std::runtime_error when
    // the file cannot be written; the old file is then left as it was.
    void Save(const QStringList& entries) const;

    static QStringList Decode(const QByteArray& data, THistoryEncoding& encoding);
    static QByteArray Encode(const QStringList& entries, THistoryEncoding encoding);

    // The folder the history lives in: the executable's folder when it can be written there,
    // else the user's data folder (an installed program's folder is read-only), and always
    // the data folder for a program installed in /usr, /usr/local or /opt.
    static QString ChooseFolder(const QString& executableFolder, const QString& dataFolder);

private:
    QString FPath;
    THistoryEncoding FEncoding = heLocale;
};

// True when the name is an ordinary file; folders, hidden and system entries count as absent.
bool ExisteArchivo(const QString& CualArchivo);
// True when the path already stands in the list, compared whole and without regard to case.
bool ExisteEnLista(const QStringList& list, const QString& path);

} // namespace quillan
