#pragma once
// The Coverage inspector: a read-only account of what the scan on screen measured and
// what it left out. It lists the scan's roots with how each was scanned, the scan's
// state and directory reader, the number of issues of each kind (its explanation as
// the row's tooltip), a sample of the places that were not measured with the system's
// message, how to give access when folders were denied, and a sample of the places
// skipped by rule. "No scan" until a scan and its coverage are shown.
//
// It draws only what the application model loaded with the scan (`coverage`,
// `session`), never asks the index, and is rebuilt whenever either changes.

#include "Model/AppModel.h"

#include <QWidget>

namespace brevanto {

class EmptyState;

class CoverageView final : public QWidget {
    Q_OBJECT

public:
    /// The parts a test looks for, in their order on the page.
    enum class Section { scanned, coverage, notMeasured, access, skipped };

    // Lengths of the layout.
    static constexpr int inset = 16;
    static constexpr int sectionSpacing = 18;
    static constexpr int headerGap = 6;
    static constexpr int rowPadding = 10;
    static constexpr int pathLines = 2;

    explicit CoverageView(AppModel& model, QWidget* parent = nullptr);

    /// The "No scan" placeholder, while it is shown.
    EmptyState* placeholder() const { return placeholder_; }
    /// A section, when it is shown.
    QWidget* section(Section section) const;

private:
    void rebuild();
    QWidget* makeContent(const ScanCoverage& coverage, const ScanSession& session);

    AppModel& model_;
    /// The placeholder's holder or the scroll area, whichever is shown.
    QWidget* shownRoot_ = nullptr;
    EmptyState* placeholder_ = nullptr;
    QWidget* shown_ = nullptr;
};

} // namespace brevanto
