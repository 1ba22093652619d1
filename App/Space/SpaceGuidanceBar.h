#pragma once
// The guidance bar of the Space page: the picker of the guidance filter ("All categories",
// "Protected", "Review item by item", "Usually rebuilt") and the measured bytes by
// guidance, in the widest of three arrangements that fits: picker and long totals in a
// row, picker and short totals in a row, or the picker above the short totals on at most
// two lines. While a filter is chosen a note below says the totals still count all.

#include "StorageAccounting/SpaceBreakdown.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/SpaceCategory.h"

#include <QWidget>
#include <map>
#include <optional>

class QComboBox;

namespace brevanto {

class WrappedText;

class SpaceGuidanceBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowSpacing = 10;
    static constexpr int columnSpacing = 4;
    static constexpr int noteSpacing = 4;

    enum class Arrangement { rowLong, rowShort, column };
    /// The first arrangement whose row fits `width`: the picker and the totals text at
    /// their natural widths, `rowSpacing` apart.
    static Arrangement arrangement(double width, double pickerWidth, double longWidth, double shortWidth);

    explicit SpaceGuidanceBar(QWidget* parent = nullptr);

    void setTotals(std::map<SpaceCategoryPolicy, SpaceBreakdown::GuidanceTotal> totals, ByteUnitStyle style);
    std::optional<SpaceCategoryPolicy> guidance() const { return guidance_; }
    void setGuidance(std::optional<SpaceCategoryPolicy> guidance);
    Arrangement currentArrangement() const { return arrangement_; }

    QComboBox* picker() const { return picker_; }
    WrappedText* totalsText() const { return totals_; }
    WrappedText* noteText() const { return note_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void guidanceChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Arrangement arrangementAt(int width) const;
    void place(int width);
    QString text(bool shortForm) const;

    QComboBox* picker_;
    WrappedText* totals_;
    WrappedText* note_;
    std::map<SpaceCategoryPolicy, SpaceBreakdown::GuidanceTotal> values_;
    ByteUnitStyle style_ = ByteUnitStyle::decimal;
    std::optional<SpaceCategoryPolicy> guidance_;
    Arrangement arrangement_ = Arrangement::rowLong;
};

} // namespace brevanto
