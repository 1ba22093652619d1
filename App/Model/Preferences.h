#pragma once
// The preferences store: the user's settings as key-value pairs, one store per suite.
// Keys and values are the application's own ("UnitStyle" = "binary"). The store on disk
// is an INI file (IniPreferences); MemoryPreferences holds the values in memory only,
// for tests and for a user whose configuration folder cannot be found.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <map>
#include <optional>

namespace brevanto {

class Preferences {
public:
    virtual ~Preferences() = default;

    /// The stored value, or an invalid QVariant when the key has none.
    virtual QVariant value(const QString& key) const = 0;
    /// Stores the value at once.
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;

    bool contains(const QString& key) const { return value(key).isValid(); }

    /// The value as a Boolean: a stored Boolean, or the text "true" or "false" that an
    /// INI file keeps for one; absent for anything else.
    std::optional<bool> boolean(const QString& key) const;
    /// The value as text; absent when it is not text.
    std::optional<QString> text(const QString& key) const;
    /// The value as bytes; absent when it is not data.
    std::optional<QByteArray> data(const QString& key) const;
};

class MemoryPreferences final : public Preferences {
public:
    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

private:
    std::map<QString, QVariant> values_;
};

} // namespace brevanto
