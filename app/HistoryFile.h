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
//
// The file is only touched when it is, or links to, a regular file of the user's own: a link
// to a device, a pipe or another user's file is left alone, and the history is then kept in
// memory only. A file larger than any history is read only up to a limit and then never
// rewritten, so nothing it holds is lost.
class THistoryFile {
public:
    static constexpr const char* FileName = "lospdf.txt";
    // Some 20,000 long paths.
    static constexpr qint64 ReadLimit = 4LL * 1024 * 1024;

    explicit THistoryFile(QString path = {}) : FPath(std::move(path)) {}

    const QString& GetPath() const { return FPath; }
    void SetPath(const QString& path) { FPath = path; }
    THistoryEncoding GetEncoding() const { return FEncoding; }

    // Creates the empty file when nothing at all stands at the path (not even a dangling link).
    // Throws std::runtime_error when it cannot be created.
    void CreateIfMissing();
    // Reads the entries, choosing the encoding by the byte-order mark. Lines may end in CR LF,
    // LF or CR; an empty line is an empty entry. A file that is not to be touched gives no
    // entries, or those within the read limit, and a notice (GetNotice). Throws
    // std::runtime_error when the file cannot be read.
    QStringList Load();
    // Writes the entries in the encoding found by the last Load; does nothing once the file is
    // left alone. Throws std::runtime_error when the file cannot be written (the old file is
    // then left as it was) or is found not to be the user's regular file.
    void Save(const QStringList& entries);

    // Why the file is left alone (to be told to the user once); empty while it is in use.
    const QString& GetNotice() const { return FNotice; }
    bool IsLeftAlone() const { return FLeftAlone; }

    static QStringList Decode(const QByteArray& data, THistoryEncoding& encoding);
    static QByteArray Encode(const QStringList& entries, THistoryEncoding encoding);

    // The folder the history lives in: the executable's folder when it can be written there,
    // else the user's data folder (an installed program's folder is read-only), and always
    // the data folder for a program installed in /usr, /usr/local or /opt.
    static QString ChooseFolder(const QString& executableFolder, const QString& dataFolder);

private:
    void LeaveAlone(const QString& notice);

    QString FPath;
    THistoryEncoding FEncoding = heLocale;
    bool FLeftAlone = false;
    QString FNotice;
};

// True when the name is an ordinary file; folders, hidden and system entries count as absent.
bool ExisteArchivo(const QString& CualArchivo);
// True when the path already stands in the list, compared whole and without regard to case.
bool ExisteEnLista(const QStringList& list, const QString& path);

} // namespace quillan
