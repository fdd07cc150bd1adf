/*
 * Turns bursts of file and folder notices into single reports. Watch stores one signature as both
 * the last reported and the last seen state; each notice restarts one timer, whose timeout runs
 * Settle to compare a fresh signature with both.
 */
#include "DocumentFileWatcher.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace quillan {

TDocumentFileWatcher::TDocumentFileWatcher(QObject* parent) : QObject(parent)
{
    FSettleTimer.setSingleShot(true);
    FSettleTimer.setInterval(SettleInterval);
    connect(&FSettleTimer, &QTimer::timeout, this, [this] { Settle(); });
    connect(&FWatcher, &QFileSystemWatcher::fileChanged, this, [this] { FSettleTimer.start(); });
    connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this, [this] { FSettleTimer.start(); });
}

TDocumentFileWatcher::TSignature TDocumentFileWatcher::Read(const QString& path)
{
    std::error_code error;
    const std::filesystem::path file(QFile::encodeName(path).toStdString());
    TSignature signature;
    if (!std::filesystem::is_regular_file(file, error))
        return signature;
    signature.Size = std::filesystem::file_size(file, error);
    const auto modified = std::filesystem::last_write_time(file, error);
    if (error)
        return signature;
    signature.Exists = true;
    signature.Modified = modified.time_since_epoch().count();
    return signature;
}

void TDocumentFileWatcher::Watch(const QString& path)
{
    // A pending timeout belongs to the old path and would otherwise cut short the new file's first
    // wait.
    FSettleTimer.stop();
    if (!FWatcher.files().isEmpty())
        FWatcher.removePaths(FWatcher.files());
    if (!FWatcher.directories().isEmpty())
        FWatcher.removePaths(FWatcher.directories());
    FPath = path;
    FKnown = FLastSeen = Read(path);
    if (path.isEmpty())
        return;
    FWatcher.addPath(QFileInfo(path).absolutePath());
    if (FKnown.Exists)
        FWatcher.addPath(path);
}

void TDocumentFileWatcher::Settle()
{
    // A file grown from 10 to 20 bytes differs from FLastSeen at the first timeout and waits; if
    // the second finds 20 again, it is compared with FKnown's 10 and reported.
    const TSignature now = Read(FPath);
    if (!(now == FLastSeen)) {
        // Still being written: wait until it holds still.
        FLastSeen = now;
        FSettleTimer.start();
        return;
    }
    // A file replaced by renaming is a new file: the old watch went with the old one.
    if (now.Exists && !FWatcher.files().contains(FPath))
        FWatcher.addPath(FPath);
    if (now == FKnown)
        return;
    // Stored before the callbacks run, so one that calls Watch does not have its new state
    // overwritten.
    FKnown = now;
    if (!now.Exists) {
        if (FOnMissing)
            FOnMissing();
    } else if (FOnChanged) {
        FOnChanged();
    }
}

} // namespace quillan
