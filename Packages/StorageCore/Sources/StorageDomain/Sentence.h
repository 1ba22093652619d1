#pragma once
// Sentences of the system that carry values from the machine (a process's name, a path,
// what a tool printed). Each value goes in between a first-strong isolate (U+2068) and
// its pop (U+2069): on screen the value keeps its own direction whatever the sentence's,
// and whoever reads the sentence later (the export redactor) knows exactly where each
// value starts and ends, whatever punctuation, quotation marks or brackets it holds.

#include "StorageDomain/RawPath.h"

#include <string>
#include <string_view>
#include <vector>

namespace brevanto::Sentence {

/// The marks around a value: U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL
/// ISOLATE. A value rendered for display never holds either (`DisplayName::render`
/// escapes them), so a value cannot end itself early.
inline constexpr std::string_view valueStart = "\xE2\x81\xA8";
inline constexpr std::string_view valueEnd = "\xE2\x81\xA9";

/// A value from the machine as it goes into a sentence: rendered for display (control
/// and bidirectional characters escaped, bytes that are not UTF-8 spelled out) between
/// the marks.
std::string value(std::string_view machineValue);
std::string value(const RawPath& path);

/// One piece of a sentence: the system's own words, or one value it carries.
struct Part {
    std::string_view text;
    bool isValue = false;

    bool operator==(const Part&) const = default;
};

/// The sentence cut into its own words and its values, in order; empty pieces are left
/// out. A start mark without its end, or an end mark without its start, belongs to the
/// sentence's own words.
std::vector<Part> parts(std::string_view sentence);

/// The sentence as plain text: the marks around its values taken out.
std::string plain(std::string_view sentence);

/// The sentence for display: its own words rendered as a name is (a stray mark or control
/// character escaped), each value kept whole between its marks.
std::string rendered(std::string_view sentence);

} // namespace brevanto::Sentence
