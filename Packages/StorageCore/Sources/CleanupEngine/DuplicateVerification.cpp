#include "CleanupEngine/DuplicateVerification.h"

#include "CleanupEngine/DirectoryHandle.h"
#include "CleanupEngine/ProtectedPathPolicy.h"
#include "Scanner/FileSystemTypeTable.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <openssl/evp.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <unordered_set>
#include <utility>

namespace brevanto::DuplicateVerification {

namespace {

using Digest = std::vector<std::uint8_t>;

/// Folders whose files a tool or package manager owns: removing one copy breaks it.
constexpr std::array<std::string_view, 8> managedNames{
    "library", "applications", "node_modules", "vendor", "build", "target", "backups.backupdb", "packages"};
/// Endings of packages and bundles that look like folders but are one document.
constexpr std::array<std::string_view, 7> packageSuffixes{
    ".app", ".bundle", ".framework", ".xcodeproj", ".xcworkspace", ".backup", ".sparsebundle"};

/// A folder holding one of these is a project, whose copies belong to its sources. The
/// second is the manifest of the platform's own package tooling.
constexpr std::array<std::string_view, 5> darwinProjectMarkers{".git", "Package.swift", "Cargo.toml",
                                                               "package.json", "pyproject.toml"};
constexpr std::array<std::string_view, 5> linuxProjectMarkers{".git", "CMakeLists.txt", "Cargo.toml",
                                                              "package.json", "pyproject.toml"};

const std::array<std::string_view, 5>& projectMarkers() {
    return PolicyTable::running().linuxTexts ? linuxProjectMarkers : darwinProjectMarkers;
}

/// Copies flagged so by the scan are never read: their blocks are shared, their data is
/// elsewhere, or they could not be read or are guarded by the system.
constexpr NodeFlags unverifiable{NodeFlags::dataless,       NodeFlags::mayShareBlocks,
                                 NodeFlags::cloneDuplicate, NodeFlags::unreadable,
                                 NodeFlags::hardLinked,     NodeFlags::systemRestricted};

bool endsWithAny(std::string_view name, auto&& endings) {
    return std::any_of(std::begin(endings), std::end(endings),
                       [&](std::string_view ending) { return name.ends_with(ending); });
}

/// Whether a name on the way to a copy, or the copy's own name, keeps it out.
bool isRefusedName(std::string_view component) {
    const std::string name = ProtectedPathPolicy::fold(component);
    const PolicyTable& table = PolicyTable::running();
    if (name.starts_with("."))
        return true;
    if (std::find(managedNames.begin(), managedNames.end(), name) != managedNames.end())
        return true;
    if (table.protectedNames.contains(name) ||
        std::any_of(table.protectedNamePrefixes.begin(), table.protectedNamePrefixes.end(),
                    [&](const std::string& prefix) { return name.starts_with(prefix); }))
        return true;
    return endsWithAny(name, table.protectedSuffixes) || endsWithAny(name, packageSuffixes);
}

} // namespace

std::optional<LeftOut> leftOut(const RawPath& path, const RawPath& root) {
    auto below = root.relativeComponents(path);
    if (!below || below->empty() || !std::all_of(below->begin(), below->end(), [](std::string_view c) {
            return ScopedLocation::isPlainName(c);
        }))
        return LeftOut::notBelowRoot;
    if (std::any_of(below->begin(), below->end() - 1, isRefusedName))
        return LeftOut::inLeftOutFolder;
    if (isRefusedName(below->back()))
        return LeftOut::leftOutName;
    return std::nullopt;
}

namespace {

/// The mount that holds `path`, when its data is on a local disk or in memory. Reading a
/// file of a network or FUSE mount would fetch it from elsewhere, and of a type this
/// program does not know it cannot tell, so those are never read.
const MountEntry* localMount(const MountTable& mounts, const RawPath& path) {
    const MountEntry* entry = mounts.mount(path);
    if (!entry || fileSystemTypeFacts(entry->filesystemType).kind != FileSystemTypeFacts::Kind::disk)
        return nullptr;
    return entry;
}

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::optional<Digest> digestOn(const RawPath& path, const RawPath& root, FileIdentity identity,
                               bool prefixOnly, const ScanCancellation& cancellation,
                               FileOperations& operations, const MountTable& mounts) {
    if (leftOut(path, root))
        return std::nullopt;
    const auto below = root.relativeComponents(path);
    const MountEntry* mount = localMount(mounts, path);
    if (!mount || !mount->mountID)
        return std::nullopt;

    auto folder = DirectoryHandle::open(root, operations);
    if (!folder)
        return std::nullopt;
    // The root itself is neither flag-tested nor searched for markers: the user chose it.
    for (size_t i = 0; i + 1 < below->size(); ++i) {
        auto next = folder->child((*below)[i]);
        if (!next)
            return std::nullopt;
        *folder = std::move(*next);
        auto own = folder->ownStatus();
        if (!own || (own->state.bsdFlags & FileFlags::protective))
            return std::nullopt;
        for (std::string_view marker : projectMarkers()) {
            auto found = folder->state(marker);
            if (found || found.error().code != ENOENT)
                return std::nullopt;
        }
    }

    const std::string name(below->back());
    auto expected = folder->status(name);
    if (!expected)
        return std::nullopt;
    const ObjectState& state = expected->state;
    if (state.kind != NodeKind::file || state.identity != identity || state.ownerID != ::getuid() ||
        state.linkCount != 1 || state.logicalBytes <= 0 || (state.bsdFlags & FileFlags::protective))
        return std::nullopt;
    // On the mount the table named for the path, not on one mounted on the way since.
    if (!expected->mount.mountID || *expected->mount.mountID != *mount->mountID)
        return std::nullopt;

    int fd = operations.openat(folder->fd(), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    UniqueFd file(fd);
    // The same object in the same state as the name showed, its status change time
    // included: that one no writer can set back.
    auto unchanged = [&]() {
        auto now = descriptorStatus(file.get(), operations);
        return now && now->state == state && now->changeTime == expected->changeTime;
    };
    if (!unchanged())
        return std::nullopt;

    std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    std::vector<std::uint8_t> buffer(prefixOnly ? prefixBytes : readBytes);
    // The file's size now, which may differ from what the scan recorded.
    std::int64_t left =
        prefixOnly ? std::min<std::int64_t>(state.logicalBytes, prefixBytes) : state.logicalBytes;
    while (left > 0) {
        if (cancellation.isCancelled())
            return std::nullopt;
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(left, std::ssize(buffer)));
        std::int64_t got = operations.read(file.get(), buffer.data(), want);
        if (got <= 0 || got > static_cast<std::int64_t>(want))
            return std::nullopt; // an error, or the file ended early
        if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(got)) != 1)
            return std::nullopt;
        left -= got;
    }

    // Written, truncated, extended, linked or replaced meanwhile: not what was read.
    if (!unchanged())
        return std::nullopt;
    auto again = folder->status(name);
    if (!again || again->state != state || again->changeTime != expected->changeTime)
        return std::nullopt;

    Digest out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), out.data(), &length) != 1)
        return std::nullopt;
    out.resize(length);
    return out;
}

/// Buckets in the order their keys first came.
template <class Key>
class Buckets {
public:
    void add(const Key& key, const Copy* copy) {
        auto [at, inserted] = index_.try_emplace(key, buckets_.size());
        if (inserted)
            buckets_.emplace_back(key, std::vector<const Copy*>{});
        buckets_[at->second].second.push_back(copy);
    }
    const std::vector<std::pair<Key, std::vector<const Copy*>>>& all() const { return buckets_; }

private:
    std::map<Key, size_t> index_;
    std::vector<std::pair<Key, std::vector<const Copy*>>> buckets_;
};

const ScanCancellation& neverCancelled() {
    static const ScanCancellation token;
    return token;
}

} // namespace

std::expected<std::vector<Group>, Cancelled> groups(const std::vector<Copy>& copies, const RawPath& root,
                                                    const ScanCancellation& cancellation,
                                                    FileOperations& operations, const Checked& checked) {
    const MountTable mounts = operations.mountTable();
    auto done = [&checked](const Copy& copy) {
        if (checked)
            checked(copy);
    };

    std::unordered_set<FileIdentity> seen;
    Buckets<std::int64_t> bySize;
    for (const Copy& copy : copies) {
        const FileNode& node = copy.node;
        if (node.kind != NodeKind::file || node.linkCount != 1 || node.measurement.logicalBytes <= 0 ||
            !node.flags.isDisjoint(unverifiable) || !seen.insert(node.identity).second) {
            // The first copy of an object stands for it.
            done(copy);
            continue;
        }
        bySize.add(node.measurement.logicalBytes, &copy);
    }

    // The copies by one of their digests; absent when the caller gave up. A copy is done
    // once its digest fails, or once its whole content is read.
    auto byDigest = [&](const std::vector<const Copy*>& some,
                        bool prefixOnly) -> std::optional<Buckets<Digest>> {
        Buckets<Digest> out;
        for (const Copy* copy : some) {
            if (cancellation.isCancelled())
                return std::nullopt;
            auto d =
                digestOn(copy->path, root, copy->node.identity, prefixOnly, cancellation, operations, mounts);
            if (d)
                out.add(*d, copy);
            if (!d || !prefixOnly)
                done(*copy);
        }
        return out;
    };

    std::vector<Group> out;
    for (const auto& [size, sameSize] : bySize.all()) {
        if (sameSize.size() < 2) {
            done(*sameSize.front());
            continue;
        }
        std::optional<Buckets<Digest>> byPrefix = byDigest(sameSize, true);
        if (!byPrefix)
            return std::unexpected(Cancelled{});
        for (const auto& [prefix, samePrefix] : byPrefix->all()) {
            if (samePrefix.size() < 2) {
                done(*samePrefix.front());
                continue;
            }
            // Read whole even when the prefix was all of the file: it may have changed since.
            std::optional<Buckets<Digest>> byContent = byDigest(samePrefix, false);
            if (!byContent)
                return std::unexpected(Cancelled{});
            for (const auto& [content, identical] : byContent->all()) {
                if (identical.size() < 2)
                    continue;
                Group group{content, {}};
                for (const Copy* copy : identical)
                    group.copies.push_back(*copy);
                std::sort(group.copies.begin(), group.copies.end(),
                          [](const Copy& a, const Copy& b) { return a.path < b.path; });
                out.push_back(std::move(group));
            }
        }
    }

    if (cancellation.isCancelled())
        return std::unexpected(Cancelled{});
    std::stable_sort(out.begin(), out.end(), [](const Group& a, const Group& b) {
        return a.copies.front().node.measurement.logicalBytes >
               b.copies.front().node.measurement.logicalBytes;
    });
    return out;
}

std::expected<std::vector<Group>, Cancelled> groups(const std::vector<Copy>& copies, const RawPath& root) {
    return groups(copies, root, neverCancelled());
}

std::optional<Digest> digest(const RawPath& path, const RawPath& root, FileIdentity identity, bool prefixOnly,
                             const ScanCancellation& cancellation, FileOperations& operations) {
    return digestOn(path, root, identity, prefixOnly, cancellation, operations, operations.mountTable());
}

std::optional<Digest> digest(const RawPath& path, const RawPath& root, FileIdentity identity,
                             bool prefixOnly) {
    return digest(path, root, identity, prefixOnly, neverCancelled());
}

} // namespace brevanto::DuplicateVerification
