/*
 * Turns a failed index operation into the sentence shown to the user. `failureText` takes either
 * kind of failure and passes it on: an SQLite error words itself, while an index error goes
 * through `IndexError::text`, which picks one sentence by the alternative held. Nothing here keeps
 * state or changes the failure.
 */
#include "StorageIndex/IndexError.h"

#include "StorageDomain/ByteFormatting.h"

#include <system_error>

namespace brevanto {

namespace {

// Merges the lambdas into one visitor. The using-declaration is needed because call operators
// inherited from several bases would otherwise be ambiguous. With no catch-all lambda in `text`, a
// new alternative in `value` fails to compile until it gets its own sentence.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

} // namespace

std::string IndexError::text() const {
    return std::visit(
        Overloaded{
            [](const SchemaTooNew& e) {
                return "The index was created by a newer version (schema " + std::to_string(e.found) +
                       ", this build supports " + std::to_string(e.supported) + ").";
            },
            [](const ScanNotFound& e) {
                return "Scan " + std::to_string(e.scanID) + " is not in the index.";
            },
            [](const LowDiskSpace& e) {
                return "Stopped saving scan results: only " +
                       ByteFormatting::string(e.available, ByteUnitStyle::decimal) +
                       " free on the index volume (minimum " +
                       ByteFormatting::string(e.minimum, ByteUnitStyle::decimal) +
                       "). Free some space or scan a smaller folder.";
            },
            [](const InUse& e) {
                if (!e.holderPID)
                    return "The index " + e.indexPath.displayString() +
                           " is in use by another Brevanto process. Quit the other Brevanto and try again.";
                // An empty command still leaves the identifier to go by: with process 4211 this
                // reads "is in use by another process (process 4211)".
                return "The index " + e.indexPath.displayString() + " is in use by " +
                       DisplayName::render(e.holderCommand.empty() ? "another process" : e.holderCommand) +
                       " (process " + std::to_string(*e.holderPID) + "). Quit it and try again.";
            },
            [](const Damaged& e) {
                return "The index " + e.indexPath.displayString() + " is damaged (" + e.detail + ").";
            },
            [](const ReadOnly& e) {
                return "The index " + e.indexPath.displayString() +
                       " cannot be written: the file is read-only. Give your user write access to it, or "
                       "move it away to start a new index.";
            },
            [](const FileSystem& e) {
                // `operation` must be a verb phrase that fits after "Could not", and `errorCode`
                // an errno value: "create the folder" with ENOTDIR gives "Could not create the
                // folder", the path, then the system's text for ENOTDIR.
                return "Could not " + e.operation + " " + e.path.displayString() + ": " +
                       std::generic_category().message(e.errorCode) + ".";
            },
        },
        value);
}

std::string failureText(const IndexFailure& failure) {
    if (const auto* sqlite = std::get_if<SQLiteError>(&failure))
        return sqlite->text();
    return std::get<IndexError>(failure).text();
}

} // namespace brevanto
