#pragma once
// A directory reader that serves listings from memory, so that scan tests can make a
// listing fail, hang until released, read slowly or report any identity, without
// privileges and without touching the disk. Only the roots exist for real (the engine
// checks them itself); everything below them is made up.

#include "Scanner/ListingProgress.h"
#include "Scanner/ScanCancellation.h"
#include "StorageDomain/Interfaces.h"
#include "StorageDomain/ScanModels.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace brevanto::test {

class FakeDirectoryReader final : public DirectoryReading {
public:
    struct Directory {
        FileIdentity identity;
        std::int64_t ownAllocatedBytes = 4096;
        std::vector<DirectoryEntry> entries;
        std::optional<DirectoryReadError> error;
        bool usedFallback = false;
        /// The listing blocks until `release` is called.
        bool hang = false;
        /// Reads the entries one at a time with this pause, reporting each.
        std::chrono::milliseconds pausePerEntry{0};
        /// Cancels this token when the listing starts.
        std::shared_ptr<ScanCancellation> cancelOnList;
    };

    DirectoryReaderKind kind() const override { return DirectoryReaderKind::posix; }

    std::expected<DirectoryListing, DirectoryReadError> list(const RawPath& path) const override {
        Directory directory;
        {
            std::unique_lock lock(mutex_);
            ++calls_;
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof(name));
            threadNames_.insert(name);
            listed_.push_back(path);
            auto found = directories_.find(path);
            if (found == directories_.end())
                return std::unexpected(DirectoryReadError{ENOENT, "open"});
            directory = found->second;
            if (directory.hang) {
                ++hanging_;
                changed_.notify_all();
                changed_.wait(lock, [&] { return released_; });
                --hanging_;
                changed_.notify_all();
            }
        }
        if (directory.cancelOnList)
            directory.cancelOnList->cancel();
        if (directory.error)
            return std::unexpected(*directory.error);
        if (directory.pausePerEntry.count() > 0)
            for (std::size_t i = 0; i < directory.entries.size(); ++i) {
                std::this_thread::sleep_for(directory.pausePerEntry);
                ListingProgress::entriesRead(1);
            }
        return DirectoryListing{directory.identity, directory.ownAllocatedBytes, directory.entries,
                                directory.usedFallback};
    }

    void set(const RawPath& path, Directory directory) {
        std::lock_guard lock(mutex_);
        directories_[path] = std::move(directory);
    }
    Directory& at(const RawPath& path) {
        std::lock_guard lock(mutex_);
        return directories_.at(path);
    }

    /// Blocks until `count` listings hang at the same time.
    void waitUntilHanging(int count) const {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return hanging_ >= count; });
    }
    /// Lets every hung listing return, now and from now on, and waits until they have.
    void release() {
        std::unique_lock lock(mutex_);
        released_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return hanging_ == 0; });
    }

    int calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::set<std::string> threadNames() const {
        std::lock_guard lock(mutex_);
        return threadNames_;
    }
    std::vector<RawPath> listed() const {
        std::lock_guard lock(mutex_);
        return listed_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<RawPath, Directory> directories_;
    mutable int calls_ = 0;
    mutable int hanging_ = 0;
    bool released_ = false;
    mutable std::set<std::string> threadNames_;
    mutable std::vector<RawPath> listed_;
};

/// Builds a made-up tree below a real root folder for a `FakeDirectoryReader`.
class FakeTree {
public:
    explicit FakeTree(const std::string& rootPath)
        : root_(rootPath)
        , reader_(std::make_shared<FakeDirectoryReader>()) {
        struct stat status {};
        ::lstat(rootPath.c_str(), &status);
        device_ = status.st_dev;
        FakeDirectoryReader::Directory directory;
        directory.identity = FileIdentity{device_, static_cast<std::uint64_t>(status.st_ino)};
        reader_->set(root_, directory);
    }

    const RawPath& root() const { return root_; }
    RawPath path(std::string_view relative) const {
        return relative.empty() ? root_ : root_.appending(relative);
    }
    std::uint64_t device() const { return device_; }
    const std::shared_ptr<FakeDirectoryReader>& reader() const { return reader_; }
    FakeDirectoryReader::Directory& directory(std::string_view relative) {
        return reader_->at(path(relative));
    }

    /// Adds an entry to its parent's listing and returns it for adjusting.
    DirectoryEntry& add(std::string_view relative, DirectoryEntry entry) {
        RawPath full = path(relative);
        entry.name = std::string(full.lastComponent());
        auto& parent = reader_->at(*full.parent());
        parent.entries.push_back(std::move(entry));
        return parent.entries.back();
    }

    DirectoryEntry& addDirectory(std::string_view relative) {
        DirectoryEntry entry;
        entry.kind = NodeKind::directory;
        entry.identity = FileIdentity{device_, nextInode_++};
        entry.linkCount = 1;
        entry.allocatedBytes = 4096;
        entry.modificationTime = 1000.0;
        FakeDirectoryReader::Directory directory;
        directory.identity = entry.identity;
        reader_->set(path(relative), directory);
        return add(relative, entry);
    }

    DirectoryEntry& addFile(std::string_view relative, std::int64_t logical, std::int64_t allocated,
                            std::uint32_t links = 1, std::optional<FileIdentity> identity = {}) {
        DirectoryEntry entry;
        entry.kind = NodeKind::file;
        entry.identity = identity.value_or(FileIdentity{device_, nextInode_++});
        entry.linkCount = links;
        entry.logicalBytes = logical;
        entry.allocatedBytes = allocated;
        entry.modificationTime = 2000.0;
        return add(relative, entry);
    }

    DirectoryEntry& addEntry(std::string_view relative, NodeKind kind) {
        DirectoryEntry entry;
        entry.kind = kind;
        entry.identity = FileIdentity{device_, nextInode_++};
        entry.linkCount = 1;
        return add(relative, entry);
    }

private:
    RawPath root_;
    std::shared_ptr<FakeDirectoryReader> reader_;
    std::uint64_t device_ = 0;
    std::uint64_t nextInode_ = 1'000'000;
};

} // namespace brevanto::test
