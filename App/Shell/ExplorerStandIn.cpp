/*
 * Keeps one widget filling the page and swaps it when the model's selection and activity change
 * between a live scan and anything else.
 */
#include "Shell/ExplorerStandIn.h"

#include "Design/ScanToolbarButton.h"
#include "Model/AppModel.h"
#include "Overview/LiveScanView.h"
#include "Shell/PageHost.h"

#include <QLayout>
#include <QVBoxLayout>

namespace brevanto {

ExplorerStandIn::ExplorerStandIn(AppModel& model, QWidget* toolbar, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    if (toolbar && toolbar->layout())
        toolbar->layout()->addWidget(new ScanToolbarButton(model_, toolbar));
    connect(&model_, &AppModel::activityChanged, this, &ExplorerStandIn::follow);
    connect(&model_, &AppModel::selectionChanged, this, &ExplorerStandIn::follow);
    follow();
}

void ExplorerStandIn::follow() {
    bool live = model_.selection() && model_.activity() != AppModel::Activity::idle;
    // face_ is null on the first call, so the constructor's call builds a face even though live_
    // starts out false. Afterwards a change from one non-idle activity to another leaves live the
    // same and keeps the current view.
    if (face_ && live == live_)
        return;
    if (face_) {
        // The old face may be inside its own click (Stop): it goes once that is over.
        face_->hide();
        layout_->removeWidget(face_);
        face_->deleteLater();
    }
    live_ = live;
    if (live) {
        face_ = new LiveScanView(model_, this);
        layout_->addWidget(face_, 1);
    } else {
        face_ = PageHost::placeholder(Page::explorer, this);
        layout_->addWidget(face_, 1, Qt::AlignVCenter);
    }
    face_->show();
}

} // namespace brevanto
