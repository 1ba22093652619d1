/*
 * Stacks a tile, a title, a message and optional actions in a vertical layout, with a stretch of
 * equal weight above and below that holds the group in the middle. Everything is built once in the
 * constructor, and the widgets belong to the placeholder through Qt's parent links.
 */
#include "Design/EmptyState.h"

#include "Design/IconTile.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"

#include <QVBoxLayout>

namespace brevanto {

EmptyState::EmptyState(std::string systemImage, QString title, QString message, QWidget* actions,
                       QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    // The tile, title, message and actions stay together, centred in whatever height
    // the placeholder is given.
    layout->addStretch(1);
    layout->addWidget(new IconTile(std::move(systemImage), Theme::accent, tileSize, this), 0,
                      Qt::AlignHCenter);

    title_ = new WrappedText(std::move(title), Typography::font(TextStyle::title3, QFont::DemiBold),
                             TextColor::primary(), this);
    title_->setTextAlignment(Qt::AlignHCenter);
    layout->addWidget(title_);

    message_ = new WrappedText(std::move(message), Typography::font(TextStyle::callout),
                               TextColor::secondary(), this);
    message_->setTextAlignment(Qt::AlignHCenter);
    // Caps the line length, so a long message wraps even in a wide page.
    message_->setMaximumTextWidth(messageWidth);
    layout->addWidget(message_);

    if (actions) {
        auto* holder = new QWidget(this);
        auto* row = new QVBoxLayout(holder);
        row->setContentsMargins(0, 4, 0, 0);
        // Adding to the layout makes the caller's widget a child of the holder, which deletes it
        // along with itself.
        row->addWidget(actions, 0, Qt::AlignHCenter);
        layout->addWidget(holder);
    }
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace brevanto
