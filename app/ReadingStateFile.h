#pragma once

#include "ReadingState.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace quillan {

// Where the reader was in every document opened, and the reading preferences, in one file of
// the user's state folder. Documents are keyed by their absolute path and kept in the order of
// their last use; beyond MaxDocuments the least recently used go first. The file is written
// whole through a temporary file renamed over the old one; a damaged or foreign file is read
// as far as its entries make sense and never stops the program.
class TReadingStateFile {
public:
    static constexpr int MaxDocuments = 1000;
    static constexpr const char* FileName = "places.json";

    explicit TReadingStateFile(QString path = {}) : FPath(std::move(path)) {}

    // $XDG_STATE_HOME/Quillan/places.json, or ~/.local/state/Quillan/places.json.
    static QString DefaultPath();

    const QString& GetPath() const { return FPath; }
    // Reads the file; a missing, unreadable or damaged one leaves what is known empty.
    void Load();
    // Writes the file; false when it cannot be written (the old file is then left as it was).
    bool Save() const;

    std::optional<TReadingState> Find(const QString& documentPath) const;
    // Records the state as the most recently used.
    void Store(const QString& documentPath, const TReadingState& state);
    int GetCount() const { return static_cast<int>(FDocuments.size()); }

    bool FNightReading = false;
    bool FNightKeepsImages = false;

private:
    static QString Key(const QString& documentPath);

    QString FPath;
    // Oldest first.
    std::vector<std::pair<QString, TReadingState>> FDocuments;
};

} // namespace quillan
