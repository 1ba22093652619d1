#pragma once
// The index's own failures, and the failure of an index operation that can also meet
// an SQLite error.

#include "StorageDomain/RawPath.h"
#include "StorageIndex/SQLiteError.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace brevanto {

struct IndexError {
    /// The file was made by a newer build; it is left as it is.
    struct SchemaTooNew {
        int32_t found = 0;
        int32_t supported = 0;
        bool operator==(const SchemaTooNew&) const = default;
    };
    struct ScanNotFound {
        int64_t scanID = 0;
        bool operator==(const ScanNotFound&) const = default;
    };
    /// The writer stopped because the index volume is nearly full.
    struct LowDiskSpace {
        int64_t available = 0;
        int64_t minimum = 0;
        bool operator==(const LowDiskSpace&) const = default;
    };
    /// Another process holds the index's lock.
    struct InUse {
        RawPath indexPath;
        /// The holder's process identifier and command name, where /proc shows it.
        std::optional<std::int32_t> holderPID{};
        std::string holderCommand{};
        bool operator==(const InUse&) const = default;
    };
    /// SQLite found the database damaged; it is set aside, never written on.
    struct Damaged {
        RawPath indexPath;
        /// What SQLite said.
        std::string detail;
        bool operator==(const Damaged&) const = default;
    };
    /// The database file can only be read: every write of a scan would fail.
    struct ReadOnly {
        RawPath indexPath;
        bool operator==(const ReadOnly&) const = default;
    };
    /// A folder or file beside the database could not be made or opened.
    struct FileSystem {
        std::string operation;
        RawPath path;
        int errorCode = 0;
        bool operator==(const FileSystem&) const = default;
    };

    std::variant<SchemaTooNew, ScanNotFound, LowDiskSpace, InUse, ReadOnly, FileSystem, Damaged> value;

    static IndexError schemaTooNew(int32_t found, int32_t supported) {
        return {SchemaTooNew{found, supported}};
    }
    static IndexError scanNotFound(int64_t scanID) { return {ScanNotFound{scanID}}; }
    static IndexError lowDiskSpace(int64_t available, int64_t minimum) {
        return {LowDiskSpace{available, minimum}};
    }
    static IndexError inUse(RawPath indexPath) { return {InUse{std::move(indexPath)}}; }
    template <class Holder>
    static IndexError inUse(RawPath indexPath, const std::optional<Holder>& holder) {
        InUse used{std::move(indexPath)};
        if (holder) {
            used.holderPID = holder->pid;
            used.holderCommand = holder->command;
        }
        return {std::move(used)};
    }
    static IndexError damaged(RawPath indexPath, std::string detail) {
        return {Damaged{std::move(indexPath), std::move(detail)}};
    }
    static IndexError readOnly(RawPath indexPath) { return {ReadOnly{std::move(indexPath)}}; }
    static IndexError fileSystem(std::string operation, RawPath path, int errorCode) {
        return {FileSystem{std::move(operation), std::move(path), errorCode}};
    }

    /// The text the application shows inside its own message.
    std::string text() const;

    bool operator==(const IndexError&) const = default;
};

/// What an index operation that touches both the file system and SQLite can fail with.
using IndexFailure = std::variant<SQLiteError, IndexError>;

std::string failureText(const IndexFailure& failure);

} // namespace brevanto
