/*
 * Turns the explorer's trail into a row of buttons inside a scroll area without visible scroll
 * bars. A click asks the explorer to navigate; its signals then reach rebuild(), which makes the
 * segments anew and scrolls to the end when the last folder's id differs from lastID_. Two flags
 * share the scroll state: pinned_ says that the path should stay at its end, and pinning_ marks
 * the view's own scrolling so that it is not taken for the user's.
 */
#include "Explorer/Breadcrumbs.h"

#include "Design/PlainButton.h"
#include "Design/SymbolImage.h"
#include "Design/Typography.h"
#include "Explorer/ExplorerEnvironment.h"
#include "Explorer/ItemInspector.h"
#include "Model/AppModel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTimer>

namespace brevanto {

// The roots and the target matter for position 0 alone; deeper segments show the folder's own
// name.
QString Breadcrumbs::title(size_t position, const FileNode& entry, const std::vector<FileNode>& roots,
                           const std::optional<ScanTarget>& target) {
    if (position == 0)
        return ItemInspector::title(entry, roots, target);
    return QString::fromStdString(entry.displayName);
}

Breadcrumbs::Breadcrumbs(AppModel& app, QWidget* parent)
    : QScrollArea(parent)
    , app_(app)
    , explorer_(explorerOf(app))
    , row_(new QWidget)
    , layout_(new QHBoxLayout(row_)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row keeps the size its layout fixes, so a long path grows past the viewport and can be
    // scrolled.
    setWidgetResizable(false);
    setAccessibleName(QStringLiteral("Path"));
    setObjectName(QStringLiteral("explorer.breadcrumbs"));
    viewport()->setAutoFillBackground(false);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(2);
    layout_->setSizeConstraint(QLayout::SetFixedSize);
    setWidget(row_);
    // The scroll area fills its widget's background; the path lies on the bar's own.
    row_->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // One segment's height, whatever the trail holds: a bar laid out while the trail was
    // empty would otherwise keep a path of no height.
    PlainButton probe(QStringLiteral("X"), std::nullopt, Typography::font(TextStyle::callout),
                      TextColor::primary());
    rowHeight_ = probe.sizeHint().height();
    setFixedHeight(rowHeight_);
    // The current folder stays at the trailing edge as the bar narrows or widens, until the
    // user scrolls the path.
    viewport()->installEventFilter(this);
    row_->installEventFilter(this);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!pinning_)
            pinned_ = horizontalScrollBar()->value() == horizontalScrollBar()->maximum();
    });

    connect(&explorer_, &ExplorerModelInterface::trailChanged, this, &Breadcrumbs::rebuild);
    connect(&explorer_, &ExplorerModel::rootsChanged, this, &Breadcrumbs::rebuild);
    connect(&app_, &AppModel::selectionChanged, this, &Breadcrumbs::rebuild);
    // lastID_ is set before the first rebuild(), so opening the view does not count as a
    // navigation; pinned_ starts true, and a resize brings the path to its end.
    std::vector<FileNode> trail = explorer_.trail();
    if (!trail.empty())
        lastID_ = trail.back().id;
    rebuild();
}

QSize Breadcrumbs::sizeHint() const {
    return {std::min(row_->sizeHint().width(), 600), rowHeight_};
}

QSize Breadcrumbs::minimumSizeHint() const {
    return {40, rowHeight_};
}

// The pin waits for a later turn of the event loop, when the scroll range fits the new size, and
// tests pinned_ again because the user may have scrolled meanwhile.
bool Breadcrumbs::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == viewport() || watched == row_) && event->type() == QEvent::Resize && pinned_)
        QTimer::singleShot(0, this, [this] {
            if (pinned_)
                pinToEnd();
        });
    return QScrollArea::eventFilter(watched, event);
}

void Breadcrumbs::rebuild() {
    while (QLayoutItem* item = layout_->takeAt(0)) {
        // A segment may be the sender of the navigation that changed the trail.
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, so the old segment is hidden now to keep it from
            // showing beside the new ones.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    segments_.clear();
    std::vector<FileNode> trail = explorer_.trail();
    QFont callout = Typography::font(TextStyle::callout);
    for (size_t i = 0; i < trail.size(); ++i) {
        if (i > 0)
            layout_->addWidget(new SymbolImage("chevron.compact.right", 10, TextColor::tertiary(), row_));
        bool current = i + 1 == trail.size();
        auto* segment =
            new PlainButton(title(i, trail[i], explorer_.roots(), app_.selection()), std::nullopt, callout,
                            current ? TextColor::primary() : TextColor::secondary(), row_);
        int64_t id = trail[i].id;
        connect(segment, &PlainButton::clicked, this,
                [this, id] { explorer_.navigate(id, true, std::nullopt, 1000); });
        layout_->addWidget(segment);
        segments_.push_back(segment);
    }
    row_->adjustSize();
    updateGeometry();
    // With a trail ending in folder 5, a rebuild for a changed target finds 5 in lastID_ and
    // leaves the scroll position alone; a move to folder 9 scrolls. An empty trail keeps the old
    // id.
    std::optional<int64_t> last = trail.empty() ? std::nullopt : std::optional<int64_t>(trail.back().id);
    if (last && last != lastID_)
        scrollToCurrent();
    if (last)
        lastID_ = last;
}

void Breadcrumbs::scrollToCurrent() {
    // The row has its new width once the layout ran.
    row_->adjustSize();
    pinned_ = true;
    pinToEnd();
}

void Breadcrumbs::pinToEnd() {
    pinning_ = true;
    horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
    pinning_ = false;
}

} // namespace brevanto
