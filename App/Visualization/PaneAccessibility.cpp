/*
 * Presents a painted pane to Qt's accessibility layer as a grouping whose children are button
 * interfaces with no QObject behind them. The factory wraps the pane in a container, which asks
 * the pane for its items on child queries and replaces its cached children as a set. A child takes
 * its spoken name from the pane and hands its press back to it. The factory has to be installed
 * before Qt first asks for a pane's interface, or Qt uses its stock widget interface.
 */
#include "Visualization/PaneAccessibility.h"

#include "Visualization/PaintedPane.h"
#include "Visualization/PaneRules.h"

#include <QAccessibleWidget>
#include <QPointer>

namespace brevanto::PaneAccessibility {
namespace {

// Derives from both interfaces so Qt can reach the press action through interface_cast. With no
// QObject to follow, Qt cannot tell when the item goes away, so the container registers and
// deletes each child itself.
class ItemInterface final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ItemInterface(PaintedPane* pane, QAccessibleInterface* container, PaintedPane::AccessibleItem item)
        : pane_(pane)
        , container_(container)
        , item_(std::move(item)) {}

    // The guarded pointer turns null when the pane is destroyed, so a client still holding this
    // child finds it invalid.
    bool isValid() const override { return pane_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return pane_ ? container_->window() : nullptr; }
    QAccessibleInterface* parent() const override { return container_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text type) const override {
        if (type != QAccessible::Name || !pane_)
            return {};
        return pane_->accessibleText(item_.item);
    }
    void setText(QAccessible::Text, const QString&) override {}
    // Items are kept in pane coordinates while Qt expects screen coordinates. Corner and size are
    // rounded separately, so a width of 10.4 becomes 10.
    QRect rect() const override {
        if (!pane_)
            return {};
        return QRect(pane_->mapToGlobal(item_.rect.topLeft().toPoint()), item_.rect.size().toSize());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override { return {}; }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast must come before the conversion to void*: plain this would address the
        // QAccessibleInterface base, not the action base.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && pane_)
            pane_->activateItem(item_.item);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    std::int64_t id() const { return item_.item.id; }

private:
    QPointer<PaintedPane> pane_;
    QAccessibleInterface* container_;
    PaintedPane::AccessibleItem item_;
};

class PaneInterface final : public QAccessibleWidget {
public:
    explicit PaneInterface(PaintedPane* pane)
        : QAccessibleWidget(pane, QAccessible::Grouping) {}
    ~PaneInterface() override { release(); }

    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Name)
            return pane()->accessibleName();
        return QAccessibleWidget::text(type);
    }
    int childCount() const override { return static_cast<int>(items().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto& list = items();
        return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)]
                                                                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto& list = items();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == child)
                return static_cast<int>(i);
        return -1;
    }

private:
    // The cast holds because the constructor accepts nothing but a PaintedPane.
    PaintedPane* pane() const { return static_cast<PaintedPane*>(widget()); }

    /// The children of the scene now; made again when the pane's items change.
    const std::vector<ItemInterface*>& items() const {
        // This call may lay out the scene first, so even a child count can cost a build.
        auto current = pane()->accessibleItems();
        bool same = current.size() == children_.size();
        for (std::size_t i = 0; same && i < current.size(); ++i)
            same = children_[i]->id() == current[i].item.id &&
                   children_[i]->rect().size() == current[i].rect.size().toSize();
        if (!same) {
            release();
            for (auto& item : current) {
                auto* child = new ItemInterface(pane(), const_cast<PaneInterface*>(this), std::move(item));
                // Registration gives the child the identifier that release() deletes it by.
                QAccessible::registerAccessibleInterface(child);
                children_.push_back(child);
            }
        }
        return children_;
    }
    void release() const {
        // Deleting by identifier also drops Qt's cache entry; a plain delete would leave that
        // entry dangling.
        for (ItemInterface* child : children_)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(child));
        children_.clear();
    }

    // Mutable because Qt's const queries fill the list on demand. The container owns these
    // pointers.
    mutable std::vector<ItemInterface*> children_;
};

} // namespace

QAccessibleInterface* factory(const QString&, QObject* object) {
    // Matches on the object's type, so subclasses of the pane are covered whatever class name Qt
    // passes. Null lets Qt go on to other factories.
    if (auto* pane = qobject_cast<PaintedPane*>(object))
        return new PaneInterface(pane);
    return nullptr;
}

void install() {
    // The static initialiser runs once, so repeated calls do not add the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    (void)installed;
}

} // namespace brevanto::PaneAccessibility
