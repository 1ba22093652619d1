#include "Activity/TitledCard.h"

#include "Design/Card.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"

#include <QVBoxLayout>

namespace brevanto {

TitledCard::TitledCard(const QString& title, const std::optional<QString>& subtitle, QWidget* parent)
    : QWidget(parent)
    , card_(new Card(padding, false))
    , title_(new WrappedText(title, Typography::font(TextStyle::headline))) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Free to grow to the height its wrapped texts ask for at its width: a card that keeps
    // to its one-line size hint would cut them off.
    card_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    outer->addWidget(card_);

    auto* titles = new QVBoxLayout();
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(2);
    titles->addWidget(title_);
    if (subtitle) {
        subtitle_ = new WrappedText(*subtitle, Typography::font(TextStyle::caption), TextColor::secondary());
        subtitle_->setMaximumLines(subtitleLines);
        titles->addWidget(subtitle_);
    }
    card_->addLayout(titles);
}

void TitledCard::addWidget(QWidget* widget) {
    card_->addWidget(widget);
}

void TitledCard::addLayout(QLayout* layout) {
    card_->addLayout(layout);
}

} // namespace brevanto
