/*
 * Resolves a location folder by folder, each opened relative to the descriptor of the one above. A
 * folder's identity is read from its open descriptor and compared before its child is opened. The
 * first failure ends the walk and carries its level, from which the user's sentence is made.
 */
#include "CleanupEngine/DescriptorWalk.h"

#include <cerrno>

namespace brevanto {

int WalkFailure::level() const {
    return std::visit([](const auto& failure) { return failure.level; }, value);
}

std::string WalkFailure::detail() const {
    std::string head = "A folder on the way (level " + std::to_string(level()) + ") ";
    if (std::holds_alternative<Replaced>(value))
        return head + "was replaced or moved since the review.";
    int code = std::get<OpenFailed>(value).code;
    // A link or a file where a folder was: what refusing links and demanding a folder gives.
    if (code == ELOOP || code == ENOTDIR)
        return head + "is now a link or not a folder.";
    return head + "could not be opened: " + FSError{code}.text() + ".";
}

std::expected<WalkedLocation, WalkFailure>
walk(const ScopedLocation& location, std::span<const FileIdentity> expected, FileOperations& operations) {
    auto opened = DirectoryHandle::open(location.root, operations);
    if (!opened)
        return std::unexpected(WalkFailure{WalkFailure::OpenFailed{0, opened.error().code}});
    DirectoryHandle current = std::move(*opened);
    std::vector<FileIdentity> ancestors;
    const size_t count = location.components.size();
    ancestors.reserve(count);
    // For components a, b, c the loop records the root, a and b, then stops with b open and c
    // untouched. With no components it does not run: the root comes back with no ancestors.
    for (size_t level = 0; level < count; ++level) {
        const int at = static_cast<int>(level);
        auto identity = current.identity();
        if (!identity)
            return std::unexpected(WalkFailure{WalkFailure::OpenFailed{at, EIO}});
        // Levels past the end of `expected` are recorded but not compared.
        if (level < expected.size() && expected[level] != *identity)
            return std::unexpected(WalkFailure{WalkFailure::Replaced{at}});
        ancestors.push_back(*identity);
        if (level + 1 == count)
            break;
        auto next = current.child(location.components[level]);
        // The component at index `level` names the folder one level further down, hence `at + 1`.
        if (!next)
            return std::unexpected(WalkFailure{WalkFailure::OpenFailed{at + 1, next.error().code}});
        current = std::move(*next); // the folder above is closed here
    }
    return WalkedLocation{std::move(current), std::move(ancestors)};
}

} // namespace brevanto
