#pragma once
// Text as people read it: names in the order a file manager lists them, and texts cut
// at whole characters rather than at bytes.

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unicode/uversion.h>
#include <vector>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace brevanto {

/// Orders names as a file manager does: letter case ignored, accents not, runs of digits
/// by their value ("Item 2" before "Item 10"), by the rules of the user's language. Made
/// per use: it is not to be shared between threads.
class NameCollator {
public:
    NameCollator();
    ~NameCollator();
    NameCollator(const NameCollator&) = delete;
    NameCollator& operator=(const NameCollator&) = delete;

    /// Below zero when `a` comes first, zero when the two sort as the same name. Without
    /// collation rules (they could not be loaded) the UTF-8 bytes decide.
    int compare(std::string_view a, std::string_view b) const;
    bool less(std::string_view a, std::string_view b) const { return compare(a, b) < 0; }

private:
    std::unique_ptr<icu::Collator> collator_;
};

/// UTF-8 text cut into user-perceived characters (extended grapheme clusters), as views
/// into it, at most `limit` of them. Without break rules each byte counts as one.
std::vector<std::string_view> characters(std::string_view text,
                                         std::size_t limit = std::numeric_limits<std::size_t>::max());

/// The first `count` user-perceived characters (extended grapheme clusters) of UTF-8
/// text; the whole text when it has no more. Without break rules each byte counts as one.
std::string firstCharacters(std::string_view text, std::size_t count);

} // namespace brevanto
