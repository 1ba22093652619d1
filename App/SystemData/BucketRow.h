#pragma once
// One System Data category on the Explained page: a header the user presses to open or
// close it (status tile, title and pill, what the space is, a bar against the section's
// largest category, the size and what is safe to clean, and a chevron), and, while
// open, why the space grows, its largest locations and the controls of its suggested
// action. Opening eases out over 0.2 seconds, at once under reduced motion; the page
// keeps which rows are open.

#include "Design/Motion.h"
#include "StorageDomain/ByteFormatting.h"
#include "SystemDataInspector/SystemDataSummary.h"

#include <QWidget>
#include <cstdint>
#include <functional>

class QVBoxLayout;

namespace brevanto {

class RowButton;
class SizeBar;

class BucketRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 12;
    static constexpr double tileSize = 36;
    static constexpr int barMaximumWidth = 360;
    static constexpr int openIndent = 48;

    /// `makeOpen` builds the open part each time the row opens.
    BucketRow(SystemDataSummary::Bucket bucket, std::int64_t largest, ByteUnitStyle style, bool open,
              std::function<QWidget*()> makeOpen, QWidget* parent = nullptr);

    const SystemDataSummary::Bucket& bucket() const { return bucket_; }
    RowButton* header() const { return header_; }
    SizeBar* bar() const { return bar_; }
    QString sizeText() const { return sizeText_; }
    bool isOpen() const { return open_; }
    /// How far open the row is drawn now, 0 to 1.
    double openness() const { return openness_.value(); }
    /// The open part; null while closed.
    QWidget* openPart() const { return openPart_; }

    /// Opens or closes the row, eased unless motion is reduced.
    void setOpen(bool open);

signals:
    /// The header was pressed.
    void toggleRequested();

private:
    void follow();

    SystemDataSummary::Bucket bucket_;
    std::function<QWidget*()> makeOpen_;
    QVBoxLayout* layout_;
    RowButton* header_;
    SizeBar* bar_ = nullptr;
    QWidget* chevron_ = nullptr;
    QWidget* openPart_ = nullptr;
    QString sizeText_;
    bool open_ = false;
    AnimatedValue openness_;
};

} // namespace brevanto
