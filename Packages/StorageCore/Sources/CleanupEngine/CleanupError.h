#pragma once
// The failures of the journal and of the operations built on it: the ones that stop a
// cleanup or restore as a whole (a problem with one item is its outcome, never an
// error). Their descriptions are shown to the user.

#include <string>

namespace brevanto {

struct CleanupError {
    enum class Kind {
        journalUnavailable, // nothing was started: its records could not be kept
        journalWriteFailed, // a record of a running job could not be written
        safeMode,
        confirmationMismatch,
        stalePolicy,
        anotherJobRunning,
    };

    Kind kind = Kind::journalUnavailable;
    /// What went wrong, for the first two kinds; empty for the others.
    std::string text{};

    static CleanupError journalUnavailable(std::string text) {
        return {Kind::journalUnavailable, std::move(text)};
    }
    static CleanupError journalWriteFailed(std::string text) {
        return {Kind::journalWriteFailed, std::move(text)};
    }
    static CleanupError safeMode() { return {Kind::safeMode, {}}; }
    static CleanupError confirmationMismatch() { return {Kind::confirmationMismatch, {}}; }
    static CleanupError stalePolicy() { return {Kind::stalePolicy, {}}; }
    static CleanupError anotherJobRunning() { return {Kind::anotherJobRunning, {}}; }

    /// The sentence for the user.
    std::string description() const;

    bool operator==(const CleanupError&) const = default;
};

} // namespace brevanto
