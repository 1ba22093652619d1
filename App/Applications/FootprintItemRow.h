#pragma once
// One item of "What belongs to it", collapsed: a disclosure chevron, the kind's symbol in
// a 16-point column, the item's name (cut in the middle) over its kind and share (the
// share under the kind where the row is narrow), and its size at the trailing edge. The
// row paints itself as one widget, so that a package's hundreds of items lay out in a
// few milliseconds; pressing it (or Space) opens or closes its details.

#include "Design/Accessibility.h"
#include "Design/Theme.h"
#include "StorageDomain/RawPath.h"

#include <QAbstractButton>
#include <string>

namespace brevanto {

class FootprintItemRow final : public QAbstractButton, public AccessibleElement {
    Q_OBJECT

public:
    struct Texts {
        QString name;
        QString kind;
        QString share; // empty: none shown
        DynamicColor shareColor;
        QString size;
        std::string symbol; // the kind's
    };

    static constexpr double chevronEdge = 10;
    static constexpr double symbolEdge = 14;
    static constexpr double column = 16; // the chevron's and the symbol's
    static constexpr double spacing = 4;
    static constexpr double kindSpacing = 6;

    /// The row's fonts: the name's, the kind's and the size's (equal digits).
    struct Fonts {
        QFont name, caption, size;
        /// Those of the appearance now; worked out once for all rows of a list.
        static Fonts current();
    };

    FootprintItemRow(RawPath path, Texts texts, bool expanded, const Fonts& fonts = Fonts::current(),
                     QWidget* parent = nullptr);

    const RawPath& path() const { return path_; }
    const Texts& texts() const { return texts_; }
    bool isExpanded() const { return isChecked(); }
    /// Whether the share stands under the kind at this width.
    bool shareWraps(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    void addAccessibleState(QAccessible::State& state) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    // The fonts and the widths of the texts in them, worked out once: layouts ask a row
    // for its height many times, and measuring a text shapes it again each time.
    struct Metrics {
        Fonts fonts;
        double nameHeight = 0, captionHeight = 0;
        double nameWidth = 0, kindWidth = 0, shareWidth = 0, sizeWidth = 0;
    };
    void measure(const Fonts& fonts);
    double textLeft() const { return column + spacing + column + spacing; }

    RawPath path_;
    Texts texts_;
    Metrics metrics_;
};

} // namespace brevanto
