/*
 * Turns a space line's figures, kind, source and guidance into texts and symbol names for the
 * Space page, and decides which lines a guidance filter lets through. The functions change no
 * shared state, so they can be called in any order. The switches have no default case; the return
 * after each covers a value outside the enumerators.
 */
#include "Space/SpaceLines.h"

#include "Design/ByteRange.h"
#include "Space/SpaceTexts.h"

#include <algorithm>

namespace brevanto::SpaceLines {

namespace {

QString bytesText(std::int64_t bytes, ByteUnitStyle style) {
    return QString::fromStdString(ByteFormatting::string(bytes, style));
}

// Finds the entry by its source. The result is dereferenced without a test for the end, so
// `sources` needs an entry for each value passed in.
const SourceInfo& info(SpaceLine::Source source) {
    return *std::ranges::find(sources, source, &SourceInfo::source);
}

} // namespace

// The lower bound is tested first: with a range of 10 to 20, such a line shows 10 behind the sign
// and leaves out the upper end. Without a range, line.bytes is the bound.
QString formattedBytes(const SpaceLine& line, ByteUnitStyle style) {
    if (line.isLowerBound)
        return QStringLiteral("\u2265 ") + bytesText(line.range ? line.range->lower : line.bytes, style);
    if (!line.range)
        return bytesText(line.bytes, style);
    return QString::fromStdString(ByteFormatting::range(line.range->lower, line.range->upper, style));
}

// The views point at string literals, so a caller may keep them.
std::string_view symbolName(SpaceLine::Kind kind) {
    switch (kind) {
    case SpaceLine::Kind::disk:
        return "internaldrive";
    case SpaceLine::Kind::unpartitioned:
        return "tablecells";
    case SpaceLine::Kind::partition:
        return "square.split.2x1";
    case SpaceLine::Kind::container:
        return "shippingbox";
    case SpaceLine::Kind::unusedByContainer:
        return "square.dashed";
    case SpaceLine::Kind::free:
        return "circle.dashed";
    case SpaceLine::Kind::volume:
        return "externaldrive";
    case SpaceLine::Kind::containerMetadata:
        return "gearshape.2";
    case SpaceLine::Kind::foundByScan:
        return "magnifyingglass";
    case SpaceLine::Kind::category:
        return "folder";
    case SpaceLine::Kind::cloneSavings:
        return "doc.on.doc";
    case SpaceLine::Kind::notFound:
        return "questionmark.circle";
    case SpaceLine::Kind::countedAboveReported:
        return "exclamationmark.triangle";
    case SpaceLine::Kind::used:
        return "chart.pie";
    case SpaceLine::Kind::reserved:
        return "lock.shield";
    }
    return "folder";
}

// SpaceLineRow paints the symbols of these kinds in the secondary colour; the detail pane does not
// ask and uses the primary one.
bool hasSecondarySymbol(SpaceLine::Kind kind) {
    return kind == SpaceLine::Kind::notFound || kind == SpaceLine::Kind::countedAboveReported;
}

QString sourceLabel(SpaceLine::Source source) {
    return SpaceTexts::shown(info(source).label);
}

QString sourceExplanation(SpaceLine::Source source) {
    return SpaceTexts::shown(info(source).explanation);
}

QString accessibleLabel(const SpaceLine& line, ByteUnitStyle style) {
    QString label = QString::fromStdString(line.title) + QStringLiteral(", ") + formattedBytes(line, style) +
                    QStringLiteral(", ") + sourceLabel(line.source);
    // Joined without a separator, unlike the parts before it, so the suffix text has to bring its
    // own.
    if (line.isProtected)
        label += SpaceTexts::shown(SpaceTexts::protectedSuffix);
    return label;
}

// The short form shortens the two longer labels; "Protected" reads the same in both.
QString guidanceLabel(SpaceCategoryPolicy policy, bool shortForm) {
    switch (policy) {
    case SpaceCategoryPolicy::protected_:
        return QStringLiteral("Protected");
    case SpaceCategoryPolicy::reviewRequired:
        return shortForm ? QStringLiteral("Review") : QStringLiteral("Review item by item");
    case SpaceCategoryPolicy::usuallyRebuildable:
        return shortForm ? QStringLiteral("Rebuilt") : QStringLiteral("Usually rebuilt");
    }
    return {};
}

QString guidanceAdvice(SpaceCategoryPolicy policy) {
    switch (policy) {
    case SpaceCategoryPolicy::protected_:
        return QStringLiteral("Protected \u2014 report only");
    case SpaceCategoryPolicy::usuallyRebuildable:
        return QStringLiteral("Usually rebuilt by its app");
    case SpaceCategoryPolicy::reviewRequired:
        return QStringLiteral("Review item by item");
    }
    return {};
}

// The filter narrows categories only: a line of another kind is listed whatever guidance is
// chosen.
bool isListed(const SpaceLine& line, std::optional<SpaceCategoryPolicy> guidance) {
    if (line.kind != SpaceLine::Kind::category || !guidance)
        return true;
    // A category line that carries no category passes only while no filter is chosen; testing it
    // first also keeps an empty optional from being read.
    return line.category && policy(*line.category) == *guidance;
}

} // namespace brevanto::SpaceLines
