/*
 * Turns the page model's leftovers into a three-column table and draws its cells. LeftoverRows
 * copies the leftovers into ready-made rows whenever the snapshot, the measurements or the filter
 * change, and gives them out by role; PathTable sorts them and binds the selection; LeftoverCell
 * paints straight from the roles. LeftoverTable joins these and asks the model for sizes at most
 * once in a row for the same snapshot time. The sizes come back through measurementsChanged, which
 * rebuilds the rows, and PathTable then selects the row of the bound path again.
 */
#include "Applications/LeftoverTable.h"

#include "Applications/ApplicationRows.h"
#include "Applications/ApplicationSortModel.h"
#include "Applications/DetailParts.h"
#include "Applications/FootprintTexts.h"
#include "Design/Icons.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Overview/TableCells.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <array>

namespace brevanto {

namespace {

// Confidence starts at 110 rather than 96: its title and the sort arrow need it.
constexpr std::array<TableCells::ColumnWidth, 3> columnWidths{{{160, 260}, {84, 110, 116}, {60, 76, 100}}};
// The icon is centred in a slightly wider column: (16 - 14) / 2 leaves 1 pixel on either side.
constexpr double iconColumn = 16;
constexpr double iconEdge = 14;

QFont captionFont() {
    return Typography::font(TextStyle::caption);
}

/// The Item cell: the kind's icon in its column, the name over the kind; the other cells
/// one line, the size at the trailing edge in equal-width digits.
class LeftoverCell final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Name line, a gap of 1, caption line, and 10 spare pixels shared above and below. With line
    // heights of 16 and 13 that is 16 + 1 + 13 + 10 = 40. The same fonts and gap are used in
    // paint(), so a change to one must be made in the other. The table asks for this once, when it
    // is constructed.
    static int rowHeight() {
        return static_cast<int>(std::ceil(QFontMetricsF(TableCells::textFont()).height() + 1 +
                                          QFontMetricsF(captionFont()).height() + 10));
    }

    // Paints the whole cell without calling the base class, so nothing the style would draw, such
    // as a focus frame, appears unless it is added here. Each case leaves by break, so that the
    // painter's restore() is reached.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Selected rows take the wash, as the application table's do.
        if (option.state.testFlag(QStyle::State_Selected))
            painter->fillRect(option.rect, Theme::wash.color());
        const QColor primary = Foreground::primary();
        const QColor secondary = Foreground::secondary();
        const QRectF cell = QRectF(option.rect).adjusted(TableCells::padding, 0, -TableCells::padding, 0);
        painter->save();
        switch (index.column()) {
        case LeftoverRows::item: {
            const QFontMetricsF name(TableCells::textFont()), caption(captionFont());
            Icons::paint(*painter,
                         QRectF(cell.left() + (iconColumn - iconEdge) / 2, cell.center().y() - iconEdge / 2,
                                iconEdge, iconEdge),
                         index.data(LeftoverRows::symbolRole).toString().toStdString(), secondary);
            const double x = cell.left() + iconColumn + 6;
            // Centres name, gap and caption as one block. With heights of 16 and 13 the block is
            // 30 high, so it starts 15 above the middle of the cell, and the caption starts 17
            // below that.
            const double top = cell.center().y() - (name.height() + 1 + caption.height()) / 2;
            TableCells::drawLine(*painter, QRectF(x, top, cell.right() - x, name.height()),
                                 index.data().toString(), TableCells::textFont(), primary, Qt::AlignLeft,
                                 Qt::ElideMiddle);
            TableCells::drawLine(
                *painter, QRectF(x, top + name.height() + 1, cell.right() - x, caption.height()),
                index.data(LeftoverRows::kindRole).toString(), captionFont(), secondary, Qt::AlignLeft);
            break;
        }
        case LeftoverRows::confidence:
            TableCells::drawLine(*painter, cell, index.data().toString(), TableCells::textFont(),
                                 index.data(LeftoverRows::secondaryRole).toBool() ? secondary : primary,
                                 Qt::AlignLeft);
            break;
        default:
            TableCells::drawLine(*painter, cell, index.data().toString(), TableCells::figureFont(),
                                 index.data(LeftoverRows::secondaryRole).toBool() ? secondary : primary,
                                 Qt::AlignRight);
            break;
        }
        painter->restore();
    }
};

} // namespace

// The model is held by reference and must outlive these rows. The constructor fills them at once,
// so a table built on them has its content before any signal arrives.
LeftoverRows::LeftoverRows(ApplicationsModel& model, ByteUnitStyle unitStyle, QObject* parent)
    : QAbstractTableModel(parent)
    , model_(model)
    , unitStyle_(unitStyle) {
    for (auto changed : {&ApplicationsModel::snapshotChanged, &ApplicationsModel::measurementsChanged})
        connect(&model_, changed, this, &LeftoverRows::rebuild);
    connect(&model_, &ApplicationsModel::filterTextChanged, this, &LeftoverRows::rebuild);
    rebuild();
}

void LeftoverRows::setUnitStyle(ByteUnitStyle style) {
    // An unchanged style returns early, because a rebuild resets the whole model and makes the
    // view select its row again.
    if (style == unitStyle_)
        return;
    unitStyle_ = style;
    rebuild();
}

QString LeftoverRows::confidenceText(OrphanCandidate::Confidence confidence) {
    return confidence == OrphanCandidate::Confidence::high ? QStringLiteral("High")
                                                           : QStringLiteral("Medium");
}

// Replaces all rows inside a model reset. Indexes taken earlier are invalid afterwards; PathTable
// hears both ends of the reset and finds its selection again by path.
void LeftoverRows::rebuild() {
    beginResetModel();
    rows_.clear();
    for (OrphanCandidate& leftover : model_.leftovers()) {
        LeftoverRow row;
        // A leftover without a measurement keeps an absent one. Its size key is then -1, which
        // keeps it apart from an item measured at 0 bytes.
        if (auto found = model_.measurements().find(leftover.path); found != model_.measurements().end())
            row.measurement = found->second;
        row.name = DetailParts::renderedName(leftover.path);
        row.kind = FootprintTexts::shown(FootprintTexts::kindLabel(leftover.kind));
        std::tie(row.sizeText, row.sizeSecondary) = ApplicationRows::sizeText(row.measurement, unitStyle_);
        // This move comes last because the lookup, the name and the kind above still read the
        // leftover. It also empties the element of the list being walked, so leftovers() must give
        // a list that may be consumed.
        row.leftover = std::move(leftover);
        rows_.push_back(std::move(row));
    }
    endResetModel();
}

int LeftoverRows::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LeftoverRows::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

QVariant LeftoverRows::data(const QModelIndex& index, int role) const {
    // An index kept from before a rebuild can point past the end of a shorter list, so the row is
    // checked before it is used.
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const LeftoverRow& row = rows_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case item:
            return row.name;
        case confidence:
            return confidenceText(row.leftover.confidence);
        default:
            return row.sizeText;
        }
    case Qt::AccessibleTextRole:
        // The kind is painted under the name but is not part of the display text, so it is added
        // here for assistive tools.
        if (index.column() == item)
            return row.name + QStringLiteral(", ") + row.kind;
        return data(index, Qt::DisplayRole);
    case Qt::ToolTipRole:
        return index.column() == item ? QVariant(QString::fromStdString(row.leftover.path.displayString()))
                                      : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == size ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case pathRole:
        // The raw bytes, not the display string: PathTable compares them with the bound path and
        // builds a RawPath from them on selection, so they must survive the round trip unchanged.
        return QByteArray::fromStdString(row.leftover.path.bytes());
    case keyRole:
        // High gives 1 and anything else 0, so a descending sort puts High first. Both branches
        // are made qlonglong, giving the sort one value type. The Item column would get the size
        // key here.
        return index.column() == confidence ? qlonglong{row.confidenceKey()} : qlonglong{row.sizeKey()};
    case secondaryRole:
        return index.column() == confidence ? row.leftover.confidence != OrphanCandidate::Confidence::high
                                            : row.sizeSecondary;
    case kindRole:
        return row.kind;
    case symbolRole:
        return DetailParts::text(FootprintTexts::kindSymbol(row.leftover.kind));
    default:
        return {};
    }
}

QVariant LeftoverRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return TableCells::titleAlignment(section == size);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case item:
        return QStringLiteral("Item");
    case confidence:
        return QStringLiteral("Confidence");
    default:
        return QStringLiteral("Size");
    }
}

// The base class is constructed before model_ and rows_ are, so the binding's functions capture
// the constructor's parameter instead of the member. They refer to the model itself, which must
// outlive the table.
LeftoverTable::LeftoverTable(ApplicationsModel& model, ByteUnitStyle unitStyle, QWidget* parent)
    : PathTable(new LeftoverRows(model, unitStyle),
                new ApplicationSortModel({{LeftoverRows::confidence, Qt::DescendingOrder}},
                                         LeftoverRows::item, LeftoverRows::keyRole),
                LeftoverRows::pathRole, columnWidths, LeftoverRows::item, LeftoverCell::rowHeight(),
                DetailParts::text(emptyText),
                {[&model] { return model.selectedLeftover(); },
                 [&model](std::optional<RawPath> path) { model.setSelectedLeftover(std::move(path)); }},
                parent)
    , model_(model) {
    // The rows were created within the base class's arguments, so they are fetched back through
    // the sort model. The static cast holds as long as LeftoverRows stays the source model.
    rows_ = static_cast<LeftoverRows*>(sorted()->sourceModel());
    setObjectName(QStringLiteral("applications.leftovers"));
    setAccessibleName(QStringLiteral("Leftovers"));
    setItemDelegate(new LeftoverCell(this));
    connect(&model_, &ApplicationsModel::selectedLeftoverChanged, this, &LeftoverTable::restoreSelection);
    // A hidden table measures nothing; showEvent() makes up for a snapshot that arrived in the
    // meantime.
    connect(&model_, &ApplicationsModel::snapshotChanged, this, [this] {
        if (isVisible())
            measureIfNew();
    });
    // The rows were filled before the base class listened for resets, so the first selection has
    // to be made by hand.
    restoreSelection();
}

LeftoverTable::~LeftoverTable() = default;

void LeftoverTable::setUnitStyle(ByteUnitStyle style) {
    rows_->setUnitStyle(style);
}

void LeftoverTable::measureIfNew() {
    const auto& snapshot = model_.snapshot();
    const std::optional<double> taken =
        snapshot ? std::optional(snapshot->takenAt.secondsSince1970) : std::nullopt;
    // The time stands for the snapshot. If the leftovers were measured for time 100, showing the
    // table again at 100 stops here, while a snapshot taken at 200 goes on.
    if (measured_ == taken)
        return;
    // Noted before the request, so an empty list also counts as done for this snapshot.
    measured_ = taken;
    std::vector<RawPath> paths;
    for (const OrphanCandidate& leftover : model_.leftovers())
        paths.push_back(leftover.path);
    if (!paths.empty())
        model_.measure(paths);
}

void LeftoverTable::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    measureIfNew();
}

} // namespace brevanto
