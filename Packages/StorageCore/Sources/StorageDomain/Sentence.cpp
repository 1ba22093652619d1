/*
 * Wraps values from the machine in marks and later cuts a finished sentence back into own words
 * and values. `parts` does all the scanning; `plain` and `rendered` both walk its pieces, the
 * first joining them without marks, the second rendering each piece and putting the marks back
 * around values.
 */
#include "StorageDomain/Sentence.h"

namespace brevanto::Sentence {

std::string value(std::string_view machineValue) {
    std::string out(valueStart);
    out += DisplayName::render(machineValue);
    out += valueEnd;
    return out;
}

std::string value(const RawPath& path) {
    return value(path.bytes());
}

// The pieces are views into `sentence`, so its buffer must outlive them. An empty value is
// dropped, and the words on either side of it stay two pieces, because the marks between them keep
// them from touching.
std::vector<Part> parts(std::string_view sentence) {
    std::vector<Part> out;
    const auto add = [&](std::string_view text, bool isValue) {
        if (text.empty())
            return;
        // Own words right after own words (past a stray mark) are one piece.
        if (!isValue && !out.empty() && !out.back().isValue &&
            out.back().text.data() + out.back().text.size() == text.data())
            out.back().text = std::string_view(out.back().text.data(), out.back().text.size() + text.size());
        else
            out.push_back({text, isValue});
    };
    std::size_t from = 0;
    while (from < sentence.size()) {
        const std::size_t start = sentence.find(valueStart, from);
        if (start == std::string_view::npos)
            break;
        const std::size_t begin = start + valueStart.size();
        const std::size_t end = sentence.find(valueEnd, begin);
        if (end == std::string_view::npos)
            break;
        // A second start before the end: the first one is no value's.
        const std::size_t again = sentence.find(valueStart, begin);
        if (again != std::string_view::npos && again < end) {
            add(sentence.substr(from, again - from), false);
            // With S and E for the marks, "aSbScE" gives the own words "aSb" and the value "c".
            // Restarting at the second S leaves nothing before it, and `add` skips that empty
            // piece.
            from = again;
            continue;
        }
        add(sentence.substr(from, start - from), false);
        add(sentence.substr(begin, end - begin), true);
        from = end + valueEnd.size();
    }
    add(sentence.substr(std::min(from, sentence.size())), false);
    return out;
}

std::string plain(std::string_view sentence) {
    std::string out;
    out.reserve(sentence.size());
    for (const Part& part : parts(sentence))
        out += part.text;
    return out;
}

std::string rendered(std::string_view sentence) {
    std::string out;
    out.reserve(sentence.size());
    for (const Part& part : parts(sentence)) {
        if (part.isValue) {
            out += valueStart;
            out += DisplayName::render(part.text);
            out += valueEnd;
        } else {
            out += DisplayName::render(part.text);
        }
    }
    return out;
}

} // namespace brevanto::Sentence
