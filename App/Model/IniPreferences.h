#pragma once
// The preferences store on disk: one INI file per suite, written through QSettings at
// every change. The file and any folder made for it are private to the user (0600 and
// 0700) whatever the umask.

#include "Model/Preferences.h"
#include "StorageDomain/RawPath.h"

#include <QSettings>
#include <memory>
#include <optional>
#include <string_view>

namespace brevanto {

class IniPreferences final : public Preferences {
public:
    /// The store in the file at `file`; nothing is created until the first write.
    explicit IniPreferences(RawPath file);

    /// "<configHome>/Brevanto/Brevanto.ini", or "<suite>.ini" in the same folder for a
    /// suite whose name can be a file name: not empty, not "." or "..", and holding no
    /// "/" or NUL. Any other suite name gives the standard file.
    static RawPath fileFor(const RawPath& configHome, std::optional<std::string_view> suite);
    static bool isUsableSuiteName(std::string_view suite);

    const RawPath& file() const { return file_; }

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

private:
    /// Makes the folder and an empty private file before QSettings writes, so that the
    /// file it writes keeps the private mode.
    void prepareFile();

    RawPath file_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace brevanto
