/*
 * Lays out a page's top bar as a single row: a stretching column of two one-line texts, then the
 * controls the page appends.
 */
#include "Design/PageBar.h"

#include "Design/Typography.h"
#include "Design/WrappedText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brevanto {

PageBar::PageBar(const QString& title, QWidget* parent)
    : QWidget(parent)
    , row_(new QHBoxLayout(this))
    , subtitle_(new WrappedText(QString(), Typography::font(TextStyle::caption), TextColor::secondary())) {
    row_->setContentsMargins(horizontalInset, verticalInset, horizontalInset, verticalInset);
    row_->setSpacing(controlSpacing);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(1);
    auto* heading = new WrappedText(title, Typography::font(TextStyle::headline));
    heading->setMaximumLines(1);
    subtitle_->setMaximumLines(1);
    titles->addWidget(heading);
    titles->addWidget(subtitle_);
    // The stretch of 1 gives the titles all spare width; controls join with stretch 0, which keeps
    // them at the trailing end.
    row_->addLayout(titles, 1);
}

void PageBar::addControl(QWidget* control) {
    row_->addWidget(control, 0, Qt::AlignVCenter);
}

} // namespace brevanto
