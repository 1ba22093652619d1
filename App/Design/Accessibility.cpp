/*
 * Connects AccessibleElement widgets to Qt's accessibility system through a factory. When Qt asks
 * for an object's interface, makeInterface answers for widgets that are also AccessibleElements,
 * and ElementInterface then merges the element's answers with those of QAccessibleWidget.
 */
#include "Design/Accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QWidget>

namespace brevanto {

namespace {

// The widget and element_ are two bases of one object, so the reference stays valid as long as the
// widget does.
class ElementInterface final : public QAccessibleWidget {
public:
    ElementInterface(QWidget* widget, const AccessibleElement& element)
        : QAccessibleWidget(widget, element.accessibleRole())
        , element_(element) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        element_.addAccessibleState(state);
        // Applied last, so a hidden element stays invisible whatever its added states say.
        if (element_.accessibleHidden())
            state.invisible = true;
        return state;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            // An empty value falls through to the widget's own text, as do requests for the name
            // and other texts.
            QString value = element_.accessibleValueText();
            if (!value.isEmpty())
                return value;
        }
        return QAccessibleWidget::text(t);
    }

    // This interface takes the place of Qt's button interface, so the press action has to be
    // offered here and carried out in doAction.
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (qobject_cast<QAbstractButton*>(widget()))
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override {
        auto* button = qobject_cast<QAbstractButton*>(widget());
        if (button && name == pressAction())
            button->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    const AccessibleElement& element_;
};

QAccessibleInterface* makeInterface(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // A cross cast, since AccessibleElement is not a QWidget; it gives null for other objects, and
    // a null result lets Qt try its other factories.
    auto* element = dynamic_cast<AccessibleElement*>(widget);
    return element ? new ElementInterface(widget, *element) : nullptr;
}

} // namespace

void Accessibility::install() {
    // The static's initializer runs on the first call alone, so later calls do nothing.
    static bool installed = [] {
        QAccessible::installFactory(&makeInterface);
        return true;
    }();
    (void)installed;
}

} // namespace brevanto
