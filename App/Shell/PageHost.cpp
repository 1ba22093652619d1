/*
 * Swaps the view in the page area when the model's page changes, and reports the title of what is
 * shown. `showPage` retires the old view and toolbar group, publishes a new group through the
 * context, and only then runs the page's factory. An event filter on the current view turns its
 * own title changes into titleChanged.
 */
#include "Shell/PageHost.h"

#include "Design/EmptyState.h"
#include "Design/PageTitle.h"
#include "Design/Theme.h"
#include "Model/AppModel.h"
#include "Shell/MainSection.h"

#include <QDynamicPropertyChangeEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace brevanto {

const QString PageHost::placeholderMessage = QStringLiteral("This page is not part of this build yet.");

QWidget* PageHost::placeholder(Page page, QWidget* parent) {
    return new EmptyState(std::string(MainSections::pageSymbol(page)), MainSections::pageTitle(page),
                          placeholderMessage, nullptr, parent);
}

PageHost::PageHost(ViewContext& context, std::map<Page, ViewFactory> views, QWidget* toolbarSlot,
                   QWidget* parent)
    : QWidget(parent)
    , context_(context)
    , views_(std::move(views))
    , toolbarSlot_(toolbarSlot)
    , layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    showPage(context_.model().page());
    connect(&context_.model(), &AppModel::pageChanged, this, [this] {
        // A repeated signal for the page already shown keeps its view and state; the page is
        // rebuilt only if that view has been deleted meanwhile.
        if (context_.model().page() != shown_ || !view_)
            showPage(context_.model().page());
    });
}

void PageHost::showPage(Page page) {
    // The old view may be the one whose button changed the page, still inside its own
    // click: it leaves the screen now and is deleted once that click is over.
    for (QPointer<QWidget>* old : {&view_, &toolbar_}) {
        if (!*old)
            continue;
        (*old)->hide();
        if (*old == view_)
            layout_->removeWidget(*old);
        (*old)->deleteLater();
        *old = nullptr;
    }
    shown_ = page;

    // The group must be in the context before the factory runs, so that the new view can put its
    // items there. Without a slot the context is given null, as the old group was cleared above.
    if (toolbarSlot_) {
        toolbar_ = new QWidget(toolbarSlot_);
        auto* items = new QHBoxLayout(toolbar_);
        items->setContentsMargins(0, 0, 0, 0);
        toolbarSlot_->layout()->addWidget(toolbar_);
    }
    context_.setPageToolbar(toolbar_);

    auto found = views_.find(page);
    // A missing entry, an empty factory and a factory that returns null all lead to the
    // placeholder.
    QWidget* view = found != views_.end() && found->second ? found->second(context_) : nullptr;
    if (view) {
        view->setParent(this);
        layout_->addWidget(view, 1);
    } else {
        // The placeholder keeps its own height, in the middle of the page area.
        view = placeholder(page, this);
        layout_->addWidget(view, 1, Qt::AlignVCenter);
    }
    view->show();
    view_ = view;
    // Titles set while the view was being built are not seen by the filter; the signal that
    // follows covers them.
    view->installEventFilter(this);
    emit titleChanged();
}

QString PageHost::currentTitle() const {
    if (view_ && !view_->windowTitle().isEmpty())
        return view_->windowTitle();
    return MainSections::pageTitle(shown_);
}

QString PageHost::currentSubtitle() const {
    return view_ ? PageTitle::subtitle(*view_) : QString();
}

bool PageHost::eventFilter(QObject* watched, QEvent* event) {
    // A replaced view awaiting deletion still has this filter, but no longer matches `view_`, so
    // its late changes are not reported. Events are only observed here and go on to the view.
    if (watched == view_) {
        bool renamed = event->type() == QEvent::WindowTitleChange;
        if (event->type() == QEvent::DynamicPropertyChange)
            renamed = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() ==
                      PageTitle::subtitleProperty;
        if (renamed)
            emit titleChanged();
    }
    return QWidget::eventFilter(watched, event);
}

void PageHost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::canvas.color());
}

} // namespace brevanto
