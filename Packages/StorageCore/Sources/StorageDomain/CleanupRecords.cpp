/*
 * Works out the figures that cleanup plans and receipts report, and converts these records and
 * their parts to and from JSON. Each to_json has a from_json that asks for the same keys, so the
 * two must change together. Variant records are written as a case name plus a payload, with the
 * name chosen by the variant's index and matched by text on reading. Totals and Trash states are
 * not stored but computed from the items, outcomes and restores when asked. Base64 carries the
 * digest of a duplicate, and the hashes at the end cover the three variant types.
 */
#include "StorageDomain/CleanupRecords.h"

#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <unordered_set>

namespace brevanto {

// MARK: Derived values

RawPath ScopedLocation::path() const {
    // Components are appended in list order, so the last one becomes the leaf. With no components
    // the result is root itself.
    RawPath out = root;
    for (const auto& component : components)
        out = out.appending(component);
    return out;
}

// The view borrows from the last component, so it is valid only while this location lives and its
// components stay unchanged. It is empty when there are no components.
std::string_view ScopedLocation::name() const {
    return components.empty() ? std::string_view() : std::string_view(components.back());
}

// Accepts a name only if it can stand as one path component: "." and ".." would move elsewhere,
// "/" would split it in two, and a NUL would end it early in C calls. The limit counts bytes, not
// characters, and is inclusive: 255 bytes pass, 256 do not.
bool ScopedLocation::isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.size() <= 255 &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool ScopedLocation::hasValidComponents() const {
    // all_of is true for an empty range, so the separate empty check is what keeps a location that
    // names just its root from counting as valid.
    return !components.empty() && std::all_of(components.begin(), components.end(),
                                              [](const std::string& c) { return isPlainName(c); });
}

// Counts each file identity once, since two items can name the same object. The first item with an
// identity supplies the figure, and a missing size adds 0: sizes 100 and 100 for one identity plus
// an unmeasured second identity give 100. The sum goes through saturatingAdd because plain signed
// overflow is undefined.
std::int64_t CleanupPlan::measuredBytes() const {
    std::unordered_set<FileIdentity> seen;
    std::int64_t sum = 0;
    for (const auto& item : items)
        if (seen.insert(item.expected.identity).second)
            sum = saturatingAdd(sum, item.measuredBytes.value_or(0));
    return sum;
}

// Companion to measuredBytes, which adds nothing for an unmeasured item: true here means the real
// total may be larger. One missing or incomplete measurement is enough, and a plan without items
// gives false.
bool CleanupPlan::measuredBytesIsLowerBound() const {
    return std::any_of(items.begin(), items.end(), [](const CleanupItem& item) {
        return !item.measuredBytes || !item.measurementComplete;
    });
}

// After minus before, so a positive result means space was gained: 500 before and 700 after give
// 200. Both figures must be present, because a missing one taken as 0 would look like a huge
// change. The free figures play no part.
std::optional<std::int64_t> SpaceObservation::change() const {
    if (!availableBefore || !availableAfter)
        return std::nullopt;
    return saturatingSubtract(*availableAfter, *availableBefore);
}

// Looks at the whole restore history, not just the last attempt. An attempt that did not restore
// leaves the entry in the Trash, while a single success or a report that the object is gone ends
// that state. An entry without an outcome was not recorded as moved, so it gives false.
bool CleanupReceipt::Entry::isInTrash() const {
    if (!outcome || !outcome->isMoved() || isGoneFromTrash())
        return false;
    return std::none_of(restores.begin(), restores.end(),
                        [](const RestoreOutcome& r) { return r.didRestore(); });
}

// One matching report among the restores settles this, whatever attempts follow it. The result is
// never true together with isInTrash, but both are false after a successful restore with no such
// report.
bool CleanupReceipt::Entry::isGoneFromTrash() const {
    return outcome && outcome->isMoved() &&
           std::any_of(restores.begin(), restores.end(), [](const RestoreOutcome& r) {
               // get_if gives null when the attempt ended in another case, so the pointer is
               // tested before it is used.
               const auto* unavailable = std::get_if<RestoreOutcome::Unavailable>(&r.value);
               return unavailable && unavailable->isGoneFromTrash();
           });
}

// Counts entries, not files: two moved entries with the same identity make two here, while
// bytesMovedToTrash adds their size once.
std::int64_t CleanupReceipt::movedCount() const {
    return std::count_if(entries.begin(), entries.end(),
                         [](const Entry& e) { return e.outcome && e.outcome->isMoved(); });
}

// Reads only the outcomes, so a later restore does not lower the figure.
std::int64_t CleanupReceipt::bytesMovedToTrash() const {
    std::unordered_set<FileIdentity> seen;
    std::int64_t sum = 0;
    for (const auto& entry : entries) {
        // This test must come before the identity is recorded. Otherwise a skipped or failed entry
        // would claim the identity, and a moved entry for the same file further on would add
        // nothing.
        if (!entry.outcome || !entry.outcome->isMoved())
            continue;
        if (seen.insert(entry.item.expected.identity).second)
            sum = saturatingAdd(sum, entry.item.measuredBytes.value_or(0));
    }
    return sum;
}

// MARK: Base64

namespace {

// A character's position is its 6-bit value, used by the encoder as an index and by base64Value as
// a search result, so the order cannot change.
constexpr std::string_view base64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// "=" is not in the alphabet and gives -1, which is how base64Decode rejects padding in a wrong
// place.
int base64Value(char c) {
    auto at = base64Alphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

} // namespace

std::string base64Encode(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // Rounds up to whole groups, as each started group of 3 bytes takes 4 characters: 4 bytes give
    // (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Packs up to 3 bytes into 24 bits from the top, leaving absent bytes zero. The single
        // byte 0x4D gives 0x4D0000, whose leading 6-bit values 19 and 16 are "T" and "Q", and the
        // two missing bytes become "=", so the text is "TQ==".
        std::uint32_t group = std::uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            group |= std::uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            group |= bytes[i + 2];
        out.push_back(base64Alphabet[(group >> 18) & 63]);
        out.push_back(base64Alphabet[(group >> 12) & 63]);
        out.push_back(i + 1 < bytes.size() ? base64Alphabet[(group >> 6) & 63] : '=');
        out.push_back(i + 2 < bytes.size() ? base64Alphabet[group & 63] : '=');
    }
    return out;
}

// The result is nullopt for malformed text and an empty vector for empty text, so callers can tell
// the two apart. Line breaks, spaces and unpadded text are rejected.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        // Only the last group may be padded, and "=" in third place counts only if the fourth is
        // "=" too. In any other position it goes to base64Value and fails the decoding, as in
        // "TQ=A" or "T=Q=".
        int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
        std::uint32_t group = 0;
        for (int k = 0; k < 4 - padding; ++k) {
            int v = base64Value(text[i + k]);
            if (v < 0)
                return std::nullopt;
            group = (group << 6) | static_cast<std::uint32_t>(v);
        }
        // Moves a short group back to its place in the 24 bits so the bytes come out at the same
        // shifts as in a full one. "TQ==" gathers 0x4D0, becomes 0x4D0000 and yields 0x4D. "TR=="
        // becomes 0x4D1000, and the check below refuses its leftover bit.
        group <<= 6 * padding;
        // Bits that padding drops must be zero, so every byte string has one text only.
        if ((padding == 1 && (group & 0xFF)) || (padding == 2 && (group & 0xFFFF)))
            return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding < 2)
            out.push_back(static_cast<std::uint8_t>(group >> 8));
        if (padding < 1)
            out.push_back(static_cast<std::uint8_t>(group));
    }
    return out;
}

// MARK: JSON helpers

namespace {

// Borrows RawPath's JSON form, so a single name is stored the same way as a path. requireByteArray
// and the ScopedLocation reader go through RawPath to take it back.
Json byteArray(std::string_view bytes) {
    Json j;
    to_json(j, RawPath(bytes));
    return j;
}

void requireByteArray(const Json& object, const char* key, std::string& out) {
    RawPath path;
    json::require(object, key, path);
    out = path.bytes();
}

// Reads the text form that base64Encode writes. Text that does not decode is reported with the
// key, and out keeps its old content in that case.
void requireDigest(const Json& object, const char* key, std::vector<std::uint8_t>& out) {
    std::string text;
    json::require(object, key, text);
    auto bytes = base64Decode(text);
    if (!bytes)
        throw JsonReadFailure(std::string("member \"") + key + "\": expected base64 text");
    out = std::move(*bytes);
}

} // namespace

// MARK: Before a cleanup

void to_json(Json& j, const ScopedLocation& value) {
    j = Json::object();
    json::put(j, "root", value.root);
    // Starts as an array so that a location without components is still written as an empty list.
    Json components = Json::array();
    for (const auto& component : value.components)
        components.push_back(byteArray(component));
    j["components"] = std::move(components);
}

void from_json(const Json& j, ScopedLocation& value) {
    json::require(j, "root", value.root);
    // The names are read into a local list first, so the old components are dropped only once the
    // new ones have been read. The clear is needed because value may already hold some, and the
    // loop only appends.
    std::vector<RawPath> components;
    json::require(j, "components", components);
    value.components.clear();
    for (auto& component : components)
        value.components.push_back(component.bytes());
}

void to_json(Json& j, const ObjectState& value) {
    j = Json::object();
    json::put(j, "identity", value.identity);
    json::put(j, "kind", value.kind);
    json::put(j, "linkCount", value.linkCount);
    json::put(j, "bsdFlags", value.bsdFlags);
    json::put(j, "logicalBytes", value.logicalBytes);
    json::put(j, "modificationTime", value.modificationTime);
    json::put(j, "ownerID", value.ownerID);
}

// Every field is asked for with json::require. A field that may be absent needs json::optional and
// a chosen fallback, as isScheduled has in CleanupConfirmation.
void from_json(const Json& j, ObjectState& value) {
    json::require(j, "identity", value.identity);
    json::require(j, "kind", value.kind);
    json::require(j, "linkCount", value.linkCount);
    json::require(j, "bsdFlags", value.bsdFlags);
    json::require(j, "logicalBytes", value.logicalBytes);
    json::require(j, "modificationTime", value.modificationTime);
    json::require(j, "ownerID", value.ownerID);
}

namespace {
// to_json picks the name by variant index, so the order here must be that of the alternatives in
// CleanupOrigin: index 1 is written as "duplicate". The names are also what from_json compares
// with, so renaming one makes stored records unreadable under the old name. The two lists below
// follow the same rule.
constexpr std::array<std::string_view, 6> originCases{"manualSelection", "duplicate", "applicationBundle",
                                                      "applicationData", "leftover",  "rule"};
constexpr std::array<std::string_view, 4> itemOutcomeCases{"movedToTrash", "skipped", "failed", "unknown"};
constexpr std::array<std::string_view, 4> restoreOutcomeCases{"restored", "restoredAs", "unavailable",
                                                              "failed"};
} // namespace

void to_json(Json& j, const CleanupOrigin& value) {
    // ManualSelection matches no branch below and keeps this empty object as its payload. A new
    // alternative with fields needs its own branch, since without one it would compile and be
    // written with nothing in it.
    Json payload = Json::object();
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, CleanupOrigin::Duplicate>) {
                json::put(payload, "keep", c.keep);
                json::put(payload, "retained", c.retained);
                json::put(payload, "extra", c.extra);
                // The digest is written as base64 text, and requireDigest reverses it.
                payload["digest"] = base64Encode(c.digest);
            } else if constexpr (std::is_same_v<T, CleanupOrigin::ApplicationBundle>) {
                json::put(payload, "application", c.application);
            } else if constexpr (std::is_same_v<T, CleanupOrigin::ApplicationData>) {
                json::put(payload, "application", c.application);
                json::put(payload, "kind", c.kind);
            } else if constexpr (std::is_same_v<T, CleanupOrigin::Leftover>) {
                json::put(payload, "bundleIdentifier", c.bundleIdentifier);
            } else if constexpr (std::is_same_v<T, CleanupOrigin::Rule>) {
                json::put(payload, "id", c.id);
                json::put(payload, "version", c.version);
            }
        },
        value.value);
    j = json::taggedCase(originCases[value.value.index()], std::move(payload));
}

// Each case is read into a local object and assigned at the end, so a failure inside a payload,
// such as a digest that does not decode, leaves value as it was.
void from_json(const Json& j, CleanupOrigin& value) {
    auto [name, payload] = json::readTaggedCase(j, originCases);
    const Json& p = *payload;
    if (name == "manualSelection") {
        value.value = CleanupOrigin::ManualSelection{};
    } else if (name == "duplicate") {
        CleanupOrigin::Duplicate c;
        json::require(p, "keep", c.keep);
        json::require(p, "retained", c.retained);
        json::require(p, "extra", c.extra);
        requireDigest(p, "digest", c.digest);
        value.value = std::move(c);
    } else if (name == "applicationBundle") {
        CleanupOrigin::ApplicationBundle c;
        json::require(p, "application", c.application);
        value.value = std::move(c);
    } else if (name == "applicationData") {
        CleanupOrigin::ApplicationData c;
        json::require(p, "application", c.application);
        json::require(p, "kind", c.kind);
        value.value = std::move(c);
    } else if (name == "leftover") {
        CleanupOrigin::Leftover c;
        json::require(p, "bundleIdentifier", c.bundleIdentifier);
        value.value = std::move(c);
    } else {
        // Takes whatever name the tests above did not, which relies on readTaggedCase returning
        // only names from originCases. A new case needs its own test before this branch.
        CleanupOrigin::Rule c;
        json::require(p, "id", c.id);
        json::require(p, "version", c.version);
        value.value = std::move(c);
    }
}

void to_json(Json& j, const CleanupItem& value) {
    j = Json::object();
    json::put(j, "id", value.id);
    json::put(j, "location", value.location);
    json::put(j, "ancestors", value.ancestors);
    json::put(j, "expected", value.expected);
    json::put(j, "origin", value.origin);
    json::put(j, "risk", value.risk);
    json::put(j, "measuredBytes", value.measuredBytes);
    json::put(j, "measurementComplete", value.measurementComplete);
    json::put(j, "mustNotBeRunning", value.mustNotBeRunning);
    json::put(j, "notes", value.notes);
}

// Fields are read straight into value, so a failure partway leaves the earlier ones already
// replaced. Callers should not use value after a failed read.
void from_json(const Json& j, CleanupItem& value) {
    json::require(j, "id", value.id);
    json::require(j, "location", value.location);
    json::require(j, "ancestors", value.ancestors);
    json::require(j, "expected", value.expected);
    json::require(j, "origin", value.origin);
    json::require(j, "risk", value.risk);
    // An absent size stays absent instead of becoming 0, and measuredBytesIsLowerBound depends on
    // that difference.
    json::optional(j, "measuredBytes", value.measuredBytes);
    json::require(j, "measurementComplete", value.measurementComplete);
    json::optional(j, "mustNotBeRunning", value.mustNotBeRunning);
    json::require(j, "notes", value.notes);
}

void to_json(Json& j, const BlockedItem& value) {
    j = Json::object();
    json::put(j, "path", value.path);
    json::put(j, "reason", value.reason);
}

void from_json(const Json& j, BlockedItem& value) {
    json::require(j, "path", value.path);
    json::require(j, "reason", value.reason);
}

// Only the items are stored, not their totals, so measuredBytes and measuredBytesIsLowerBound give
// the same answers for a plan that has been read back.
void to_json(Json& j, const CleanupPlan& value) {
    j = Json::object();
    json::put(j, "id", value.id);
    // Times are written through json::timeStamp, and the reader must use the matching time stamp
    // call in place of plain json::require.
    j["createdAt"] = json::timeStamp(value.createdAt);
    json::put(j, "policyVersion", value.policyVersion);
    json::put(j, "title", value.title);
    json::put(j, "items", value.items);
    json::put(j, "blocked", value.blocked);
}

void from_json(const Json& j, CleanupPlan& value) {
    json::require(j, "id", value.id);
    json::requireTimeStamp(j, "createdAt", value.createdAt);
    json::require(j, "policyVersion", value.policyVersion);
    json::require(j, "title", value.title);
    json::require(j, "items", value.items);
    json::require(j, "blocked", value.blocked);
}

void to_json(Json& j, const CleanupConfirmation& value) {
    j = Json::object();
    json::put(j, "planID", value.planID);
    json::put(j, "planDigest", value.planDigest);
    j["confirmedAt"] = json::timeStamp(value.confirmedAt);
    json::put(j, "excludedItems", value.excludedItems);
    json::put(j, "isScheduled", value.isScheduled);
}

void from_json(const Json& j, CleanupConfirmation& value) {
    json::require(j, "planID", value.planID);
    json::require(j, "planDigest", value.planDigest);
    json::requireTimeStamp(j, "confirmedAt", value.confirmedAt);
    json::require(j, "excludedItems", value.excludedItems);
    // A confirmation without this key reads as not scheduled. The value goes through a local
    // optional so that the field is always assigned, which also clears a true that value held
    // before. The receipt has no such fallback and requires its own isScheduled.
    std::optional<bool> scheduled;
    json::optional(j, "isScheduled", scheduled);
    value.isScheduled = scheduled.value_or(false);
}

// MARK: After a cleanup

void to_json(Json& j, const ItemOutcome& value) {
    Json payload = Json::object();
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, ItemOutcome::MovedToTrash>) {
                json::put(payload, "trash", c.trash);
                json::put(payload, "trashIdentity", c.trashIdentity);
                // The name in the Trash takes the byte form of byteArray, so it must be read with
                // requireByteArray and not as a string.
                payload["trashName"] = byteArray(c.trashName);
            } else if constexpr (std::is_same_v<T, ItemOutcome::Skipped>) {
                // The reason is stored under the key "_0", and from_json asks for exactly that.
                // Changing it on one side alone would break the reading of skipped items.
                json::put(payload, "_0", c.reason);
                json::put(payload, "detail", c.detail);
            } else if constexpr (std::is_same_v<T, ItemOutcome::Failed>) {
                json::put(payload, "errorCode", c.errorCode);
                json::put(payload, "detail", c.detail);
            } else {
                // This branch serves Unknown, but any alternative added without a branch of its
                // own would land here too, and would compile if it has a detail member.
                json::put(payload, "detail", c.detail);
            }
        },
        value.value);
    j = json::taggedCase(itemOutcomeCases[value.value.index()], std::move(payload));
}

void from_json(const Json& j, ItemOutcome& value) {
    auto [name, payload] = json::readTaggedCase(j, itemOutcomeCases);
    const Json& p = *payload;
    if (name == "movedToTrash") {
        ItemOutcome::MovedToTrash c;
        json::require(p, "trash", c.trash);
        json::require(p, "trashIdentity", c.trashIdentity);
        requireByteArray(p, "trashName", c.trashName);
        value.value = std::move(c);
    } else if (name == "skipped") {
        ItemOutcome::Skipped c;
        json::require(p, "_0", c.reason);
        json::require(p, "detail", c.detail);
        value.value = std::move(c);
    } else if (name == "failed") {
        ItemOutcome::Failed c;
        json::require(p, "errorCode", c.errorCode);
        json::require(p, "detail", c.detail);
        value.value = std::move(c);
    } else {
        // The remaining name is "unknown". As in the other variant readers, a new case must be
        // tested for before this point.
        ItemOutcome::Unknown c;
        json::require(p, "detail", c.detail);
        value.value = std::move(c);
    }
}

void to_json(Json& j, const RestoreOutcome& value) {
    Json payload = Json::object();
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            // Both cases carry just a path, so the case name alone tells them apart in the stored
            // record.
            if constexpr (std::is_same_v<T, RestoreOutcome::Restored> ||
                          std::is_same_v<T, RestoreOutcome::RestoredAs>) {
                json::put(payload, "path", c.path);
            } else if constexpr (std::is_same_v<T, RestoreOutcome::Unavailable>) {
                json::put(payload, "detail", c.detail);
            } else {
                json::put(payload, "errorCode", c.errorCode);
                json::put(payload, "detail", c.detail);
            }
        },
        value.value);
    j = json::taggedCase(restoreOutcomeCases[value.value.index()], std::move(payload));
}

void from_json(const Json& j, RestoreOutcome& value) {
    auto [name, payload] = json::readTaggedCase(j, restoreOutcomeCases);
    const Json& p = *payload;
    if (name == "restored" || name == "restoredAs") {
        RawPath path;
        json::require(p, "path", path);
        // The path is read once for the two cases, and the name then decides which alternative is
        // built.
        if (name == "restored")
            value.value = RestoreOutcome::Restored{std::move(path)};
        else
            value.value = RestoreOutcome::RestoredAs{std::move(path)};
    } else if (name == "unavailable") {
        RestoreOutcome::Unavailable c;
        json::require(p, "detail", c.detail);
        value.value = std::move(c);
    } else {
        RestoreOutcome::Failed c;
        json::require(p, "errorCode", c.errorCode);
        json::require(p, "detail", c.detail);
        value.value = std::move(c);
    }
}

void to_json(Json& j, const SpaceObservation& value) {
    j = Json::object();
    json::put(j, "freeBefore", value.freeBefore);
    json::put(j, "freeAfter", value.freeAfter);
    json::put(j, "mountPath", value.mountPath);
    json::put(j, "availableBefore", value.availableBefore);
    json::put(j, "availableAfter", value.availableAfter);
}

// Only mountPath is required. A figure that was not obtained stays absent, and change() then
// returns nullopt instead of a difference from a made-up 0.
void from_json(const Json& j, SpaceObservation& value) {
    json::optional(j, "freeBefore", value.freeBefore);
    json::optional(j, "freeAfter", value.freeAfter);
    json::require(j, "mountPath", value.mountPath);
    json::optional(j, "availableBefore", value.availableBefore);
    json::optional(j, "availableAfter", value.availableAfter);
}

void to_json(Json& j, const CleanupReceipt::Entry& value) {
    j = Json::object();
    json::put(j, "item", value.item);
    json::put(j, "outcome", value.outcome);
    json::put(j, "reconciled", value.reconciled);
    json::put(j, "restores", value.restores);
}

void from_json(const Json& j, CleanupReceipt::Entry& value) {
    json::require(j, "item", value.item);
    // An entry may have no outcome, and it must stay that way when read: isInTrash, movedCount and
    // bytesMovedToTrash all treat it as not moved.
    json::optional(j, "outcome", value.outcome);
    json::require(j, "reconciled", value.reconciled);
    json::require(j, "restores", value.restores);
}

void to_json(Json& j, const CleanupReceipt& value) {
    j = Json::object();
    json::put(j, "id", value.id);
    // The receipt holds the full plan, while each entry also has its own copy of an item. The
    // totals of the receipt use the entries' copies.
    json::put(j, "plan", value.plan);
    j["startedAt"] = json::timeStamp(value.startedAt);
    // The key is left out when there is no finish time, and optionalTimeStamp on the reading side
    // accepts its absence.
    if (value.finishedAt)
        j["finishedAt"] = json::timeStamp(*value.finishedAt);
    json::put(j, "wasInterrupted", value.wasInterrupted);
    json::put(j, "cancelled", value.cancelled);
    json::put(j, "entries", value.entries);
    json::put(j, "space", value.space);
    json::put(j, "problems", value.problems);
    json::put(j, "isScheduled", value.isScheduled);
}

void from_json(const Json& j, CleanupReceipt& value) {
    json::require(j, "id", value.id);
    json::require(j, "plan", value.plan);
    json::requireTimeStamp(j, "startedAt", value.startedAt);
    json::optionalTimeStamp(j, "finishedAt", value.finishedAt);
    json::require(j, "wasInterrupted", value.wasInterrupted);
    json::require(j, "cancelled", value.cancelled);
    json::require(j, "entries", value.entries);
    json::require(j, "space", value.space);
    json::require(j, "problems", value.problems);
    json::require(j, "isScheduled", value.isScheduled);
}

} // namespace brevanto

// MARK: Hashing of the cases

size_t std::hash<brevanto::CleanupOrigin>::operator()(const brevanto::CleanupOrigin& o) const noexcept {
    using namespace brevanto;
    // The variant index goes into each hash along with the fields of the active case. Equal
    // origins must hash alike, so a field belongs here only if equality compares it too. The
    // variant must hold a value: std::visit throws on a valueless one, and noexcept would then end
    // the program.
    return std::visit(
        [&](const auto& c) -> size_t {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, CleanupOrigin::Duplicate>)
                return hashValues(o.value.index(), c.keep, c.retained, c.extra, c.digest);
            else if constexpr (std::is_same_v<T, CleanupOrigin::ApplicationBundle>)
                return hashValues(o.value.index(), c.application);
            else if constexpr (std::is_same_v<T, CleanupOrigin::ApplicationData>)
                return hashValues(o.value.index(), c.application, c.kind);
            else if constexpr (std::is_same_v<T, CleanupOrigin::Leftover>)
                return hashValues(o.value.index(), c.bundleIdentifier);
            else if constexpr (std::is_same_v<T, CleanupOrigin::Rule>)
                return hashValues(o.value.index(), c.id, c.version);
            else
                return hashValues(o.value.index());
        },
        o.value);
}

// The index keeps apart cases whose fields look alike, such as a Skipped and a Failed with the
// same detail. A field added to an outcome should join its branch here if equality compares it;
// left out, it would only cause more collisions.
size_t std::hash<brevanto::ItemOutcome>::operator()(const brevanto::ItemOutcome& o) const noexcept {
    using namespace brevanto;
    return std::visit(
        [&](const auto& c) -> size_t {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, ItemOutcome::MovedToTrash>)
                return hashValues(o.value.index(), c.trash, c.trashIdentity, c.trashName);
            else if constexpr (std::is_same_v<T, ItemOutcome::Skipped>)
                return hashValues(o.value.index(), c.reason, c.detail);
            else if constexpr (std::is_same_v<T, ItemOutcome::Failed>)
                return hashValues(o.value.index(), c.errorCode, c.detail);
            else
                return hashValues(o.value.index(), c.detail);
        },
        o.value);
}

size_t std::hash<brevanto::RestoreOutcome>::operator()(const brevanto::RestoreOutcome& o) const noexcept {
    using namespace brevanto;
    return std::visit(
        [&](const auto& c) -> size_t {
            using T = std::decay_t<decltype(c)>;
            // Restored and RestoredAs hash the same single field, so the index is all that
            // separates them: without it, both cases with the path "/a/b" would collide.
            if constexpr (std::is_same_v<T, RestoreOutcome::Restored> ||
                          std::is_same_v<T, RestoreOutcome::RestoredAs>)
                return hashValues(o.value.index(), c.path);
            else if constexpr (std::is_same_v<T, RestoreOutcome::Unavailable>)
                return hashValues(o.value.index(), c.detail);
            else
                return hashValues(o.value.index(), c.errorCode, c.detail);
        },
        o.value);
}
