#pragma once
// Which nodes of a scan a find may return, decided row by row as the find's one pass
// over the scan's rows meets them, instead of by walking the whole tree first.
//
// A node is in scope when it is reached from the find's anchors (the scan's roots, or
// the folder itself for a name search with hidden items included) through folders that
// are themselves reached, without a hidden node on the way when hidden items are left
// out (an anchor's own flag never counts), at most `NodeQueryText::maxTreeDepth` levels
// below its anchor; when a folder bounds the find, the node also has to be that folder
// or lie below it; and for a path search its folded path (its root's key without a
// trailing "/", then "/" and each key down to its own) has to hold the folded query.
// Nodes whose parent is missing, or whose parent links form a cycle that never reaches
// an anchor, are out of scope, as a walk from the anchors never meets them.
//
// The pass puts every folder to the scope too, not only the matches, and each folder is
// settled once and remembered. A scan's parents come before their children in the
// pass (the scanner numbers a folder's entries after the folder, and a walk of a
// subtree meets a folder before its children), so a match's folders are settled by the
// time the match comes and need no look-up; a folder met before its parent is settled
// by climbing to a settled one with a look-up per folder, and after many such look-ups
// all of the scan's folders are read in one statement instead. A path search keeps per
// folder only whether its path holds the query and the path's last bytes in which a
// match running on into a child's name can start.
//
// The pass calls the SQL function `function`, installed for the scope's life, with a
// row's id, parent_id, flags, search_key (path searches) and whether it is a folder and
// whether it matches the query and the filter; it answers 1 for a match in scope and
// counts those.

#include "StorageIndex/FindFilter.h"
#include "StorageIndex/SQLiteConnection.h"
#include "StorageIndex/SQLiteError.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3_context;
struct sqlite3_value;

namespace brevanto {

class FindScope {
public:
    /// The SQL function the pass calls: (id, parent_id, flags, search_key, is a folder,
    /// matches).
    static constexpr std::string_view function = "brevanto_find_scope";

    enum class Anchor {
        none,   // every row is in scope: the find reads the table, not the tree
        roots,  // the scan's roots; a folder bound marks its subtree
        folder, // the bounding folder itself
    };

    /// `key` is the folded query, matched against paths when `path` is set.
    FindScope(const SQLiteConnection& connection, int64_t scan, Anchor anchor, bool includeHidden,
              std::optional<int64_t> folder, bool path, std::string key);
    FindScope(const FindScope&) = delete;
    FindScope& operator=(const FindScope&) = delete;
    /// Removes the function again.
    ~FindScope();

    /// Installs the function on the connection; fails when the library refuses it.
    std::expected<void, SQLiteError> install();

    /// Folders met before their parent are settled by look-ups alone, never by reading
    /// every folder: for rows put to the scope that are a page's few, not the scan's.
    void climbOnly() { climbsOnly_ = true; }

    /// The nodes answered "in scope" so far.
    int64_t taken() const { return taken_; }
    /// The first failure of a look-up made inside the pass, which failed the pass.
    const std::optional<SQLiteError>& failure() const { return failure_; }

    /// One row of the pass: whether it is a match in scope (counted when it is). A
    /// folder is remembered for its children.
    std::expected<bool, SQLiteError> take(int64_t id, std::optional<int64_t> parent, uint32_t flags,
                                          std::string_view key, bool isFolder, bool matches);

private:
    /// A node as far as scope is concerned: its parent, flags and search key.
    struct Row {
        std::optional<int64_t> parent;
        uint32_t flags = 0;
        std::string key;
    };
    /// What is settled about a folder, for its children.
    struct Settled {
        bool reached = false;
        bool inside = false;
        bool holdsKey = false;
        int64_t level = 0;
        std::string tail; // path searches: the path's last bytes (fewer than the key's)
    };

    static void call(sqlite3_context* context, int count, sqlite3_value** values);

    /// The node's own settlement from its row and its parent's (absent for an anchor);
    /// the path's tail only `forChildren`.
    Settled settle(int64_t id, std::optional<int64_t> parent, uint32_t flags, std::string_view key,
                   const Settled* above, bool forChildren);
    bool isAnchor(int64_t id, std::optional<int64_t> parent) const;
    /// Settles `folder` and the folders above it that are not settled yet.
    std::expected<const Settled*, SQLiteError> folderSettled(int64_t folder);
    std::expected<const Settled*, SQLiteError> climb(int64_t folder);
    /// The row of a node, from the folders read whole or by a look-up; absent when
    /// the scan has no such node.
    std::expected<std::optional<Row>, SQLiteError> row(int64_t id);
    std::expected<void, SQLiteError> readAllFolders();

    const SQLiteConnection& connection_;
    const int64_t scan_;
    const Anchor anchor_;
    const bool includeHidden_;
    const std::optional<int64_t> folder_;
    const bool path_;
    const std::string key_;
    bool installed_ = false;
    bool climbsOnly_ = false;

    std::optional<SQLiteStatement> lookup_;
    int64_t lookups_ = 0;
    bool allFoldersRead_ = false;
    std::unordered_map<int64_t, Row> folders_;     // every folder, once read whole
    std::unordered_map<int64_t, Settled> settled_; // its values stay where they are
    std::optional<int64_t> lastFolder_;
    const Settled* lastSettled_ = nullptr;
    std::string joined_; // reused for each path searched
    int64_t taken_ = 0;
    std::optional<SQLiteError> failure_;
};

} // namespace brevanto
