#include "StorageIndex/FindScope.h"

#include "StorageDomain/FileNode.h"
#include "StorageIndex/NodeQueryText.h"

#include <algorithm>
#include <sqlite3.h>
#include <vector>

namespace brevanto {

namespace {

/// After this many folders looked up one at a time, all are read in one go.
constexpr int64_t lookupsBeforeReadingAll = 512;

/// Whether `text` holds `key`. A search key is UTF-8, so a byte match is a match of
/// whole characters, as the library's `instr` finds it.
bool holds(std::string_view text, std::string_view key) {
    return key.empty() || text.find(key) != std::string_view::npos;
}

/// The last bytes of `text` in which a match of `key` that runs on beyond it can start.
std::string tailFor(std::string_view text, std::string_view key) {
    size_t keep = key.empty() ? 0 : key.size() - 1;
    return std::string(text.substr(text.size() - std::min(keep, text.size())));
}

std::string_view trimmedSlashes(std::string_view key) {
    while (!key.empty() && key.back() == '/')
        key.remove_suffix(1);
    return key;
}

} // namespace

FindScope::FindScope(const SQLiteConnection& connection, int64_t scan, Anchor anchor, bool includeHidden,
                     std::optional<int64_t> folder, bool path, std::string key)
    : connection_(connection)
    , scan_(scan)
    , anchor_(anchor)
    , includeHidden_(includeHidden)
    , folder_(folder)
    , path_(path)
    , key_(std::move(key)) {}

FindScope::~FindScope() {
    lookup_.reset();
    if (installed_)
        sqlite3_create_function_v2(connection_.handle(), std::string(function).c_str(), 6, SQLITE_UTF8,
                                   nullptr, nullptr, nullptr, nullptr, nullptr);
}

std::expected<void, SQLiteError> FindScope::install() {
    int result = sqlite3_create_function_v2(connection_.handle(), std::string(function).c_str(), 6,
                                            SQLITE_UTF8, this, &FindScope::call, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        return std::unexpected(connection_.error(result));
    installed_ = true;
    return {};
}

void FindScope::call(sqlite3_context* context, int, sqlite3_value** values) {
    auto* self = static_cast<FindScope*>(sqlite3_user_data(context));
    std::optional<int64_t> parent;
    if (sqlite3_value_type(values[1]) != SQLITE_NULL)
        parent = sqlite3_value_int64(values[1]);
    std::string_view key;
    if (self->path_) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[3]));
        key = text ? std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(values[3]))) : "";
    }
    auto taken = self->take(sqlite3_value_int64(values[0]), parent,
                            static_cast<uint32_t>(sqlite3_value_int64(values[2])), key,
                            sqlite3_value_int(values[4]) != 0, sqlite3_value_int(values[5]) != 0);
    if (!taken) {
        if (!self->failure_)
            self->failure_ = taken.error();
        sqlite3_result_error_code(context, taken.error().code);
        return;
    }
    sqlite3_result_int(context, *taken ? 1 : 0);
}

std::expected<bool, SQLiteError> FindScope::take(int64_t id, std::optional<int64_t> parent, uint32_t flags,
                                                 std::string_view key, bool isFolder, bool matches) {
    if (anchor_ == Anchor::none) {
        if (matches)
            ++taken_;
        return matches;
    }
    if (isFolder)
        if (auto known = settled_.find(id); known != settled_.end()) {
            const Settled& node = known->second;
            bool inScope = matches && node.reached && node.inside && (!path_ || node.holdsKey);
            taken_ += inScope ? 1 : 0;
            return inScope;
        }
    if (!isFolder && !path_ && parent && lastFolder_ == parent && !isAnchor(id, parent)) {
        // Most rows of the pass: a file in the folder of the row before, decided as
        // `settle` would without making its settlement.
        const Settled* above = lastSettled_;
        bool inScope = matches && above && above->reached && above->level < NodeQueryText::maxTreeDepth &&
                       (includeHidden_ || !NodeFlags(flags).contains(NodeFlags::hidden)) &&
                       (above->inside || (folder_ && id == *folder_));
        taken_ += inScope ? 1 : 0;
        return inScope;
    }
    const Settled* above = nullptr;
    if (!isAnchor(id, parent) && parent) {
        auto settled = folderSettled(*parent);
        if (!settled)
            return std::unexpected(settled.error());
        above = *settled;
    }
    Settled node = settle(id, parent, flags, key, above, isFolder);
    bool inScope = matches && node.reached && node.inside && (!path_ || node.holdsKey);
    if (inScope)
        ++taken_;
    if (isFolder)
        settled_.emplace(id, std::move(node));
    return inScope;
}

bool FindScope::isAnchor(int64_t id, std::optional<int64_t> parent) const {
    return anchor_ == Anchor::folder ? folder_ && id == *folder_ : !parent.has_value();
}

FindScope::Settled FindScope::settle(int64_t id, std::optional<int64_t> parent, uint32_t flags,
                                     std::string_view key, const Settled* above, bool forChildren) {
    Settled settled;
    if (isAnchor(id, parent)) {
        settled.reached = true;
        settled.inside = !folder_ || id == *folder_;
        if (path_) {
            std::string_view full = trimmedSlashes(key);
            settled.holdsKey = holds(full, key_);
            if (forChildren)
                settled.tail = tailFor(full, key_);
        }
        return settled;
    }
    if (!above)
        return settled; // its parent is missing, or is never reached
    settled.level = above->level + 1;
    settled.reached = above->reached && above->level < NodeQueryText::maxTreeDepth &&
                      (includeHidden_ || !NodeFlags(flags).contains(NodeFlags::hidden));
    settled.inside = above->inside || (folder_ && id == *folder_);
    if (path_ && settled.reached) {
        settled.holdsKey = above->holdsKey;
        if (!settled.holdsKey || forChildren) {
            // Its path is its parent's, "/" and its key: a match not in the parent's
            // path ends in the new part and starts no earlier than the parent's tail.
            joined_.assign(above->tail);
            joined_ += '/';
            joined_ += key;
            settled.holdsKey = settled.holdsKey || holds(joined_, key_);
            if (forChildren)
                settled.tail = tailFor(joined_, key_);
        }
    }
    return settled;
}

auto FindScope::folderSettled(int64_t folder) -> std::expected<const Settled*, SQLiteError> {
    // The entries of a folder come one after another in the pass.
    if (lastFolder_ && *lastFolder_ == folder)
        return lastSettled_;
    auto settled = climb(folder);
    if (settled) {
        lastFolder_ = folder;
        lastSettled_ = *settled;
    }
    return settled;
}

auto FindScope::climb(int64_t folder) -> std::expected<const Settled*, SQLiteError> {
    // Climb until a settled folder, an anchor, a missing node or a cycle, then settle the
    // climbed folders from the top down.
    std::vector<std::pair<int64_t, Row>> chain;
    const Settled* base = nullptr;
    int64_t current = folder;
    while (true) {
        if (auto known = settled_.find(current); known != settled_.end()) {
            base = &known->second;
            break;
        }
        if (std::any_of(chain.begin(), chain.end(), [&](const auto& link) { return link.first == current; }))
            break; // a cycle that never reaches an anchor
        auto found = row(current);
        if (!found)
            return std::unexpected(found.error());
        if (!*found)
            break; // missing: nothing below it is reached
        chain.emplace_back(current, std::move(**found));
        const Row& climbed = chain.back().second;
        if (isAnchor(current, climbed.parent) || !climbed.parent)
            break;
        current = *climbed.parent;
    }
    const Settled* above = base;
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
        const Row& climbed = link->second;
        Settled settled = settle(link->first, climbed.parent, climbed.flags, climbed.key, above, true);
        above = &settled_.insert_or_assign(link->first, std::move(settled)).first->second;
    }
    return above;
}

auto FindScope::row(int64_t id) -> std::expected<std::optional<Row>, SQLiteError> {
    if (!climbsOnly_ && !allFoldersRead_ && lookups_ >= lookupsBeforeReadingAll)
        if (auto read = readAllFolders(); !read)
            return std::unexpected(read.error());
    if (allFoldersRead_)
        if (auto known = folders_.find(id); known != folders_.end()) {
            // Each folder is settled once; its row is needed no more.
            Row found = std::move(known->second);
            folders_.erase(known);
            return found;
        }
    // Not a folder, or not read yet: a parent that is something else is still walked.
    ++lookups_;
    if (!lookup_) {
        auto prepared =
            connection_.prepare(std::string("SELECT parent_id, flags, ") + (path_ ? "search_key" : "''") +
                                " FROM nodes WHERE scan_id = ?1 AND id = ?2");
        if (!prepared)
            return std::unexpected(prepared.error());
        lookup_.emplace(std::move(*prepared));
    }
    auto reset = lookup_->resetOnExit();
    lookup_->bindInt64(1, scan_);
    lookup_->bindInt64(2, id);
    auto stepped = lookup_->step();
    if (!stepped)
        return std::unexpected(stepped.error());
    if (!*stepped)
        return std::nullopt;
    return Row{lookup_->columnOptionalInt64(0), static_cast<uint32_t>(lookup_->columnInt64(1)),
               lookup_->columnText(2)};
}

std::expected<void, SQLiteError> FindScope::readAllFolders() {
    allFoldersRead_ = true;
    auto statement =
        connection_.prepare(std::string("SELECT id, parent_id, flags, ") + (path_ ? "search_key" : "''") +
                            " FROM nodes WHERE scan_id = ?1 AND kind = 2");
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindInt64(1, scan_);
    while (true) {
        auto stepped = statement->step();
        if (!stepped)
            return std::unexpected(stepped.error());
        if (!*stepped)
            return {};
        int64_t id = statement->columnInt64(0);
        if (!settled_.contains(id))
            folders_.emplace(id,
                             Row{statement->columnOptionalInt64(1),
                                 static_cast<uint32_t>(statement->columnInt64(2)), statement->columnText(3)});
    }
}

} // namespace brevanto
