/*
 * Works out which folders of a discovery report stand on their own, and converts the report and
 * its entries to and from JSON objects. The filtering reads the report's directory list and
 * returns copies, so the report itself is unchanged. Each writer starts from a fresh object and
 * stores fields under fixed names, and its reader looks up the same names, so the two must change
 * together.
 */
#include "StorageDomain/DiscoveryModels.h"

#include <algorithm>

namespace brevanto {

std::vector<DiscoveredDirectory> DynamicDiscoveryReport::topLevelDirectories() const {
    std::vector<DiscoveredDirectory> result;
    for (const auto& entry : directories) {
        // Only a path with fewer components contains another: "/x/" and "/x" are one
        // folder, and each stays like two entries of one path.
        auto depth = entry.path.components().size();
        // Compares every folder with the whole list, so the work grows with the square of its
        // length. Since the full list is searched rather than the result so far, a child listed
        // before its parent is still dropped.
        bool contained =
            std::any_of(directories.begin(), directories.end(), [&](const DiscoveredDirectory& other) {
                // The search also meets the entry itself; the strict comparison of component
                // counts keeps it from counting as its own container. With "/a", "/a/b" and "/c",
                // only "/a/b" finds a shorter prefix, so "/a" and "/c" remain.
                return other.path.isPrefix(entry.path) && other.path.components().size() < depth;
            });
        if (!contained)
            result.push_back(entry);
    }
    return result;
}

void to_json(Json& j, const DiscoveredDirectory& d) {
    j = Json::object();
    json::put(j, "nodeID", d.nodeID);
    json::put(j, "path", d.path);
    json::put(j, "title", d.title);
    json::put(j, "category", d.category);
    json::put(j, "allocatedBytes", d.allocatedBytes);
    json::put(j, "logicalBytes", d.logicalBytes);
    json::put(j, "fileCount", d.fileCount);
    json::put(j, "parentNodeID", d.parentNodeID);
    json::put(j, "isPartial", d.isPartial);
    json::put(j, "modifiedAt", d.modifiedAt);
    json::put(j, "attribution", d.attribution);
}

void from_json(const Json& j, DiscoveredDirectory& d) {
    json::require(j, "nodeID", d.nodeID);
    json::require(j, "path", d.path);
    json::require(j, "title", d.title);
    json::require(j, "category", d.category);
    json::require(j, "allocatedBytes", d.allocatedBytes);
    json::require(j, "logicalBytes", d.logicalBytes);
    json::require(j, "fileCount", d.fileCount);
    // The parent and the modification date are the two fields a folder may lack, so they are read
    // as optional while the other nine are required.
    json::optional(j, "parentNodeID", d.parentNodeID);
    json::require(j, "isPartial", d.isPartial);
    json::optional(j, "modifiedAt", d.modifiedAt);
    json::require(j, "attribution", d.attribution);
}

void to_json(Json& j, const DiscoveredFile& f) {
    j = Json::object();
    json::put(j, "nodeID", f.nodeID);
    json::put(j, "path", f.path);
    json::put(j, "allocatedBytes", f.allocatedBytes);
    json::put(j, "logicalBytes", f.logicalBytes);
    json::put(j, "category", f.category);
    json::put(j, "isInCatalog", f.isInCatalog);
}

void from_json(const Json& j, DiscoveredFile& f) {
    json::require(j, "nodeID", f.nodeID);
    json::require(j, "path", f.path);
    json::require(j, "allocatedBytes", f.allocatedBytes);
    json::require(j, "logicalBytes", f.logicalBytes);
    json::require(j, "category", f.category);
    json::require(j, "isInCatalog", f.isInCatalog);
}

void to_json(Json& j, const DynamicDiscoveryReport& r) {
    j = Json::object();
    json::put(j, "directories", r.directories);
    json::put(j, "largestFiles", r.largestFiles);
    json::put(j, "catalogCoveredCount", r.catalogCoveredCount);
    json::put(j, "observedAt", r.observedAt);
}

// Fields are filled in place one after another: if a read throws, those before it already hold
// their new values.
void from_json(const Json& j, DynamicDiscoveryReport& r) {
    json::require(j, "directories", r.directories);
    json::require(j, "largestFiles", r.largestFiles);
    json::require(j, "catalogCoveredCount", r.catalogCoveredCount);
    json::require(j, "observedAt", r.observedAt);
}

} // namespace brevanto
