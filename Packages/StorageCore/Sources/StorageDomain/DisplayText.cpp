/*
 * Compares names through an ICU collator and cuts UTF-8 text at character boundaries with an ICU
 * break iterator. Both fall back to plain bytes when ICU fails, so callers get an answer without
 * handling errors. The cut pieces are views into the caller's text, which must outlive them.
 */
#include "StorageDomain/DisplayText.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

namespace brevanto {

NameCollator::NameCollator() {
    // The C locale maps to ICU's "en_US_POSIX", whose collation orders every capital
    // before every small letter; names then sort by the language-neutral rules.
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getVariant()) == "POSIX")
        locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    collator_.reset(icu::Collator::createInstance(locale, status));
    if (U_SUCCESS(status) && collator_) {
        // Secondary strength ignores case but not accents.
        collator_->setStrength(icu::Collator::SECONDARY);
        collator_->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    }
    // A collator that could not be fully set up is dropped, so that compare uses bytes throughout
    // instead of half-configured rules.
    if (U_FAILURE(status))
        collator_.reset();
}

// Defined here because the header only forward-declares the collator, and destroying it needs the
// complete type.
NameCollator::~NameCollator() = default;

int NameCollator::compare(std::string_view a, std::string_view b) const {
    if (collator_) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result = collator_->compareUTF8(a, b, status);
        if (U_SUCCESS(status))
            return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
    }
    // Byte order places "Item 10" before "Item 2" and capitals before small letters, unlike the
    // collated order.
    const int bytes = a.compare(b);
    return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

std::vector<std::string_view> characters(std::string_view text, std::size_t limit) {
    std::vector<std::string_view> out;
    UErrorCode status = U_ZERO_ERROR;
    // Making a break iterator loads its rules; one per thread is reused.
    thread_local std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Opened as UTF-8, the text gives boundaries as byte offsets, which substr can use directly.
    // For "e", a two-byte combining accent and "x" they are 0, 3 and 4, giving views of three
    // bytes and one.
    UText* utext =
        breaks ? utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status) : nullptr;
    if (breaks && utext && U_SUCCESS(status))
        breaks->setText(utext, status);
    if (!breaks || !utext || U_FAILURE(status)) {
        if (utext)
            utext_close(utext);
        for (std::size_t i = 0; i < text.size() && out.size() < limit; ++i)
            out.push_back(text.substr(i, 1));
        return out;
    }
    for (int32_t start = breaks->first(), end = breaks->next();
         end != icu::BreakIterator::DONE && out.size() < limit; start = end, end = breaks->next())
        out.push_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    utext_close(utext);
    return out;
}

std::string firstCharacters(std::string_view text, std::size_t count) {
    if (text.size() <= count)
        return std::string(text); // never more characters than bytes
    const std::vector<std::string_view> first = characters(text, count);
    if (first.empty())
        return {};
    // The last view's end, measured from the start of the text, is the length to keep: one
    // character of the accented example above keeps three bytes.
    return std::string(
        text.substr(0, static_cast<std::size_t>(first.back().data() + first.back().size() - text.data())));
}

} // namespace brevanto
