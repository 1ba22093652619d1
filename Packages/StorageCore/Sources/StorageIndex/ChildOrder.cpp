#include "StorageIndex/ChildOrder.h"

namespace brevanto {

std::string_view sizeColumn(SizeMetric metric) {
    return metric == SizeMetric::logical ? "logical_bytes" : "allocated_bytes";
}

std::string ChildOrder::sql() const {
    const std::string direction = ascending ? "ASC" : "DESC";
    switch (key.kase) {
    case Key::Case::size:
        return std::string(sizeColumn(key.metric)) + " " + direction + ", name ASC, id ASC";
    case Key::Case::name:
        return "search_key " + direction + ", id ASC";
    case Key::Case::itemCount:
        return "descendant_count " + direction + ", allocated_bytes DESC, id ASC";
    case Key::Case::kind:
        return "file_kind(kind, search_key) " + direction + ", search_key, id";
    case Key::Case::modified:
        return "mtime IS NULL, mtime " + direction + ", id ASC";
    }
    return "id ASC";
}

std::string ChildOrder::reversedSql() const {
    const std::string direction = ascending ? "DESC" : "ASC";
    switch (key.kase) {
    case Key::Case::size:
        return std::string(sizeColumn(key.metric)) + " " + direction + ", name DESC, id DESC";
    case Key::Case::name:
        return "search_key " + direction + ", id DESC";
    case Key::Case::itemCount:
        return "descendant_count " + direction + ", allocated_bytes ASC, id DESC";
    case Key::Case::kind:
        return "file_kind(kind, search_key) " + direction + ", search_key DESC, id DESC";
    case Key::Case::modified:
        return "mtime IS NULL DESC, mtime " + direction + ", id DESC";
    }
    return "id DESC";
}

} // namespace brevanto
