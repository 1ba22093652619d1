#include "Drives/DrivesView.h"

#include "Design/Divider.h"
#include "Design/FittedColumns.h"
#include "Design/Icons.h"
#include "Design/PageBar.h"
#include "Design/StyledButton.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Drives/DrivesDelegate.h"
#include "Drives/DrivesSortModel.h"
#include "Drives/DrivesTableModel.h"
#include "Scanner/MountTableWatcher.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace brevanto {

namespace {

QString text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString fromUtf8(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

QString DrivesView::subtitle(size_t listed) {
    return QString::number(listed) + QStringLiteral(" mounted");
}

DrivesView::DrivesView(AppModel& model, std::shared_ptr<DesktopServices> desktop, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , desktop_(std::move(desktop)) {
    setWindowTitle(QStringLiteral("Drives"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeBar());
    column->addWidget(new Divider());
    column->addWidget(makeTable(), 1);
    column->addWidget(new Divider());
    column->addWidget(makeFooter());

    connect(&model_, &AppModel::activityChanged, this, &DrivesView::refreshControls);
    rowsRebuilt();
    // A disk mounted or unmounted while the page is open is listed, or goes, at once.
    mounts_ = std::make_unique<MountTableWatcher>([this] {
        // On the watcher's thread, which the page stops before it goes: a call still
        // queued then goes with the page.
        QMetaObject::invokeMethod(this, &DrivesView::followMounts, Qt::QueuedConnection);
    });
}

DrivesView::~DrivesView() = default;

QWidget* DrivesView::makeBar() {
    auto* bar = new PageBar(windowTitle());
    subtitle_ = bar->subtitleText();

    refresh_ =
        new StyledButton(QStringLiteral("Refresh"), "arrow.triangle.2.circlepath", SecondaryButtonStyle{});
    refresh_->setToolTip(QStringLiteral("Read the mount table again"));
    connect(refresh_, &QAbstractButton::clicked, this, &DrivesView::refreshLists);
    explore_ = new StyledButton(QStringLiteral("Explore"), "magnifyingglass", SecondaryButtonStyle{});
    explore_->setToolTip(text(exploreHelp.shown()));
    connect(explore_, &QAbstractButton::clicked, this, [this] {
        if (const Volume* volume = selectedVolume())
            explore(*volume);
    });
    bar->addControl(refresh_);
    bar->addControl(explore_);
    return bar;
}

QWidget* DrivesView::makeTable() {
    rows_ = new DrivesTableModel(model_, {}, this);
    sorted_ = new DrivesSortModel(this);
    sorted_->setSourceModel(rows_);
    sorted_->sort(sortColumn_, sortOrder_);

    table_ = new QTableView();
    table_->setModel(sorted_);
    table_->setItemDelegate(new DrivesDelegate(table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    TableCells::setUp(*table_, DrivesDelegate::rowHeight(), {});

    QHeaderView* header = table_->horizontalHeader();
    std::vector<FittedColumn> columns;
    for (const TableCells::ColumnWidth& width : columnWidths)
        columns.push_back({width.minimum, width.ideal, width.maximum});
    header->setMinimumSectionSize(
        std::ranges::min_element(columnWidths, {}, &TableCells::ColumnWidth::minimum)->minimum);
    // Every column stays on screen down to the columns' minimums; Name takes what is
    // left over.
    fitted_ = new FittedColumns(*header, std::move(columns), DrivesTableModel::name);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(sortColumn_, sortOrder_);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        Qt::SortOrder order = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                        : Qt::AscendingOrder;
        sortChanged(column, order);
    });

    connect(rows_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { restoring_ = true; });
    connect(rows_, &DrivesTableModel::rowsRebuilt, this, &DrivesView::rowsRebuilt);
    // New texts in place (another latest scan, another unit style) may need other widths.
    connect(rows_, &QAbstractItemModel::dataChanged, this, &DrivesView::fitTextColumns);
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (restoring_)
            return;
        QModelIndexList picked = table_->selectionModel()->selectedRows();
        if (picked.isEmpty())
            selection_.reset();
        else
            selection_ = picked.front().data(DrivesTableModel::idRole).toString().toStdString();
        refreshControls();
    });
    connect(table_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        activateRows({index.data(DrivesTableModel::idRole).toString().toStdString()});
    });
    connect(table_, &QWidget::customContextMenuRequested, this, &DrivesView::showContextMenu);
    return table_;
}

QWidget* DrivesView::makeFooter() {
    auto* footer = new QWidget();
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(footerHorizontalInset, footerVerticalInset, footerHorizontalInset,
                            footerVerticalInset);
    showSystem_ = new QCheckBox(QStringLiteral("Show system volumes"));
    connect(showSystem_, &QCheckBox::toggled, rows_, &DrivesTableModel::setShowSystemVolumes);
    row->addWidget(showSystem_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    note_ = new WrappedText(text(footerNote.shown()), Typography::font(TextStyle::caption),
                            TextColor::secondary());
    note_->setMaximumLines(footerNoteLines);
    note_->setTextAlignment(Qt::AlignRight);
    row->addWidget(note_, 1, Qt::AlignVCenter);
    return footer;
}

void DrivesView::sortChanged(int column, Qt::SortOrder order) {
    QHeaderView* header = table_->horizontalHeader();
    if (!DrivesTableModel::sorts(column)) {
        // The title of a column that does not sort keeps the order as it was.
        header->setSortIndicator(sortColumn_, sortOrder_);
        return;
    }
    sortColumn_ = column;
    sortOrder_ = order;
    header->setSortIndicator(column, order);
    sorted_->sort(column, order);
}

void DrivesView::rowsRebuilt() {
    restoreSelection();
    fitTextColumns();
    subtitle_->setText(windowSubtitle());
    emit windowSubtitleChanged();
    refreshControls();
}

void DrivesView::restoreSelection() {
    restoring_ = true;
    table_->selectionModel()->clearSelection();
    if (selection_) {
        for (int row = 0; row < sorted_->rowCount(); ++row) {
            QModelIndex index = sorted_->index(row, 0);
            if (index.data(DrivesTableModel::idRole).toString().toStdString() == *selection_) {
                table_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
                table_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
                break;
            }
        }
    }
    restoring_ = false;
}

void DrivesView::fitTextColumns() {
    // No text is cut. Each column is at least as wide as its content needs, on two lines
    // where its texts wrap ("EXT4," over "case-sensitive" in a narrow window), and starts
    // as wide as its longest text on one line: Format and Last Scan ("Dec 30, 2025 at
    // 11:42 AM") wider than they usually start when their texts need it, the other
    // columns of text no wider than their texts, leaving the rest to Name. Name gives way
    // first: its mount paths are cut in the middle, and below its usual minimum it keeps
    // only its volumes' names whole.
    constexpr int cellExtra = 2 * TableCells::padding + 2;
    std::array<int, DrivesTableModel::columns> content{};
    std::array<int, DrivesTableModel::columns> oneLine{};
    QFontMetricsF metrics(TableCells::textFont());
    for (int row = 0; row < rows_->rowCount(); ++row)
        for (int column = 0; column < DrivesTableModel::columns; ++column) {
            QModelIndex index = rows_->index(row, column);
            auto at = static_cast<size_t>(column);
            content[at] = std::max(content[at],
                                   static_cast<int>(std::ceil(DrivesDelegate::contentWidth(column, index))));
            oneLine[at] = std::max(
                oneLine[at], static_cast<int>(std::ceil(metrics.horizontalAdvance(index.data().toString()))));
        }
    // Read before the minimums move them: a width this page did not set is the user's.
    std::vector<int> preferred = fitted_->preferred();
    for (int column = 0; column < DrivesTableModel::columns; ++column) {
        auto at = static_cast<size_t>(column);
        int needed = content[at] + cellExtra;
        int minimum = column == DrivesTableModel::name
                          ? std::clamp(needed, nameLeast, columnWidths[at].minimum)
                          : std::max(columnWidths[at].minimum, needed);
        fitted_->setMinimum(at, minimum);
    }

    for (size_t i = 0; i < textColumns.size(); ++i) {
        int column = textColumns[i];
        const TableCells::ColumnWidth& limits = columnWidths[static_cast<size_t>(column)];
        int now = preferred[static_cast<size_t>(column)];
        if (now != textWidths_[i] && now != limits.ideal)
            continue; // the user has set this width
        int needed = oneLine[static_cast<size_t>(column)] + cellExtra;
        bool widens = column == DrivesTableModel::format || column == DrivesTableModel::lastScan;
        int width =
            widens ? std::max(limits.ideal, needed) : std::clamp(needed, limits.minimum, limits.ideal);
        textWidths_[i] = width;
        if (width != now)
            fitted_->setPreferred(static_cast<size_t>(column), width);
    }
}

QString DrivesView::windowSubtitle() const {
    return subtitle(rows_->volumes().size());
}

const Volume* DrivesView::selectedVolume() const {
    return selection_ ? rows_->volume(*selection_) : nullptr;
}

void DrivesView::refreshControls() {
    const Volume* volume = selectedVolume();
    explore_->setEnabled(volume && DriveRows::isScannable(*volume, model_.volumes(), model_.activity()));
}

void DrivesView::refreshLists() {
    // The stored scans are read for the volumes of the new listing: a drive mounted
    // since the last one is among them only once it is applied.
    whenReady(model_.refreshVolumes(), this, [this] { model_.refreshDriveScans(); });
}

void DrivesView::followMounts() {
    // One listing at a time: changes that come while one runs are read by one more.
    if (listingMounts_) {
        mountsChangedAgain_ = true;
        return;
    }
    listingMounts_ = true;
    whenReady(model_.refreshVolumes(), this, [this] {
        model_.refreshDriveScans();
        listingMounts_ = false;
        if (std::exchange(mountsChangedAgain_, false))
            followMounts();
    });
}

const Volume* DrivesView::firstListed(const std::set<std::string>& ids) const {
    for (const Volume& volume : rows_->volumes())
        if (ids.contains(volume.id))
            return &volume;
    return nullptr;
}

void DrivesView::explore(const Volume& volume) {
    // The model's own record: the row's copy may be older than the last listing.
    const Volume* fresh = DriveRows::fresh(volume, model_.volumes());
    if (!fresh)
        return;
    model_.select(ScanTarget::volume(*fresh), Page::explorer);
}

std::unique_ptr<QMenu> DrivesView::rowMenu(const std::set<std::string>& ids) {
    auto menu = std::make_unique<QMenu>();
    const Volume* listed = firstListed(ids);
    if (!listed)
        return menu;
    // The menu acts on a copy: the rows may be rebuilt while it is open.
    Volume volume = *listed;
    QAction* exploreAction =
        menu->addAction(QStringLiteral("Explore"), this, [this, volume] { explore(volume); });
    exploreAction->setEnabled(DriveRows::isScannable(volume, model_.volumes(), model_.activity()));
    menu->addAction(text(revealTitle.shown()), this, [this, path = volume.mountPath] {
        // The URL names the mount point's own bytes, which its display text may not.
        if (desktop_)
            desktop_->reveal({fileURL(path)});
    });
    menu->addAction(QStringLiteral("Copy Mount Point"), this, [this, path = volume.mountPath] {
        if (desktop_)
            desktop_->setClipboardText(fromUtf8(path.displayString()));
    });
    return menu;
}

void DrivesView::activateRows(const std::set<std::string>& ids) {
    const Volume* volume = firstListed(ids);
    if (volume && DriveRows::isScannable(*volume, model_.volumes(), model_.activity()))
        explore(*volume);
}

void DrivesView::showContextMenu(const QPoint& position) {
    QModelIndex index = table_->indexAt(position);
    std::set<std::string> ids;
    if (index.isValid())
        ids.insert(index.data(DrivesTableModel::idRole).toString().toStdString());
    std::unique_ptr<QMenu> menu = rowMenu(ids);
    if (!menu->isEmpty())
        menu->exec(table_->viewport()->mapToGlobal(position));
}

void DrivesView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown again (not merely uncovered by the desktop): the mounts may have changed.
    if (!event->spontaneous())
        model_.refreshVolumes();
}

void DrivesView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::canvas.color());
}

} // namespace brevanto
