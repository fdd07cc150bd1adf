#pragma once

#include <QHash>
#include <QString>

namespace quillan {

// Texts looked up by key: the English default that Default gives, unless a translation
// replaced it. Each key type has its own table; the texts are read and replaced on the user
// interface thread.
template <class TKey, QString (*Default)(TKey)>
class TPDFStringTable {
public:
    static QString Get(TKey key)
    {
        auto found = Overrides().constFind(key);
        return found != Overrides().constEnd() ? *found : Default(key);
    }

    // An empty text restores the default.
    static void Set(TKey key, const QString& text)
    {
        if (text.isEmpty())
            Overrides().remove(key);
        else
            Overrides().insert(key, text);
    }

private:
    static QHash<int, QString>& Overrides()
    {
        static QHash<int, QString> overrides;
        return overrides;
    }
};

} // namespace quillan
