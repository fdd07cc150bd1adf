#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace quillan {

// Follows one file on disk: written in place, replaced by another file renamed over it, removed
// and brought back. The folder is watched too, because a replaced file is a new file the old
// watch does not see. A change is reported once the file has stopped changing for one
// SettleInterval, so that a program still writing it is not interrupted at every block.
class TDocumentFileWatcher : public QObject {
public:
    static constexpr int SettleInterval = 150;

    explicit TDocumentFileWatcher(QObject* parent = nullptr);

    // Starts following the file as it is now; an empty path stops.
    void Watch(const QString& path);
    const QString& GetPath() const { return FPath; }

    // The file has other contents than when it was last watched or reported.
    std::function<void()> FOnChanged;
    // The file is gone (it may come back, which is then a change).
    std::function<void()> FOnMissing;

private:
    struct TSignature {
        bool Exists = false;
        uintmax_t Size = 0;
        int64_t Modified = 0;
        bool operator==(const TSignature&) const = default;
    };
    static TSignature Read(const QString& path);
    void Settle();

    QString FPath;
    QFileSystemWatcher FWatcher;
    QTimer FSettleTimer;
    TSignature FKnown;
    TSignature FLastSeen;
};

} // namespace quillan
