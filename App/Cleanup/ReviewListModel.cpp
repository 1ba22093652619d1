/*
 * Turns row numbers into places in the current session's plan without copying it. What it keeps is
 * the id of the session the rows stand for; counts, kinds and labels are worked out on each call
 * from the lengths of the planned and refused lists. A change of id resets the rows, while a
 * signal for the same session refreshes the check marks. A toggle is passed to the cleanup model,
 * and its result is read back from the session.
 */
#include "Cleanup/ReviewListModel.h"

#include "Cleanup/CleanupListView.h"
#include "Cleanup/CleanupModel.h"
#include "Cleanup/CleanupViewTexts.h"
#include "Model/AppModel.h"
#include "Model/ModelTexts.h"

namespace brevanto {

ReviewListModel::ReviewListModel(const AppModel& app, CleanupModel& cleanup, QObject* parent)
    : QAbstractListModel(parent)
    , app_(app)
    , cleanup_(cleanup) {
    // A session that already exists has sent its signal before this object could listen, so its id
    // is taken here.
    if (cleanup_.session())
        shown_ = cleanup_.session()->id;
    connect(&cleanup_, &CleanupModelInterface::sessionChanged, this, &ReviewListModel::sessionChanged);
    // Size lines are written in the unit style, so their text changes while rows and check marks
    // stay. With no rows there is no first or last index to name.
    connect(&app_, &AppModel::unitStyleChanged, this, [this] {
        if (rowCount() > 0)
            emit dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole});
    });
}

void ReviewListModel::sessionChanged() {
    const std::optional<CleanupSession>& session = cleanup_.session();
    // Without a session this is empty, and two empty values compare equal, so repeated signals
    // without a session cause no reset.
    std::optional<Uuid> now = session ? std::optional<Uuid>(session->id) : std::nullopt;
    // The id changes between the two reset calls, so a view that asks again after the reset gets
    // the new rows. For an unchanged session with 3 items, rows 1 to 3 are refreshed, as row 0 is
    // the header.
    if (now != shown_) {
        beginResetModel();
        shown_ = now;
        endResetModel();
        return;
    }
    // The plan of a session never changes: only what is left out may have.
    if (now && itemCount() > 0)
        emit dataChanged(index(1), index(static_cast<int>(itemCount())), {Qt::CheckStateRole});
}

// Zero if either the remembered id or the session is missing, so a session that has gone is not
// read before its signal arrives.
std::int64_t ReviewListModel::itemCount() const {
    return shown_ && cleanup_.session() ? static_cast<std::int64_t>(cleanup_.session()->plan.items.size())
                                        : 0;
}

std::int64_t ReviewListModel::blockedCount() const {
    return shown_ && cleanup_.session() ? static_cast<std::int64_t>(cleanup_.session()->plan.blocked.size())
                                        : 0;
}

// The list is flat, so a valid parent has no children.
int ReviewListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !shown_ || !cleanup_.session())
        return 0;
    const std::int64_t items = itemCount();
    const std::int64_t blocked = blockedCount();
    if (items == 0 && blocked == 0)
        return 1;
    // A list that is not empty adds a row for its header: 3 planned and 2 refused make 4 + 3 = 7,
    // and 2 refused alone make 3.
    return static_cast<int>((items > 0 ? items + 1 : 0) + (blocked > 0 ? blocked + 1 : 0));
}

// Expects a row within rowCount, because a number too large would come out as a refused row. With
// 3 planned and 2 refused, row 0 is a header, 1 to 3 are items, 4 is the second header, and 5 and
// 6 are refused.
ReviewListModel::RowKind ReviewListModel::kind(int row) const {
    const std::int64_t items = itemCount();
    if (items == 0 && blockedCount() == 0)
        return RowKind::empty;
    if (items > 0) {
        if (row == 0)
            return RowKind::itemsHeader;
        if (row <= items)
            return RowKind::item;
    }
    const std::int64_t blockedStart = items > 0 ? items + 1 : 0;
    return row == blockedStart ? RowKind::blockedHeader : RowKind::blocked;
}

// The range is checked before the kind, which does not check it. The pointer leads into the
// session's plan, so it must not be kept beyond the session.
const CleanupItem* ReviewListModel::item(int row) const {
    if (row < 0 || row >= rowCount() || kind(row) != RowKind::item)
        return nullptr;
    return &cleanup_.session()->plan.items[static_cast<size_t>(row - 1)];
}

const BlockedItem* ReviewListModel::blocked(int row) const {
    if (row < 0 || row >= rowCount() || kind(row) != RowKind::blocked)
        return nullptr;
    const std::int64_t items = itemCount();
    // The first row after the refused header: with 3 planned items it is 5, so row 6 is the second
    // refused path; with none it is 1.
    const std::int64_t first = (items > 0 ? items + 1 : 0) + 1;
    return &cleanup_.session()->plan.blocked[static_cast<size_t>(row - first)];
}

ItemLabel ReviewListModel::label(int row) const {
    if (const CleanupItem* planned = item(row)) {
        std::vector<ItemLabel::Detail> details{{CleanupViewTexts::sizeLine(*planned, app_.unitStyle())},
                                               {CleanupViewTexts::riskLine(planned->risk)}};
        for (const std::string& note : planned->notes)
            details.push_back({qtText(note)});
        return ItemLabel(planned->path(), planned->expected.kind, std::move(details));
    }
    if (const BlockedItem* refused = blocked(row)) {
        // A refused folder is drawn as a folder, as it lay when the plan was made.
        const std::vector<std::optional<NodeKind>>& kinds = cleanup_.session()->blockedKinds;
        // The pointer lies in this same list, so subtracting its start gives the position, which
        // also picks the kind. If there are fewer kinds than paths, the label gets none.
        const auto at = static_cast<size_t>(refused - cleanup_.session()->plan.blocked.data());
        return ItemLabel(refused->path, at < kinds.size() ? kinds[at] : std::nullopt,
                         {{qtText(refused->reason)}});
    }
    // Headers, the empty line and rows out of range get a blank label.
    return ItemLabel(RawPath(), std::nullopt, {});
}

// Does nothing for rows that are not items. No mark is changed here, since data reads it from the
// session.
void ReviewListModel::toggle(int row) {
    if (const CleanupItem* planned = item(row))
        cleanup_.toggle(*planned);
}

Qt::ItemFlags ReviewListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Refused rows can be selected but not ticked; headers and the empty line are enabled and
    // nothing more.
    switch (kind(index.row())) {
    case RowKind::item:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    case RowKind::blocked:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    default:
        return Qt::ItemIsEnabled;
    }
}

QVariant ReviewListModel::data(const QModelIndex& index, int role) const {
    // An index made before the session changed may now lie past the end, so the row is checked
    // again.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const RowKind rowKind = kind(row);
    // Answered before the split by kind, because the delegates need it for headers and the empty
    // line too.
    if (role == kindRole)
        return static_cast<int>(rowKind);
    switch (rowKind) {
    case RowKind::itemsHeader:
        return role == Qt::DisplayRole ? CleanupViewTexts::shown(CleanupViewTexts::willMoveHeader)
                                       : QVariant();
    case RowKind::blockedHeader:
        return role == Qt::DisplayRole ? CleanupViewTexts::shown(CleanupViewTexts::willNotMoveHeader)
                                       : QVariant();
    case RowKind::empty:
        return role == Qt::DisplayRole ? CleanupViewTexts::shown(CleanupViewTexts::nothingToMove)
                                       : QVariant();
    case RowKind::item:
    case RowKind::blocked:
        break;
    }
    if (role == Qt::CheckStateRole) {
        // Null for a refused row, whose empty answer means that it has no check mark at all.
        const CleanupItem* planned = item(row);
        if (!planned)
            return {};
        return cleanup_.session()->isSelected(*planned) ? Qt::Checked : Qt::Unchecked;
    }
    // The label is built just for the roles that use it, which spares the work on other queries.
    return CleanupListView::isLabelRole(role) ? CleanupListView::labelData(label(row), role) : QVariant();
}

} // namespace brevanto
