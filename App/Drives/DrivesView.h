#pragma once
// The Drives page: the mounted volumes in a table sortable by name, kind, format,
// capacity and free space, with each one's state and latest scan; a bar above it with
// the page's title, the number of volumes listed, Refresh and Explore; a footer with
// "Show system volumes" and a note on shared capacity. A row's menu explores the
// volume, shows its mount point in the file manager or copies it; double-click or
// Return explores it. Nothing can be explored while a scan runs or stops.
//
// The page keeps only its view state (the checkbox, the selected volume's `id`, the
// sort order); the volumes and their scans are the application model's, which it asks
// to list the volumes again each time it is shown.

#include "Drives/DrivesTableModel.h"
#include "Model/AppModel.h"
#include "Model/DesktopServices.h"
#include "Overview/TableCells.h"
#include "StorageAccounting/PlatformText.h"

#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QCheckBox;
class QMenu;
class QTableView;

namespace brevanto {

class DrivesSortModel;
class MountTableWatcher;
class FittedColumns;
class DrivesTableModel;
class StyledButton;
class WrappedText;

class DrivesView final : public QWidget {
    Q_OBJECT

public:
    static constexpr PlatformText revealTitle{"Show in Finder", "Show in File Manager"};
    // The explorer is the Explore page on Linux (see ExplorerPage::noTargetTitleText).
    static constexpr PlatformText exploreHelp{"Open the selected volume in Disk Explorer",
                                              "Open the selected volume in Explore"};
    /// Linux has no containers sharing their space; subvolumes of btrfs do.
    static constexpr PlatformText footerNote{
        "APFS volumes in the same container share its capacity and free space.",
        "Subvolumes of one btrfs file system share its capacity and free space."};

    // Lengths of the layout.
    static constexpr int footerHorizontalInset = 12;
    static constexpr int footerVerticalInset = 8;
    static constexpr int footerNoteLines = 2;

    /// The narrowest Name may become, to leave the other columns their texts.
    static constexpr int nameLeast = 96;

    /// The widths of the columns, in column order; none has a limit.
    static constexpr std::array<TableCells::ColumnWidth, 7> columnWidths{{
        {160, 220},
        {96, 110},
        {70, 110},
        {70, 80},
        {70, 90},
        {90, 230},
        {90, 150},
    }};

    /// "<n> mounted".
    static QString subtitle(size_t listed);

    DrivesView(AppModel& model, std::shared_ptr<DesktopServices> desktop, QWidget* parent = nullptr);
    ~DrivesView() override;

    /// The line under the page's title, "<n> mounted".
    QString windowSubtitle() const;
    /// The `id` of the selected volume, kept while the rows change.
    const std::optional<std::string>& selection() const { return selection_; }
    /// The selected volume, when it is listed.
    const Volume* selectedVolume() const;

    /// The menu of the rows with these ids: Explore, Show in File Manager and Copy Mount
    /// Point for the first listed volume among them; empty when none is listed.
    std::unique_ptr<QMenu> rowMenu(const std::set<std::string>& ids);
    /// The rows' primary action: explores the first listed volume among `ids` when it
    /// can be explored.
    void activateRows(const std::set<std::string>& ids);

    // The parts.
    QTableView* table() const { return table_; }
    DrivesTableModel* rows() const { return rows_; }
    DrivesSortModel* sorted() const { return sorted_; }
    QCheckBox* showSystemVolumes() const { return showSystem_; }
    StyledButton* refreshButton() const { return refresh_; }
    StyledButton* exploreButton() const { return explore_; }
    WrappedText* subtitleText() const { return subtitle_; }
    WrappedText* noteText() const { return note_; }

signals:
    void windowSubtitleChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* makeBar();
    QWidget* makeTable();
    QWidget* makeFooter();
    void sortChanged(int column, Qt::SortOrder order);
    void rowsRebuilt();
    void restoreSelection();
    void fitTextColumns();
    void refreshControls();
    void refreshLists();
    /// Lists the volumes again after the mount table changed.
    void followMounts();
    /// The first listed volume, in model order, whose `id` is among `ids`.
    const Volume* firstListed(const std::set<std::string>& ids) const;
    void explore(const Volume& volume);
    void showContextMenu(const QPoint& position);

    AppModel& model_;
    std::shared_ptr<DesktopServices> desktop_;
    std::optional<std::string> selection_;
    bool restoring_ = false;
    /// The columns whose widths follow their texts, and the widths this page last gave
    /// them; a person's resizing stops the page from setting a width again.
    static constexpr std::array<int, 5> textColumns{DrivesTableModel::kind, DrivesTableModel::format,
                                                    DrivesTableModel::capacity, DrivesTableModel::state,
                                                    DrivesTableModel::lastScan};
    std::array<int, 5> textWidths_{};
    FittedColumns* fitted_ = nullptr;
    int sortColumn_ = 0;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;

    WrappedText* subtitle_ = nullptr;
    StyledButton* refresh_ = nullptr;
    StyledButton* explore_ = nullptr;
    QTableView* table_ = nullptr;
    DrivesTableModel* rows_ = nullptr;
    DrivesSortModel* sorted_ = nullptr;
    QCheckBox* showSystem_ = nullptr;
    WrappedText* note_ = nullptr;
    bool listingMounts_ = false;
    bool mountsChangedAgain_ = false;
    /// Last, so that its thread is stopped before anything else of the page goes.
    std::unique_ptr<MountTableWatcher> mounts_;
};

} // namespace brevanto
