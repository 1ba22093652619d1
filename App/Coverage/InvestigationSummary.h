#pragma once
// The top of the Overview's investigation block for a scan of whole volumes: what the
// scan measured against the space in use on them, the unexplained range of this scan
// and of the previous scan of the same volumes, and the caveat that none of it is space
// that can be freed. Redrawn when the unit style or the previous range changes.

#include "Coverage/InvestigationRules.h"
#include "Model/AppModel.h"
#include "StorageAccounting/OverviewUsage.h"

#include <QWidget>
#include <vector>

class QVBoxLayout;

namespace brevanto {

class WrappedText;

class InvestigationSummary final : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 6;

    InvestigationSummary(AppModel& model, OverviewUsage usage, QWidget* parent = nullptr);

    /// The rows on screen now.
    const std::vector<InvestigationRules::SummaryRow>& rows() const { return rows_; }
    WrappedText* caveatText() const { return caveat_; }

private:
    void rebuild();

    AppModel& model_;
    const OverviewUsage usage_;
    std::vector<InvestigationRules::SummaryRow> rows_;
    bool built_ = false;
    QWidget* rowsBox_ = nullptr;
    WrappedText* caveat_ = nullptr;
};

} // namespace brevanto
