#pragma once
// "App-Managed Storage": what other tools manage inside their own storage, as the
// managed-storage providers reported it during the last System Data refresh: one section
// per provider with its availability, the resources it found with their sizes, what
// removing each would mean, and its notes. A report only: it offers no action on a
// resource and runs no provider itself. It redraws when the model's reports change.
// Return is "Done".

#include "Model/AppModel.h"
#include "StorageDomain/ProviderStorageReport.h"
#include "SystemData/SheetRows.h"

#include <QDialog>
#include <QSize>
#include <vector>

class QPushButton;
class QStackedWidget;

namespace brevanto {

class EmptyState;
class SheetRowsView;
class SystemDataModel;
class WrappedText;

class ProviderReportsSheet final : public QDialog {
    Q_OBJECT

public:
    static constexpr QSize leastSize{640, 460};
    static constexpr QSize idealSize{760, 580};

    ProviderReportsSheet(AppModel& model, SystemDataModel& systemData, QWidget* parent = nullptr);
    ~ProviderReportsSheet() override;

    /// The list of the reports: a heading per report and its rows, in the given order.
    static std::vector<SheetRow> content(const std::vector<ProviderStorageReport>& reports,
                                         ByteUnitStyle style);
    /// "up to <estimated>", else the reported size, else "Unknown".
    static QString sizeText(const ManagedStorageResource& resource, ByteUnitStyle style);

    // What a person sees, for tests.
    WrappedText* titleText() const { return title_; }
    EmptyState* placeholder() const { return placeholder_; }
    SheetRowsView* list() const { return list_; }
    QPushButton* doneButton() const { return done_; }

private:
    void refresh();

    AppModel& model_;
    SystemDataModel& systemData_;

    WrappedText* title_ = nullptr;
    QStackedWidget* body_ = nullptr;
    EmptyState* placeholder_ = nullptr;
    SheetRowsView* list_ = nullptr;
    QPushButton* done_ = nullptr;
};

} // namespace brevanto
