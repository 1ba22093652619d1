#include "Cleanup/CleanupSetup.h"

#include "AppInventory/ProcessListing.h"
#include "CleanupEngine/ApplicationRegistry.h"
#include "CleanupEngine/UserDataFolder.h"
#include "StorageIndex/HistoryStore.h"
#include "StorageIndex/IndexFiles.h"
#include "StorageIndex/XdgFolders.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace brevanto {

namespace {

/// Finds no Trash for any item: without a home there is nowhere items may go.
class NoTrashLocator final : public TrashLocating {
public:
    std::optional<TrashFolder> trashFolder(const RawPath&) const override { return std::nullopt; }
};

std::optional<std::string> environmentValue(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

RawPath withSuffix(const RawPath& path, std::string_view suffix) {
    return RawPath(path.bytes() + std::string(suffix));
}

} // namespace

CleanupSetup CleanupSetup::forRun(const LaunchKeys& launchKeys, std::optional<RawPath> home) {
    CleanupSetup setup;
    setup.home = std::move(home);
    if (auto root = launchKeys.text(fixtureRootKey)) {
        setup.fixtureRoot = RawPath(*root);
        if (auto trash = launchKeys.text(trashPathKey))
            setup.fixtureTrash = RawPath(*trash);
    }
    if (auto folder = launchKeys.text(journalPathKey))
        setup.journal = CleanupJournal(RawPath(*folder), CleanupJournal::standardMinimumFreeBytes);
    else if (setup.home)
        setup.journal = CleanupJournal::standard(*setup.home);
    else if (auto data = IndexFiles::applicationDataFolder())
        setup.journal = CleanupJournal(data->appending("Cleanup"), CleanupJournal::standardMinimumFreeBytes);
    // Without either, the journal has no folder: it cannot be opened, so no job starts.
    setup.indexFile = launchKeys.indexOverride();
    return setup;
}

MutationScope CleanupSetup::scope() const {
    if (fixtureRoot)
        return MutationScope{{AuthorizedRoot{*fixtureRoot, AuthorizedRoot::Kind::fixture}}, !isEnabled};
    if (home)
        return MutationScope::user(*home, !isEnabled);
    return MutationScope{{}, !isEnabled};
}

std::vector<RawPath> CleanupSetup::ownData() const {
    std::vector<RawPath> paths;
    // Items are reached from their root without a link, so a record is found under the
    // path it is written as when that has no link on it, and under its resolved path
    // when it has.
    auto add = [&paths](const RawPath& path) {
        if (!path.isAbsolute())
            return;
        for (const RawPath& form : {path, canonicalPath(path)})
            if (std::find(paths.begin(), paths.end(), form) == paths.end())
                paths.push_back(form);
    };
    add(journal.directory);
    // The index, the history and the journal live here wherever the data folder points.
    if (home)
        add(XdgFolders::forHome(*home, environmentValue, std::nullopt).dataHome.appending("Brevanto"));
    if (auto data = IndexFiles::applicationDataFolder())
        add(*data);
    if (indexFile) {
        // A live database is its file and its journals together: moving any one of them
        // alone corrupts it.
        for (const RawPath& database : {*indexFile, HistoryStore::urlBeside(*indexFile)})
            for (std::string_view suffix : {"", "-wal", "-shm", "-journal"})
                add(withSuffix(database, suffix));
        add(IndexFiles::lockPath(*indexFile));
    }
    return paths;
}

ProtectedPathPolicy CleanupSetup::policy() const {
    if (!home)
        return ProtectedPathPolicy(ownData());
    return ProtectedPathPolicy::forUser(*home, ownData());
}

std::shared_ptr<const TrashLocating> CleanupSetup::trash() const {
    if (fixtureRoot && fixtureTrash)
        return std::make_shared<FixedTrashLocator>(*fixtureTrash);
    if (home)
        return std::make_shared<SystemTrashLocator>(SystemTrashLocator::forHome(*home));
    return std::make_shared<NoTrashLocator>();
}

CleanupExecutor CleanupSetup::executor() const {
    return CleanupExecutor(scope(), policy(), journal, trash(), std::make_shared<ProcProcessListing>(),
                           ApplicationRegistry::live());
}

} // namespace brevanto
