/*
 * Equal stretches above and below, with horizontal centring, leave the spare room around the
 * content, not inside it.
 */
#include "Explorer/Centered.h"

#include <QVBoxLayout>

namespace brevanto {

Centered::Centered(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , content_(content) {
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(content_, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

} // namespace brevanto
