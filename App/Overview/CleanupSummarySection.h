#pragma once
// The cleanup card of the Overview page: what the cleanup rules found in the user's
// folders, in two groups (what apps rebuild by themselves, what is worth a look), the
// folders the scan on screen recommends and the items already on the Cleanup list.
// Every action leads to the Cleanup page; the card changes no file. It starts the rules'
// first detection when it is first shown.

#include "Model/AppModel.h"
#include "Overview/OverviewCardSources.h"
#include "Overview/OverviewTexts.h"

#include <QWidget>

class QVBoxLayout;

namespace brevanto {

class CleanupSummarySection final : public QWidget {
    Q_OBJECT

public:
    /// A group's size, lower-bound mark and number of findings.
    static OverviewTexts::GroupFigures figures(const CleanupSummarySource& source, CleanupRule::Group group);

    CleanupSummarySection(AppModel& model, CleanupSummarySource& source, QWidget* parent = nullptr);
    void refresh();

protected:
    void showEvent(QShowEvent*) override;

private:
    QWidget* groupRow(const QString& title, const std::string& icon, CleanupRule::Group group,
                      const QString& detail);

    AppModel& model_;
    CleanupSummarySource& source_;
    QVBoxLayout* body_;
};

} // namespace brevanto
