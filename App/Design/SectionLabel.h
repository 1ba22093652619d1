#pragma once
// The small heading above a group of content: its title in upper case (caption,
// semibold, a little letter spacing, secondary foreground) and, on the right, an
// optional trailing text such as a count or a total (caption, equal-width digits).
// One heading element for assistive technologies.

#include "Design/Accessibility.h"

#include <QString>
#include <QWidget>
#include <optional>

namespace brevanto {

class SectionLabel final : public QWidget, public AccessibleElement {
    Q_OBJECT

public:
    static constexpr double letterSpacing = 0.6;
    static constexpr double minimumGap = 8;

    explicit SectionLabel(QString title, std::optional<QString> trailing = std::nullopt,
                          QWidget* parent = nullptr);

    void setTitle(QString title);
    void setTrailing(std::optional<QString> trailing);
    /// The title as shown: every letter upper case.
    QString shownTitle() const;
    const std::optional<QString>& trailing() const { return trailing_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::Heading; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont titleFont() const;
    QFont trailingFont() const;
    void refreshAccessibleName();

    QString title_;
    std::optional<QString> trailing_;
};

} // namespace brevanto
