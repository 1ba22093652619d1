#pragma once
// The explorer's Age Map: when the files of the current folder last changed, as a bar
// per age band and a month-by-month grid of the last six calendar years, and the big
// files of the whole scan nobody has changed for a year. Built from the Design library's
// cards; the state lives in an `AgeMapModel`.

#include "Visualization/AgeMapModel.h"

#include <QWidget>
#include <array>

class QMenu;

namespace brevanto {

class AgeHeatGrid;
class Card;
class SectionLabel;
class SizeBar;
class SkeletonRow;
class StatRow;
class UntouchedList;
class WrappedText;

class AgeMapPane final : public QWidget {
    Q_OBJECT

public:
    /// `clock` gives the current year of the month grid.
    AgeMapPane(AppModel& app, ExplorerModel& explorer, std::shared_ptr<Clock> clock,
               QWidget* parent = nullptr);
    ~AgeMapPane() override;

    AgeMapModel& model() { return model_; }

    // The parts, for the tests.
    Card* bandsCard() const { return bandsCard_; }
    Card* monthCard() const { return monthCard_; }
    Card* untouchedCard() const { return untouchedCard_; }
    SectionLabel* bandsLabel() const { return bandsLabel_; }
    SectionLabel* untouchedLabel() const { return untouchedLabel_; }
    const std::array<SkeletonRow*, 2>& skeletons() const { return skeletons_; }
    const std::array<SizeBar*, 6>& bandBars() const { return bandBars_; }
    const std::array<WrappedText*, 6>& bandValues() const { return bandValues_; }
    StatRow* undatedRow() const { return undated_; }
    WrappedText* noneFoundText() const { return noneFound_; }
    /// The files listed, in order, and where row `index` lies in pane coordinates.
    const std::vector<FileNode>& untouchedRows() const;
    QRect untouchedRowRect(size_t index) const;
    /// The second line of untouched row `index`: "Changed …", or none.
    std::optional<QString> untouchedDetail(size_t index) const;
    /// The month cell of `year` and `month` in pane coordinates; empty when not shown.
    QRectF cellRect(int year, int month) const;
    QString cellToolTip(int year, int month) const;
    /// The menu the last secondary click opened.
    QMenu* lastMenu() const;

private:
    friend class AgeHeatGrid;
    friend class UntouchedList;

    void refresh();

    AppModel& app_;
    ExplorerModel& explorer_;
    AgeMapModel model_;
    std::array<SkeletonRow*, 2> skeletons_{};
    Card* bandsCard_ = nullptr;
    SectionLabel* bandsLabel_ = nullptr;
    std::array<SizeBar*, 6> bandBars_{};
    std::array<WrappedText*, 6> bandValues_{};
    StatRow* undated_ = nullptr;
    Card* monthCard_ = nullptr;
    AgeHeatGrid* grid_ = nullptr;
    Card* untouchedCard_ = nullptr;
    SectionLabel* untouchedLabel_ = nullptr;
    WrappedText* noneFound_ = nullptr;
    UntouchedList* list_ = nullptr;
};

} // namespace brevanto
