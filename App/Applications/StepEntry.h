#pragma once
// One step of the uninstall preview: the item's name on one line, cut in the middle, its
// path as the hover help, over the step's caption, which wraps. Painted as one widget, so
// that a package's hundreds of steps lay out in a few milliseconds.

#include "Design/Accessibility.h"
#include "Design/WrappedText.h"
#include "StorageDomain/RawPath.h"

#include <QFont>
#include <QWidget>
#include <array>
#include <vector>

namespace brevanto {

class StepEntry final : public QWidget, public AccessibleElement {
    Q_OBJECT

public:
    /// The name's font and the caption's.
    struct Fonts {
        QFont name, caption;
        /// Those of the appearance now; worked out once for all steps of a preview.
        static Fonts current();
    };

    StepEntry(const RawPath& path, QString name, QString caption, const Fonts& fonts = Fonts::current(),
              QWidget* parent = nullptr);

    const QString& name() const { return name_; }
    const QString& caption() const { return caption_; }
    /// The caption's lines at this width.
    const std::vector<WrappedText::Line>& captionLines(int width) const;
    /// `WrappedText::wrap` of a caption without a limit of lines, remembered.
    static std::vector<WrappedText::Line> wrappedCaption(const QString& caption, const QFont& font,
                                                         int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    void measure(const Fonts& fonts);

    QString name_;
    QString caption_;
    // The fonts and what is measured in them once: layouts ask for the height many times.
    QFont nameFont_, captionFont_;
    double nameHeight_ = 0, captionHeight_ = 0, lineSpacing_ = 0, widest_ = 0;
    // The caption wrapped at the widths last asked for.
    struct Wrapped {
        int width = -1;
        std::vector<WrappedText::Line> lines;
    };
    mutable std::array<Wrapped, 2> wrapped_;
};

} // namespace brevanto
