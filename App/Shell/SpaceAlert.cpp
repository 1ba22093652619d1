/*
 * Turns the result of a space preflight into the words of an alert: a title, a message, and
 * whether a scan may still be offered. The functions keep no state and read the same confirmation.
 * The insufficient verdict is the one that changes all three: it has its own title, ends the
 * message with advice on making room, and withdraws the scan.
 */
#include "Shell/SpaceAlert.h"

#include "Model/ModelTexts.h"
#include "StorageAccounting/NumberText.h"

#include <QStringList>

namespace brevanto::SpaceAlert {

namespace {

QString bytes(int64_t count, ByteUnitStyle style) {
    return QString::fromStdString(ByteFormatting::string(count, style));
}

} // namespace

QString title(const std::optional<SpaceConfirmation>& confirmation) {
    if (!confirmation)
        return {};
    switch (confirmation->preflight.verdict) {
    case SpacePreflight::Verdict::tight:
        return QStringLiteral("Little space would remain after scanning");
    case SpacePreflight::Verdict::insufficient:
        return QStringLiteral("Not enough free space to save scan results");
    case SpacePreflight::Verdict::ok:
    case SpacePreflight::Verdict::unknown:
        break;
    }
    // Both ok and unknown end here. They are listed above instead of a default label, so that a
    // compiler can warn when a verdict is added without a title.
    return QStringLiteral("Free space is low");
}

QString message(const SpaceConfirmation& confirmation, ByteUnitStyle style) {
    const SpacePreflight& preflight = confirmation.preflight;
    QStringList sentences;
    // The sentence quotes both figures, so one missing figure drops the other as well.
    if (preflight.estimatedIndexBytes && preflight.estimatedObjects) {
        QString sentence = QStringLiteral("The scan index needs about ") +
                           bytes(*preflight.estimatedIndexBytes, style) +
                           QStringLiteral(" (estimated from ") +
                           QString::fromStdString(NumberText::grouped(*preflight.estimatedObjects)) +
                           byCount(*preflight.estimatedObjects, " object", " objects");
        // The bracket opened above is still open and is closed below in either case, so the
        // addition lands inside it: "(estimated from 5 objects, an upper bound for a folder)."
        if (confirmation.estimateIsUpperBound)
            sentence += QStringLiteral(", an upper bound for a folder");
        sentences << sentence + QStringLiteral(").");
    } else {
        sentences << QStringLiteral("The size of the scan index could not be estimated.");
    }
    // An unknown figure adds nothing instead of reading as 0 bytes free.
    if (preflight.availableBytes)
        sentences << bytes(*preflight.availableBytes, style) +
                         QStringLiteral(" is free on the disk that holds the index.");
    QString minimum = bytes(preflight.minimumFreeBytes, style);
    if (preflight.verdict == SpacePreflight::Verdict::insufficient)
        sentences << QStringLiteral("At least ") + minimum +
                         QStringLiteral(" must stay free. Free some space, scan a smaller folder, or exclude "
                                        "large folders in Settings.");
    else
        sentences << QStringLiteral("Scanning stops automatically if free space drops below ") + minimum +
                         QLatin1Char('.');
    return sentences.join(QLatin1Char(' '));
}

// An unknown verdict still leaves the choice to the user.
bool offersScan(const SpaceConfirmation& confirmation) {
    return confirmation.preflight.verdict != SpacePreflight::Verdict::insufficient;
}

} // namespace brevanto::SpaceAlert
