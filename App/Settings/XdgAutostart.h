#pragma once
// The login item as freedesktop.org desktops keep it: the autostart entry
// "$XDG_CONFIG_HOME/autostart/brevanto.desktop", a desktop entry whose Exec line starts
// this program by its absolute path. Turning it on writes the entry to a temporary file
// beside it and renames that into place, so a desktop never reads half an entry;
// turning it off removes the entry. The item is on while the entry exists, is not
// hidden and starts this program.

#include "Model/LoginItem.h"
#include "StorageDomain/RawPath.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace brevanto {

class XdgAutostart final : public LoginItem {
public:
    static constexpr std::string_view entryName = "brevanto.desktop";

    /// The entry under `configHome` that starts `program`; without a configuration
    /// folder or a known program the item is not found and cannot be changed.
    XdgAutostart(std::optional<RawPath> configHome, std::optional<RawPath> program);
    /// The current user's entry for the running program.
    static std::shared_ptr<XdgAutostart> forThisProgram();

    /// "<configHome>/autostart/brevanto.desktop"; absent without a configuration folder.
    std::optional<RawPath> entryPath() const;

    Status status() const override;
    std::expected<void, QString> setEnabled(bool enabled) override;

    /// The entry that starts `program`: absent when its path cannot be written in one
    /// (a desktop entry is UTF-8 text of one line per key).
    static std::optional<std::string> entryText(const RawPath& program);
    /// `program` as one quoted argument of an Exec line, escaped for a string value.
    static std::string quotedExec(std::string_view program);
    /// The program an Exec value starts (its first argument, unquoted, without field
    /// codes and with "%%" read as "%"); absent when the value is empty or its quoting is
    /// broken.
    static std::optional<std::string> execProgram(std::string_view exec);
    /// The keys of the "[Desktop Entry]" group with their string values unescaped; none
    /// for a file desktops refuse.
    static std::map<std::string, std::string> desktopEntry(std::string_view text);

private:
    std::optional<RawPath> configHome_;
    std::optional<RawPath> program_;
};

} // namespace brevanto
