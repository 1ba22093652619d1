#pragma once
// How a table's columns share the width of its view. While their preferred widths fit,
// each column has its preferred width and one filler column takes what is left over.
// When they do not fit, each column gives up width in proportion to what it has above its
// minimum, so every column stays on screen; once the minimums alone are wider than the
// view, the columns keep their minimums and the table scrolls sideways. No column, the
// filler included, is ever narrower than its minimum.
//
// `FittedColumns` keeps the sections of a header fitted so as the view is resized and
// columns are shown or hidden. A column the user drags takes the dragged width (within its
// limits) as its preferred width; the filler is not dragged: it follows the others.

#include <QObject>
#include <optional>
#include <span>
#include <vector>

class QHeaderView;

namespace brevanto {

struct FittedColumn {
    int minimum = 0;
    int preferred = 0;
    /// 0: no limit.
    int maximum = 0;
};

/// The widths of `columns` (0 for those `shown` leaves out) in `available` pixels, the
/// extra going to `filler`; `held` keeps its preferred width (the column being dragged).
std::vector<int> fitColumns(std::span<const FittedColumn> columns, const std::vector<bool>& shown,
                            int available, std::optional<size_t> filler,
                            std::optional<size_t> held = std::nullopt);

class FittedColumns final : public QObject {
    Q_OBJECT

public:
    /// Fits the sections of `header` (one per entry of `columns`, by logical index) to the
    /// width of its view from now on.
    FittedColumns(QHeaderView& header, std::vector<FittedColumn> columns, std::optional<size_t> filler);

    /// The preferred widths, the user's dragged ones included; a new header over the same
    /// columns can take them back with `setPreferred`.
    std::vector<int> preferred() const;
    void setPreferred(const std::vector<int>& widths);
    /// One column's preferred width, within its limits.
    void setPreferred(size_t column, int width);
    /// One column's minimum, as wide as its content needs (the filler's too); its
    /// preferred width grows to it.
    void setMinimum(size_t column, int width);

    /// The width of the shown columns at their minimums: below it the table scrolls.
    int minimumWidth() const;

    /// Fits the sections again (after columns were shown or hidden, or the header's state
    /// was restored).
    void refit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sectionResized(int column, int oldWidth, int newWidth);
    void apply(std::optional<size_t> held);

    QHeaderView& header_;
    std::vector<FittedColumn> columns_;
    std::optional<size_t> filler_;
    bool applying_ = false;
};

} // namespace brevanto
