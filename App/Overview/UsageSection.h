#pragma once
// "What uses space": the usage of the scan on screen as a ring of one sector per
// segment with its total (or the pointed segment) in the centre, a legend of figures and
// shares that highlights a segment while the pointer rests on its row, the notes on what
// the scan measured and missed, the investigation of the unexplained remainder and the
// way on to the Space and System Data pages. Every figure comes ready from the overview
// model; the section only draws, formats and links them.
//
// It keeps three things of its own (the stacked layout of a narrow card, the highlighted
// segment and the ring's last pointed position) for as long as the page shows the same
// scan; the page makes a new section for a new scan.

#include "Model/AppModel.h"
#include "Overview/OverviewCardSources.h"
#include "StorageAccounting/OverviewUsage.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace brevanto {

class AnimatedValue;

/// The colour of a segment on screen now.
QColor usageSegmentColor(const OverviewUsage::Segment& segment);

/// The ring: 224 × 224, inner radius 0.78 of the outer, sectors 1 pixel apart in
/// segment order clockwise from twelve o'clock. A press or drag reports the position
/// under the pointer in bytes along the ring.
class UsageRing final : public QWidget {
    Q_OBJECT

public:
    static constexpr double edge = 224;
    static constexpr double innerRatio = 0.78;
    static constexpr double dimmedOpacity = 0.45;
    static constexpr double centreWidth = 148;

    /// The bytes along a ring of `sum` bytes under `point` of a widget `size` large;
    /// none outside the ring's outer circle or for an empty ring.
    static std::optional<std::int64_t> bytesAt(QPointF point, QSizeF size, std::int64_t sum);

    explicit UsageRing(QWidget* parent = nullptr);
    void setSegments(std::vector<OverviewUsage::Segment> segments);
    void setHighlighted(std::optional<OverviewUsage::Segment::Kind> kind);
    void setCentre(QString caption, QString figure);
    const QString& caption() const { return caption_; }
    const QString& figure() const { return figure_; }
    /// The opacity segment `index` is drawn at now.
    double opacityOf(size_t index) const;

    QSize sizeHint() const override { return {static_cast<int>(edge), static_cast<int>(edge)}; }

signals:
    /// A position along the ring was pointed at.
    void pointed(std::int64_t bytes);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void point(QPointF position);
    std::int64_t sum() const;

    std::vector<OverviewUsage::Segment> segments_;
    std::vector<AnimatedValue*> opacity_;
    std::optional<OverviewUsage::Segment::Kind> highlighted_;
    QString caption_;
    QString figure_;
};

class UsageSection final : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 20;

    explicit UsageSection(AppModel& model, InvestigationViews investigation = {}, QWidget* parent = nullptr);

    void refresh();
    bool compact() const { return compact_; }
    const std::optional<OverviewUsage::Segment::Kind>& highlighted() const { return highlighted_; }
    /// What a new position of the ring's selection does: highlights the segment it
    /// falls in (and opens the investigation for the not-found one).
    void selectAt(std::optional<std::int64_t> bytes);
    /// A legend row's hover: its kind when entered, none when left.
    void hoverRow(std::optional<OverviewUsage::Segment::Kind> kind);
    /// Absent while no ring is shown.
    UsageRing* ring() const { return ring_; }
    /// The usage card holding ring and legend; absent without usage.
    QWidget* card() const { return card_; }
    QToolButton* disclosure() const { return disclosure_; }

private:
    void build(const OverviewUsage& usage);
    QWidget* makeLegend(const OverviewUsage& usage);
    QWidget* makeTitle(const OverviewUsage::Segment& segment);
    void addNotes(QVBoxLayout* notes, const OverviewUsage& usage);
    QWidget* makeInvestigation(const OverviewUsage& usage);
    void setHighlighted(std::optional<OverviewUsage::Segment::Kind> kind);
    void updateCompact();
    void refreshCentre();

    AppModel& model_;
    InvestigationViews investigation_;
    bool compact_ = false;
    std::optional<OverviewUsage::Segment::Kind> highlighted_;
    std::optional<std::int64_t> angle_;
    QVBoxLayout* content_;
    QWidget* card_ = nullptr;
    QBoxLayout* cardLayout_ = nullptr;
    UsageRing* ring_ = nullptr;
    QToolButton* disclosure_ = nullptr;
    QWidget* investigationContent_ = nullptr;
};

} // namespace brevanto
