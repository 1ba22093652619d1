#include "SystemDataInspector/RuleCandidateBuilder.h"

#include "StorageAccounting/StorageAttributionResolver.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

namespace brevanto::RuleCandidateBuilder {

namespace {

using Characters = std::vector<std::string_view>;

/// The text cut into user-perceived characters (extended grapheme clusters), as views
/// into it. Without the break rules every byte counts as one.
Characters characters(std::string_view text) {
    Characters out;
    UErrorCode status = U_ZERO_ERROR;
    // Making a break iterator loads its rules; one per thread is reused.
    thread_local std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    UText* utext =
        breaks ? utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status) : nullptr;
    if (breaks && utext && U_SUCCESS(status))
        breaks->setText(utext, status);
    if (!breaks || !utext || U_FAILURE(status)) {
        if (utext)
            utext_close(utext);
        for (size_t i = 0; i < text.size(); ++i)
            out.push_back(text.substr(i, 1));
        return out;
    }
    for (int32_t start = breaks->first(), end = breaks->next(); end != icu::BreakIterator::DONE;
         start = end, end = breaks->next())
        out.push_back(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    utext_close(utext);
    return out;
}

bool startsWith(const Characters& text, size_t from, const Characters& piece) {
    return text.size() - from >= piece.size() && std::equal(piece.begin(), piece.end(), text.begin() + from);
}

} // namespace

bool matchesWholeCharacters(std::string_view foldedName, std::string_view foldedPattern) {
    if (foldedPattern.find('*') == std::string_view::npos)
        return foldedName == foldedPattern;
    std::vector<std::string_view> segments;
    for (size_t start = 0;;) {
        const size_t star = foldedPattern.find('*', start);
        segments.push_back(foldedPattern.substr(start, star == std::string_view::npos ? star : star - start));
        if (star == std::string_view::npos)
            break;
        start = star + 1;
    }

    const Characters name = characters(foldedName);
    size_t from = 0; // the remainder is name[from...]
    for (size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].empty())
            continue;
        const Characters piece = characters(segments[i]);
        if (i == 0) {
            if (!startsWith(name, from, piece))
                return false;
            from += piece.size();
        } else if (i + 1 == segments.size()) {
            if (name.size() - from < piece.size() || !startsWith(name, name.size() - piece.size(), piece))
                return false;
        } else {
            auto found = std::search(name.begin() + static_cast<std::ptrdiff_t>(from), name.end(),
                                     piece.begin(), piece.end());
            if (found == name.end())
                return false;
            from = static_cast<size_t>(found - name.begin()) + piece.size();
        }
    }
    return true;
}

bool isProtectedDescendant(const CleanupRule& rule, const RawPath& path) {
    if (rule.protectedDescendantPatterns.empty())
        return false;
    std::vector<std::string> components;
    for (std::string_view component : path.components())
        components.push_back(StorageAttributionResolver::canonicalFold(component));
    for (const std::string& pattern : rule.protectedDescendantPatterns) {
        const std::string folded = StorageAttributionResolver::canonicalFold(pattern);
        for (const std::string& component : components)
            if (matchesWholeCharacters(component, folded))
                return true;
    }
    return false;
}

std::vector<RecoveryEstimator::Candidate> candidates(const std::vector<CleanupRuleResult>& results,
                                                     const std::set<RawPath>& existing) {
    std::set<RawPath> claimed = existing;
    std::vector<RecoveryEstimator::Candidate> out;
    for (const CleanupRuleResult& result : results) {
        const CleanupRule& rule = result.rule;
        for (const CleanupFinding& finding : result.findings) {
            if (!claimed.insert(finding.path).second)
                continue;
            if (finding.kind != NodeKind::file && finding.kind != NodeKind::directory)
                continue;
            RecoveryEstimator::Kind kind;
            switch (rule.selection) {
            case CleanupRule::Selection::profiles:
                kind = RecoveryEstimator::Kind::profileChild(finding.path.parent().value_or(finding.path));
                break;
            case CleanupRule::Selection::projectArtifact:
                kind = RecoveryEstimator::Kind::projectArtifact();
                break;
            case CleanupRule::Selection::children:
            case CleanupRule::Selection::location:
            case CleanupRule::Selection::files:
                kind = RecoveryEstimator::Kind::item();
                break;
            }
            out.push_back(RecoveryEstimator::Candidate{
                .path = finding.path,
                .rule = rule,
                .allocatedBytes = finding.allocatedBytes,
                .logicalBytes = finding.logicalBytes,
                .isComplete = finding.measurementComplete && !result.isPartial,
                .identity = finding.identity,
                .linkCount = finding.linkCount,
                .sharedBytes = std::nullopt,
                .privateBytes = finding.privateBytes,
                .isProtectedDescendant = isProtectedDescendant(rule, finding.path),
                .requiresQuit = false,
                .kind = std::move(kind),
                .modificationTime = finding.modificationTime,
            });
        }
    }
    return out;
}

} // namespace brevanto::RuleCandidateBuilder
