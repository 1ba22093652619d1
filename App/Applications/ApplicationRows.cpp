/*
 * Presents the applications of `ApplicationsModel` as a table of names and sizes. `rebuild` reads
 * the model once and stores finished texts, icons and flags in `rows_`, and `data` only hands
 * these out by role. Most changes in the model lead to a full rebuild within a model reset;
 * arriving icons are patched into the existing rows instead. The static text functions word the
 * cells, and `distinction` runs last, since it has to compare rows that share a name.
 */
#include "Applications/ApplicationRows.h"

#include "Applications/AppUsageText.h"
#include "Overview/TableCells.h"

#include <map>
#include <set>

namespace brevanto {

namespace {

QString sizeString(std::int64_t bytes, ByteUnitStyle style) {
    return QString::fromStdString(ByteFormatting::string(bytes, style));
}

} // namespace

ApplicationRows::ApplicationRows(ApplicationsModel& model, ByteUnitStyle unitStyle, QObject* parent)
    : QAbstractTableModel(parent)
    , model_(model)
    , unitStyle_(unitStyle) {
    // The braced list needs its signals to have one and the same type; one with other parameters
    // has to be connected on its own.
    for (auto changed : {&ApplicationsModel::snapshotChanged, &ApplicationsModel::measurementsChanged,
                         &ApplicationsModel::lastUsedChanged, &ApplicationsModel::scopeChanged})
        connect(&model_, changed, this, &ApplicationRows::rebuild);
    connect(&model_, &ApplicationsModel::filterTextChanged, this, &ApplicationRows::rebuild);
    // An image arrives after its row was made: only the images change.
    connect(&model_, &ApplicationsModel::iconsChanged, this, [this] {
        // Equal cache keys mean the same icon, so such rows stay quiet. The others report one cell
        // and one role, which leaves the views their selection and scroll position, as a reset
        // would not.
        for (size_t i = 0; i < rows_.size(); ++i) {
            QIcon icon = model_.icon(rows_[i].app);
            if (icon.cacheKey() == rows_[i].icon.cacheKey())
                continue;
            rows_[i].icon = std::move(icon);
            const QModelIndex cell = index(static_cast<int>(i), name);
            emit dataChanged(cell, cell, {Qt::DecorationRole});
        }
    });
    rebuild();
}

// The size texts are stored already formatted, so another unit style means making the rows again.
// The same style returns early to spare the views a reset.
void ApplicationRows::setUnitStyle(ByteUnitStyle style) {
    if (style == unitStyle_)
        return;
    unitStyle_ = style;
    rebuild();
}

void ApplicationRows::rebuild() {
    beginResetModel();
    rows_.clear();
    std::vector<InstalledApplication> apps = model_.applications();
    rows_.reserve(apps.size());
    // Taken once, so that every subtitle of this pass counts from the same moment.
    const Date now = model_.now();
    const auto& measurements = model_.measurements();
    const auto& lastUsed = model_.lastUsed();
    int order = 0;
    for (InstalledApplication& app : apps) {
        AppRow row;
        if (auto m = measurements.find(app.path); m != measurements.end())
            row.measurement = m->second;
        ApplicationsModel::Facts facts = model_.facts(app.path);
        row.running = facts.running;
        row.supportCount = facts.supportCount;
        row.supportBytes = facts.supportBytes;
        row.icon = model_.icon(app);
        if (auto used = lastUsed.find(app.path); used != lastUsed.end())
            row.lastUsed = used->second;
        // The place in the model's own list, given out under `orderRole` so that this order can
        // still be told after the view sorts by something else.
        row.order = order++;
        row.name = QString::fromStdString(DisplayName::render(app.name));
        std::tie(row.sizeText, row.sizeSecondary) = sizeText(row.measurement, unitStyle_);
        row.supportText = supportText(row.supportCount, row.supportBytes);
        row.subtitle = subtitle(app, row.lastUsed, now);
        // Moved only now: the lookups and texts above still read `app`, and its path would be gone
        // after the move. `apps` is a local copy, so the page model loses nothing.
        row.app = std::move(app);
        rows_.push_back(std::move(row));
    }
    // Rows of one name ("Vim" from vim.desktop and gvim.desktop) say what differs.
    std::map<QString, std::vector<const InstalledApplication*>> byName;
    // The map keeps pointers into `rows_`, so no row may be added, removed or moved until the loop
    // below is done. Grouping goes by the rendered name, which is what the user sees as equal.
    for (const AppRow& row : rows_)
        byName[row.name].push_back(&row.app);
    // A name that occurs once keeps its subtitle. Otherwise the difference goes in front:
    // "gvim.desktop" before "9.1" gives "gvim.desktop · 9.1".
    for (AppRow& row : rows_)
        if (const auto& same = byName[row.name]; same.size() > 1)
            if (QString told = distinction(row.app, same); !told.isEmpty())
                row.subtitle = row.subtitle.isEmpty() ? told : told + QStringLiteral(" · ") + row.subtitle;
    endResetModel();
}

// Picks one kind of mark for the whole group: the desktop entry's ID if it tells all of them
// apart, else the package. The path is the last resort, also for a member that lacks the chosen
// mark.
QString ApplicationRows::distinction(const InstalledApplication& app,
                                     const std::vector<const InstalledApplication*>& sameNamed) {
    // The values differ if the set is as large as the group. Of three applications with IDs a, a
    // and b the set holds two, so the ID is not used. A missing value counts as a value too: one
    // may lack it, two may not.
    auto differs = [&](auto part) {
        std::set<std::optional<std::string>> seen;
        for (const InstalledApplication* other : sameNamed)
            seen.insert(part(*other));
        return seen.size() == sameNamed.size();
    };
    auto entry = [](const InstalledApplication& a) -> std::optional<std::string> {
        return a.desktop ? std::optional(a.desktop->desktopID) : std::nullopt;
    };
    auto package = [](const InstalledApplication& a) -> std::optional<std::string> {
        return a.desktop ? a.desktop->package : std::nullopt;
    };
    std::optional<std::string> told;
    if (differs(entry))
        told = entry(app);
    else if (differs(package))
        told = package(app);
    if (!told)
        return QString::fromStdString(app.path.displayString());
    return QString::fromStdString(DisplayName::render(*told));
}

// The flag beside the text is true when the text is not an exact size: nothing measured yet,
// nothing readable, or only a lower bound.
std::pair<QString, bool> ApplicationRows::sizeText(const std::optional<ItemMeasurement>& measurement,
                                                   ByteUnitStyle style) {
    if (!measurement)
        return {QStringLiteral("—"), true};
    // Asked before the test for zero, so that an application completely measured at 0 bytes shows
    // that size and not "Not readable".
    if (measurement->isComplete)
        return {sizeString(measurement->allocatedBytes, style), false};
    if (measurement->files == 0 && measurement->allocatedBytes == 0)
        return {QStringLiteral("Not readable"), true};
    return {QStringLiteral("≥ ") + sizeString(measurement->allocatedBytes, style), true};
}

// A count of 1 gives "+1 support file" and 3 gives "+3 support files". The size follows only when
// it is known and at least one byte.
QString ApplicationRows::supportText(int count, std::optional<std::int64_t> bytes) {
    if (count < 1)
        return {};
    QString text = QStringLiteral("+%1 support file").arg(count);
    if (count != 1)
        text += QLatin1Char('s');
    if (bytes && *bytes >= 1)
        text += QStringLiteral(" · ") + sizeString(*bytes, ByteUnitStyle::decimal);
    return text;
}

// A known last use replaces version and signer. Without one, whichever of the two exist are
// joined, and with neither the subtitle is empty.
QString ApplicationRows::subtitle(const InstalledApplication& app, std::optional<Date> lastUsed, Date now) {
    if (lastUsed)
        return AppUsageText::lastUse(*lastUsed, now);
    QStringList parts;
    if (app.version)
        parts.append(QString::fromStdString(*app.version));
    if (app.signing)
        parts.append(signerLabel(app.signing->signer));
    return parts.join(QStringLiteral(" · "));
}

QString ApplicationRows::signerLabel(CodeSigner signer) {
    // Without a `default`, compilers can warn when a new signer has no label. A value not listed
    // here still gets the text at the end.
    switch (signer) {
    case CodeSigner::applePlatform:
        return QStringLiteral("Apple (macOS)");
    case CodeSigner::macAppStore:
        return QStringLiteral("Mac App Store");
    case CodeSigner::developerID:
        return QStringLiteral("Developer ID");
    case CodeSigner::otherCertificate:
        return QStringLiteral("Other certificate");
    case CodeSigner::adHoc:
        return QStringLiteral("Ad hoc (no identity)");
    case CodeSigner::unsigned_:
        return QStringLiteral("Not signed");
    case CodeSigner::invalidOrUnreadable:
        break;
    }
    return QStringLiteral("Invalid or unreadable");
}

int ApplicationRows::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ApplicationRows::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

QVariant ApplicationRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const AppRow& row = rows_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == name ? row.name : row.sizeText;
    case Qt::DecorationRole:
        return index.column() == name ? QVariant(row.icon) : QVariant();
    case Qt::AccessibleTextRole:
        if (index.column() == name) {
            // Joins what other roles give out singly, so that assistive technology reads the name,
            // state, support files and subtitle as one text.
            QStringList parts{row.name};
            if (row.running)
                parts.append(
                    QString::fromUtf8(runningLabel.data(), static_cast<qsizetype>(runningLabel.size())));
            if (row.app.protection)
                parts.append(QString::fromUtf8(protectedLabel.shown().data(),
                                               static_cast<qsizetype>(protectedLabel.shown().size())));
            if (!row.supportText.isEmpty())
                parts.append(row.supportText);
            if (!row.subtitle.isEmpty())
                parts.append(row.subtitle);
            return parts.join(QStringLiteral(", "));
        }
        return row.sizeText;
    case Qt::TextAlignmentRole:
        return index.column() == size ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case pathRole:
        // Raw bytes rather than a QString, because a path need not be valid UTF-8 and would not
        // survive the conversion.
        return QByteArray::fromStdString(row.app.path.bytes());
    case sizeKeyRole:
        // A number to sort by: as text, "10 GB" would come before "9 MB".
        return static_cast<qlonglong>(row.sizeKey());
    case orderRole:
        return row.order;
    case secondaryRole:
        return row.sizeSecondary;
    case supportRole:
        return row.supportText;
    case subtitleRole:
        return row.subtitle;
    case runningRole:
        return row.running;
    case protectedRole:
        return row.app.protection.has_value();
    default:
        return {};
    }
}

QVariant ApplicationRows::headerData(int section, Qt::Orientation orientation, int role) const {
    // Rows get no header, not even the numbers Qt would give them by default.
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return section == name ? QStringLiteral("Name") : QStringLiteral("Size");
    if (role == Qt::TextAlignmentRole)
        return TableCells::titleAlignment(section == size);
    return {};
}

} // namespace brevanto
