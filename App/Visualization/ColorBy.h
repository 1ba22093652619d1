#pragma once
// How the cards, bubbles and mind-map panes colour their items: by the first-level
// folder an item lies in, by its file type, or by how long ago it was modified. Made
// from a text only when the text is exactly one of the raw values.

#include "StorageDomain/Json.h"

#include <array>
#include <string_view>
#include <utility>

namespace brevanto {

enum class ColorBy {
    folder,
    type,
    age,
};

template <>
struct EnumNames<ColorBy> {
    static constexpr std::array<std::pair<ColorBy, std::string_view>, 3> values{{
        {ColorBy::folder, "Folder"},
        {ColorBy::type, "Type"},
        {ColorBy::age, "Age"},
    }};
};

} // namespace brevanto
