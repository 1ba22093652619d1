#pragma once
// "Scan Coverage" for the System Data report on screen: which folders the scan could not
// read, grouped by why, what would change that, how this differs from the previous scan,
// and where each unreadable folder is (the first 500). The sizes of unreadable folders
// are unknown: none is shown as zero or added to anything. The sheet only reads the
// model's report and redraws when it changes. Return is "Done".

#include "Model/AppModel.h"
#include "StorageDomain/SystemDataReport.h"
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

class SystemDataCoverageSheet final : public QDialog {
    Q_OBJECT

public:
    static constexpr QSize leastSize{720, 480};
    static constexpr QSize idealSize{820, 620};
    static constexpr std::size_t pathRowLimit = 500;

    SystemDataCoverageSheet(AppModel& model, SystemDataModel& systemData, QWidget* parent = nullptr);
    ~SystemDataCoverageSheet() override;

    /// The list of a report: its sections with their headings, in order.
    static std::vector<SheetRow> content(const SystemDataReport& report, ByteUnitStyle style);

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
