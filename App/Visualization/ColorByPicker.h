#pragma once
// The "Color by" control of the cards, bubbles and mind-map panes: three exclusive
// segments ("Folder", "Type", "Age") and, while "Age" is chosen, a legend of the six age
// shades. Each pane keeps its own choice; the picker shows the value it is given and
// reports the one the user picks.

#include "Visualization/ColorBy.h"
#include "Visualization/ExploreColors.h"

#include <QWidget>
#include <array>
#include <string_view>

class QAbstractButton;
class QButtonGroup;

namespace brevanto {

/// One item of the age legend: its label and the accent opacity of its shade.
struct AgeLegendEntry {
    std::string_view label;
    double opacity = 1;
};

/// The legend, newest first, with the opacities the age colours use.
inline constexpr std::array<AgeLegendEntry, 6> ageLegend{{
    {"This week", ageShades[0].opacity},
    {"This month", ageShades[1].opacity},
    {"3 months", ageShades[2].opacity},
    {"This year", ageShades[3].opacity},
    {"2 years", ageShades[4].opacity},
    {"Older", ageShades[5].opacity},
}};

class ColorByPicker final : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 8;
    static constexpr int legendSpacing = 6;
    static constexpr int legendItemSpacing = 3;
    static constexpr double dotSize = 8;

    explicit ColorByPicker(ColorBy selection = ColorBy::folder, QWidget* parent = nullptr);

    ColorBy selection() const { return selection_; }
    /// Shows `selection`; emits `selectionChanged` only when it differs.
    void setSelection(ColorBy selection);

    /// The segment of `by`, and the legend row (hidden unless "Age" is chosen).
    QAbstractButton* segment(ColorBy by) const;
    QWidget* legend() const { return legend_; }

signals:
    /// The value changed, by the user's click or by `setSelection`.
    void selectionChanged(ColorBy selection);

private:
    ColorBy selection_;
    QButtonGroup* segments_;
    QWidget* legend_;
};

} // namespace brevanto
