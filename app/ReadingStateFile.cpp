/*
 * Keeps the reading places and the two night settings in one JSON file. In memory the documents
 * form a list ordered by when they were last stored, oldest first, and Save writes it in that
 * order, so Load can rebuild it by storing entry after entry. Values read from disk are checked
 * one by one, and a bad one gets its default. Store only changes memory; the caller has to call
 * Save.
 */
#include "ReadingStateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace quillan {

namespace {

// Far more than MaxDocuments entries need; a larger file is not ours.
constexpr qint64 MaxFileSize = 16 * 1024 * 1024;
constexpr int FormatVersion = 1;

// A value outside the range gives the fallback and is not clamped: a zoom of 0 becomes 100, not 1.
// The range is checked before the cast because converting a double that does not fit an int is
// undefined. Fractions are cut, so 2.7 reads as 2.
int ReadInt(const QJsonObject& object, const char* name, int fallback, int minimum, int maximum)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    if (!(number >= minimum && number <= maximum))
        return fallback;
    return static_cast<int>(number);
}

bool ReadBool(const QJsonObject& object, const char* name, bool fallback)
{
    const QJsonValue value = object.value(QLatin1String(name));
    return value.isBool() ? value.toBool() : fallback;
}

// The page number is the one required field; without it the entry is dropped, while the others
// have defaults.
std::optional<TReadingState> ReadState(const QJsonObject& object)
{
    TReadingState state;
    constexpr int Large = 1 << 30;
    if (!object.value(QLatin1String("page")).isDouble())
        return std::nullopt;
    state.Page = ReadInt(object, "page", 0, 0, Large);
    state.OffsetY = ReadInt(object, "offset", 0, -Large, Large);
    state.Left = ReadInt(object, "left", 0, 0, Large);
    state.ZoomFactor = ReadInt(object, "zoom", 100, 1, 100000);
    // The limits are checked on the number before it becomes an enum value, so a new mode past
    // pzmPages needs a wider range here.
    state.ZoomMode = static_cast<TPDFZoomMode>(ReadInt(object, "zoomMode", pzmNone, pzmNone, pzmPages));
    state.Rotation = static_cast<TPDFViewRotation>(ReadInt(object, "rotation", ra0, ra0, ra180));
    state.Layout.Continuous = ReadBool(object, "continuous", true);
    state.Layout.TwoPages = ReadBool(object, "twoPages", false);
    state.Layout.CoverAlone = ReadBool(object, "coverAlone", true);
    return state;
}

// The names must match those in ReadState. The enums are stored as numbers, so renumbering them
// would change what existing files mean.
QJsonObject WriteState(const QString& path, const TReadingState& state)
{
    QJsonObject object;
    object.insert(QStringLiteral("path"), path);
    object.insert(QStringLiteral("page"), state.Page);
    object.insert(QStringLiteral("offset"), state.OffsetY);
    object.insert(QStringLiteral("left"), state.Left);
    object.insert(QStringLiteral("zoom"), state.ZoomFactor);
    object.insert(QStringLiteral("zoomMode"), int(state.ZoomMode));
    object.insert(QStringLiteral("rotation"), int(state.Rotation));
    object.insert(QStringLiteral("continuous"), state.Layout.Continuous);
    object.insert(QStringLiteral("twoPages"), state.Layout.TwoPages);
    object.insert(QStringLiteral("coverAlone"), state.Layout.CoverAlone);
    return object;
}

} // namespace

// Without a usable variable the folder is .local/state in the home folder, with Quillan below it.
QString TReadingStateFile::DefaultPath()
{
    QString folder = qEnvironmentVariable("XDG_STATE_HOME");
    // Desktops ignore a relative XDG_STATE_HOME, as the variable must name an absolute folder.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        folder = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(folder).filePath(QStringLiteral("Quillan/") + QString::fromLatin1(FileName));
}

// Makes different spellings of a path compare equal: b.pdf and x/../b.pdf opened from /docs both
// give /docs/b.pdf. Symbolic links are not resolved, so a link and its target have separate
// places.
QString TReadingStateFile::Key(const QString& documentPath)
{
    return QDir::cleanPath(QFileInfo(documentPath).absoluteFilePath());
}

// Everything is reset first, so a file that is absent, too large or not a JSON object leaves an
// empty list and both settings off.
void TReadingStateFile::Load()
{
    FDocuments.clear();
    FNightReading = FNightKeepsImages = false;
    QFile file(FPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize)
        return;
    const QJsonDocument json = QJsonDocument::fromJson(file.read(MaxFileSize));
    if (!json.isObject())
        return;
    const QJsonObject root = json.object();
    FNightReading = ReadBool(root, "nightReading", false);
    FNightKeepsImages = ReadBool(root, "nightKeepsImages", false);
    for (const QJsonValue& value : root.value(QLatin1String("documents")).toArray()) {
        const QJsonObject object = value.toObject();
        const QString path = object.value(QLatin1String("path")).toString();
        const std::optional<TReadingState> state = ReadState(object);
        // Going through Store applies the limit and lets the later of two entries for one path
        // win.
        if (!path.isEmpty() && state)
            Store(path, *state);
    }
}

bool TReadingStateFile::Save() const
{
    if (FPath.isEmpty() || !QDir().mkpath(QFileInfo(FPath).absolutePath()))
        return false;
    QJsonArray documents;
    for (const auto& [path, state] : FDocuments)
        documents.append(WriteState(path, state));
    QJsonObject root;
    root.insert(QStringLiteral("version"), FormatVersion);
    root.insert(QStringLiteral("nightReading"), FNightReading);
    root.insert(QStringLiteral("nightKeepsImages"), FNightKeepsImages);
    root.insert(QStringLiteral("documents"), documents);
    // QSaveFile replaces the old file only on commit, so a write that fails leaves the previous
    // state in place and makes commit return false.
    QSaveFile file(FPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    return file.commit();
}

std::optional<TReadingState> TReadingStateFile::Find(const QString& documentPath) const
{
    const QString key = Key(documentPath);
    for (const auto& [path, state] : FDocuments)
        if (path == key)
            return state;
    return std::nullopt;
}

// The old entry is removed and the new one goes to the end, so the front holds the entry stored
// longest ago. With a limit of three, storing a again in a, b, c gives b, c, a; storing d then
// drops b.
void TReadingStateFile::Store(const QString& documentPath, const TReadingState& state)
{
    const QString key = Key(documentPath);
    std::erase_if(FDocuments, [&](const auto& entry) { return entry.first == key; });
    FDocuments.emplace_back(key, state);
    if (FDocuments.size() > static_cast<size_t>(MaxDocuments))
        FDocuments.erase(FDocuments.begin(), FDocuments.end() - MaxDocuments);
}

} // namespace quillan
