/*
 * Reads property list bytes through libplist and copies the resulting tree into plain values that
 * own their data. The parse entry point builds the libplist tree, a recursive conversion walks it,
 * and the tree is freed before the result is returned. Conversion is all or nothing: one element
 * that cannot be converted makes the whole parse yield nothing.
 */
#include "PropertyList/PropertyList.h"

#include <cstdlib>
#include <limits>
#include <memory>
#include <plist/plist.h>

namespace brevanto {

namespace {

// Property lists nest as deep as their writer likes; a hostile one must not exhaust
// the stack of whoever reads it.
constexpr int maxDepth = 256;

std::optional<PropertyList> convert(plist_t node, int depth) {
    // The root has depth 0, so 256 levels below it are accepted and the next is refused.
    if (!node || depth > maxDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return PropertyList(PropertyList::Value(value != 0));
    }
    case PLIST_UINT: {
        // libplist keeps every integer in 64 bits; negative ones as their two's complement.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // The cast restores negative numbers: 2^64 - 1 becomes -1.
        return PropertyList(PropertyList::Value(static_cast<std::int64_t>(value)));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return PropertyList(PropertyList::Value(value));
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        // Passing the length keeps NUL bytes inside the text; a null pointer gives an empty
        // string.
        return PropertyList(PropertyList::Value(std::string(text ? text : "", text ? length : 0)));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return PropertyList(
            PropertyList::Value(PropertyList::Data{std::string(bytes ? bytes : "", bytes ? length : 0)}));
    }
    case PLIST_DATE: {
        int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // Seconds count from the start of 2001, and 500000 microseconds add 0.5.
        return PropertyList(PropertyList::Value(
            Date::fromSecondsSinceReferenceDate(static_cast<double>(seconds) + microseconds / 1e6)));
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return PropertyList(PropertyList::Value(PropertyList::Uid{value}));
    }
    case PLIST_ARRAY: {
        PropertyList::Array items;
        uint32_t count = plist_array_get_size(node);
        items.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            std::optional<PropertyList> item = convert(plist_array_get_item(node, i), depth + 1);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
        }
        return PropertyList(PropertyList::Value(std::move(items)));
    }
    case PLIST_DICT: {
        PropertyList::Dictionary entries;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        if (!iterator)
            return std::nullopt;
        // Releases the iterator on every way out, including the early return for a bad value.
        std::unique_ptr<void, void (*)(void*)> owner(iterator, std::free);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &key, &value);
            // A null key marks the end of the dictionary.
            if (!key)
                break;
            std::string name(key);
            // The key is a copy the caller must free; doing so before converting the value keeps
            // the early return from leaking it.
            std::free(key);
            std::optional<PropertyList> item = convert(value, depth + 1);
            if (!item)
                return std::nullopt;
            entries.emplace_back(std::move(name), std::move(*item));
        }
        return PropertyList(PropertyList::Value(std::move(entries)));
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<PropertyList> PropertyList::parse(std::string_view bytes) {
    // libplist takes a 32-bit length, so the cast below would cut a larger size short.
    if (bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root)
        return std::nullopt;
    std::optional<PropertyList> converted = convert(root, 0);
    plist_free(root);
    return converted;
}

// Searches linearly, so the first of equal keys wins. The pointer refers into this object and
// lasts only while the dictionary is unchanged.
const PropertyList* PropertyList::find(std::string_view key) const {
    const Dictionary* entries = dictionary();
    if (!entries)
        return nullptr;
    for (const auto& [name, value] : *entries)
        if (name == key)
            return &value;
    return nullptr;
}

} // namespace brevanto
