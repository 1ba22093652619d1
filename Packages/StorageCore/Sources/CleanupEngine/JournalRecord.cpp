/*
 * Turns journal records into tagged JSON objects and back. Writing visits the variant, collects
 * the fields of the case it holds and takes the tag from the case's index; reading goes from the
 * tag to a fresh record of the matching type. Both directions share one table of kind names, but
 * each spells out the field keys itself, so a key changed on one side must change on the other.
 */
#include "CleanupEngine/JournalRecord.h"

#include <array>
#include <string_view>

namespace brevanto {

namespace {

// The order must be that of the alternatives in `JournalRecord::value`, because writing looks the
// name up by index; a new alternative needs its name at the same position.
constexpr std::array<std::string_view, 9> kinds{"started",       "intent",        "result",
                                                "reconciled",    "finished",      "interrupted",
                                                "restoreIntent", "restoreResult", "problem"};

Json timeStamp(const Date& date) {
    return json::finiteNumber(date.secondsSince1970);
}

void requireTimeStamp(const Json& object, const char* key, Date& out) {
    double seconds = 0;
    json::require(object, key, seconds);
    out = Date::fromSecondsSince1970(seconds);
}

// Counterpart of the `RawPath` wrapping in `to_json`: the name is stored in the JSON form of a
// path, so it must be read as one.
void requireBytes(const Json& object, const char* key, std::string& out) {
    RawPath bytes;
    json::require(object, key, bytes);
    out = bytes.bytes();
}

} // namespace

void to_json(Json& j, const JournalRecord& value) {
    Json p = Json::object();
    std::visit(
        [&](const auto& r) {
            using T = std::decay_t<decltype(r)>;
            // Must be `if constexpr`: each branch names members that only its own types have.
            // `Interrupted` has no branch, as the time stamp is all it carries.
            if constexpr (std::is_same_v<T, JournalRecord::Started>) {
                json::put(p, "plan", r.plan);
                json::put(p, "confirmation", r.confirmation);
                json::put(p, "space", r.space);
            } else if constexpr (std::is_same_v<T, JournalRecord::Intent>) {
                json::put(p, "item", r.item);
                json::put(p, "trash", r.trash);
                json::put(p, "trashIdentity", r.trashIdentity);
                json::put(p, "trashName", RawPath(r.trashName));
                json::put(p, "trashInfo", r.trashInfo);
                json::put(p, "birthTime", r.birthTime);
            } else if constexpr (std::is_same_v<T, JournalRecord::Result> ||
                                 std::is_same_v<T, JournalRecord::Reconciled> ||
                                 std::is_same_v<T, JournalRecord::RestoreResult>) {
                json::put(p, "item", r.item);
                json::put(p, "outcome", r.outcome);
            } else if constexpr (std::is_same_v<T, JournalRecord::Finished>) {
                json::put(p, "cancelled", r.cancelled);
                json::put(p, "space", r.space);
            } else if constexpr (std::is_same_v<T, JournalRecord::RestoreIntent>) {
                json::put(p, "item", r.item);
            } else if constexpr (std::is_same_v<T, JournalRecord::Problem>) {
                json::put(p, "_0", r.text);
            }
            p["at"] = timeStamp(r.at);
        },
        value.value);
    // A `Finished` record has index 4, so its fields go under `kinds[4]`, "finished".
    j = json::taggedCase(kinds[value.value.index()], std::move(p));
}

void from_json(const Json& j, JournalRecord& value) {
    auto [kind, payload] = json::readTaggedCase(j, kinds);
    const Json& p = *payload;
    // Fills a separate record and assigns it last, so `value` keeps its old content if a field
    // throws. The record's type selects the variant case, which keeps `Result` and `Reconciled`
    // apart although their fields are alike.
    auto read = [&](auto record, auto&& fields) {
        fields(record);
        requireTimeStamp(p, "at", record.at);
        value.value = std::move(record);
    };
    if (kind == "started") {
        read(JournalRecord::Started{}, [&](auto& r) {
            json::require(p, "plan", r.plan);
            json::require(p, "confirmation", r.confirmation);
            json::require(p, "space", r.space);
        });
    } else if (kind == "intent") {
        read(JournalRecord::Intent{}, [&](auto& r) {
            json::require(p, "item", r.item);
            json::require(p, "trash", r.trash);
            json::require(p, "trashIdentity", r.trashIdentity);
            requireBytes(p, "trashName", r.trashName);
            // Read as optional, unlike the four fields above, so an intent without them is still
            // accepted.
            json::optional(p, "trashInfo", r.trashInfo);
            json::optional(p, "birthTime", r.birthTime);
        });
    } else if (kind == "result") {
        read(JournalRecord::Result{}, [&](auto& r) {
            json::require(p, "item", r.item);
            json::require(p, "outcome", r.outcome);
        });
    } else if (kind == "reconciled") {
        read(JournalRecord::Reconciled{}, [&](auto& r) {
            json::require(p, "item", r.item);
            json::require(p, "outcome", r.outcome);
        });
    } else if (kind == "finished") {
        read(JournalRecord::Finished{}, [&](auto& r) {
            json::require(p, "cancelled", r.cancelled);
            json::require(p, "space", r.space);
        });
    } else if (kind == "interrupted") {
        read(JournalRecord::Interrupted{}, [](auto&) {});
    } else if (kind == "restoreIntent") {
        read(JournalRecord::RestoreIntent{}, [&](auto& r) { json::require(p, "item", r.item); });
    } else if (kind == "restoreResult") {
        read(JournalRecord::RestoreResult{}, [&](auto& r) {
            json::require(p, "item", r.item);
            json::require(p, "outcome", r.outcome);
        });
    } else {
        // Takes whatever kind is left, which is "problem" as long as every other name in the table
        // has a branch above.
        read(JournalRecord::Problem{}, [&](auto& r) { json::require(p, "_0", r.text); });
    }
}

} // namespace brevanto
