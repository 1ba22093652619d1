#pragma once
// A capsule status label ("Low space", "Safe to clean"): an optional small symbol and a
// caption text in the tone's colour on a 12 % wash of it. Keeps its natural size.

#include "Design/Accessibility.h"
#include "Design/Theme.h"

#include <QString>
#include <QWidget>
#include <optional>
#include <string>

namespace brevanto {

class Pill final : public QWidget, public AccessibleElement {
    Q_OBJECT

public:
    enum class Tone { safe, caution, danger, neutral, accent };

    /// The role a tone draws with: the role of the same name.
    static DynamicColor color(Tone tone);

    Pill(QString text, std::optional<std::string> systemImage, Tone tone, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    const std::optional<std::string>& systemImage() const { return systemImage_; }
    Tone tone() const { return tone_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont font() const;
    double symbolEdge() const;

    QString text_;
    std::optional<std::string> systemImage_;
    Tone tone_;
};

} // namespace brevanto
