#pragma once
// The System Data report as a self-contained JSON document a user can keep or hand to
// someone else, and the redactor both exports share: with redaction on, every free text
// and path text of a document loses the user's home folder and the names of accounts,
// so a shared document tells nothing of who made it.

#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/SystemDataReport.h"
#include "SystemDataInspector/SystemDataSummaryBuilder.h"

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto::SystemDataExport {

/// What the redactor knows of the account beyond its home folder's text.
struct Account {
    /// The login name; empty when it could not be read.
    std::string loginName{};
    /// The home folder with its links resolved, when that differs from its text.
    std::optional<std::string> resolvedHome{};

    bool operator==(const Account&) const = default;

    /// The account running this program, for the home folder given (reads the password
    /// database and resolves the home's links; never fails, knows less instead).
    static Account current(const RawPath& home);
};

/// Rewrites texts so that they name neither the home folder nor an account: the home
/// becomes "~", an account's name under a users' folder becomes "<user>", and so does
/// the login name wherever a value from the machine holds it as a word of its own. The
/// system's own wording is never touched, however common a word the login is: a sentence
/// marks the values it carries (`Sentence::value`), and only those are searched for the
/// login. Every text comes out plain, without the marks, redacted or not. Pure,
/// immutable, safe on any thread; a text redacted once is unchanged by a second pass.
class Redactor {
public:
    /// The characters that end an account name or a home-folder match.
    static constexpr std::string_view nameTerminators = "/ \"',;:)\n\t";
    static constexpr std::string_view homeReplacement = "~";
    static constexpr std::string_view userPlaceholder = "<user>";
    /// The shared folder under a users' folder, never taken for an account.
    static constexpr std::string_view sharedFolder = "Shared";

    Redactor(std::string home, bool enabled, Account account = {},
             SystemDataSummaryBuilder::Platform platform = SystemDataSummaryBuilder::runningPlatform);

    const std::string& home() const { return home_; }
    bool enabled() const { return enabled_; }
    /// The folders whose next component is an account name, in the order they are tried.
    const std::vector<std::string>& userFolderPrefixes() const { return prefixes_; }

    /// A sentence of the system that may carry values from the machine: the home and the
    /// accounts' folders go wherever they stand, the login only inside the values the
    /// sentence marks, each redacted whole as `value` redacts it.
    std::string text(std::string_view s) const;
    /// A value from the machine as a whole (a path, a name, what a tool printed): the
    /// login goes wherever it stands as a word.
    std::string value(std::string_view s) const;
    std::string path(const RawPath& p) const { return value(p.displayString()); }
    /// An identifier "kind:value": the kind is the system's, the rest the machine's.
    std::string identifier(std::string_view id) const;
    std::optional<std::string> optionalText(const std::optional<std::string>& s) const;
    std::optional<std::string> optionalValue(const std::optional<std::string>& s) const;

    /// Whether `folder` (a home's parent, with or without its final "/") is a folder of
    /// homes whose other entries name accounts, rather than a folder of the system that
    /// merely holds this home (a guest's home in /tmp, a service's in /var/lib).
    static bool isFolderOfHomes(std::string_view folder);

private:
    /// The home and the accounts' folders.
    std::string withoutHomes(std::string_view s) const;

    std::string home_;
    bool enabled_;
    Account account_;
    /// The home's spellings, longest first so that one never cuts into another.
    std::vector<std::string> homes_;
    std::vector<std::string> prefixes_;
};

/// The title of an item with the part of it that names something of the machine redacted.
std::string redactedTitle(const SystemDataItem& item, const Redactor& redactor);

/// Thrown nowhere outside this module: the export's failure as a value.
struct ExportError {
    std::string message;
    bool operator==(const ExportError&) const = default;
};

/// Makes a document with `make` and writes it the way both exports do: keys in byte
/// order, pretty-printed, "/" unescaped, dates in ISO 8601 with "Z". A value with no JSON
/// form (a number that is not finite, a date outside the years 0000 to 9999) fails the
/// whole document, as does anything else `make` throws of the JSON library.
std::expected<std::string, ExportError> write(const std::function<Json()>& make);

/// The report export, its texts redacted by `redactor`, its figures as `platform` means
/// them: on Linux each "free" member is the space a user can write (df's Avail), and the
/// administrator's reserve has a member of its own ("reservedBytes",
/// "independentReservedBytes").
std::expected<std::string, ExportError>
json(const SystemDataReport& report, const Redactor& redactor,
     SystemDataSummaryBuilder::Platform platform = SystemDataSummaryBuilder::runningPlatform);
/// The same with one redactor made for `home` and the running account, on when `redact`.
std::expected<std::string, ExportError> json(const SystemDataReport& report, const RawPath& home,
                                             bool redact);

} // namespace brevanto::SystemDataExport
