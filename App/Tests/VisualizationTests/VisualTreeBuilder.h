#pragma once
// Hand-built visual trees for the scene tests: a current folder and the lists of
// children below it, each node with an allocated and a logical size.

#include "Explorer/ExplorerRecords.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/FileNode.h"

#include <QLocale>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace brevanto {

class VisualTreeBuilder {
public:
    /// A scan root named by its whole path, or a folder below one when `parent` is given.
    explicit VisualTreeBuilder(std::string name, std::int64_t allocated,
                               std::optional<std::int64_t> parent = std::nullopt,
                               std::optional<std::int64_t> logical = std::nullopt) {
        tree_.root = node(1, parent, std::move(name), NodeKind::directory, allocated, logical, std::nullopt);
    }

    std::int64_t rootID() const { return tree_.root.id; }

    /// Appends a child to `parent`'s list and returns its identifier.
    std::int64_t add(std::int64_t parent, std::string name, NodeKind kind, std::int64_t allocated,
                     std::optional<std::int64_t> logical = std::nullopt,
                     std::optional<Date> modified = std::nullopt) {
        const std::int64_t id = ++lastID_;
        tree_.childrenByParent[parent].push_back(
            node(id, parent, std::move(name), kind, allocated, logical, modified));
        return id;
    }
    std::int64_t folder(std::int64_t parent, std::string name, std::int64_t allocated) {
        return add(parent, std::move(name), NodeKind::directory, allocated);
    }
    std::int64_t file(std::int64_t parent, std::string name, std::int64_t allocated) {
        return add(parent, std::move(name), NodeKind::file, allocated);
    }

    VisualTree& tree() { return tree_; }

    static FileNode node(std::int64_t id, std::optional<std::int64_t> parent, std::string name, NodeKind kind,
                         std::int64_t allocated, std::optional<std::int64_t> logical,
                         std::optional<Date> modified) {
        StorageMeasurement measurement;
        measurement.allocatedBytes = allocated;
        measurement.logicalBytes = logical.value_or(allocated);
        return FileNode(1, id, parent, std::move(name), kind, {}, measurement, {}, 1, modified, std::nullopt,
                        parent ? 1 : 0);
    }

private:
    VisualTree tree_;
    std::int64_t lastID_ = 1;
};

/// English (United States) as the default locale for the object's lifetime.
class EnglishLocale {
public:
    EnglishLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishLocale() { QLocale::setDefault(previous_); }
    EnglishLocale(const EnglishLocale&) = delete;
    EnglishLocale& operator=(const EnglishLocale&) = delete;

private:
    QLocale previous_;
};

} // namespace brevanto
