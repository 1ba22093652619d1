#pragma once
// The compact control with which a list chooses its sort key and direction: a
// borderless "Sort By" icon button whose menu lists the keys (the current one checked)
// and the two directions. It keeps no state: it reads and writes the two values the
// list's model owns through bindings, and the model re-sorts when they change. The
// tooltip reads "Sort By: Size, descending".
//
// SortMenu<Key> is generic over the model's key type; SortMenuButton holds what does
// not depend on it.

#include "Design/Accessibility.h"

#include <QString>
#include <QStringList>
#include <QToolButton>
#include <functional>
#include <optional>
#include <vector>

class QMenu;

namespace brevanto {

/// Reads and writes one value that someone else owns.
template <class T>
struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;
};

class SortMenuButton : public QToolButton, public AccessibleElement {
    Q_OBJECT

public:
    /// "ascending" or "descending".
    static QString directionText(bool ascending);
    /// "<key title>, <direction>": the accessibility value; the tooltip adds "Sort By: ".
    static QString valueText(const QString& keyTitle, bool ascending);

    /// Reads the bindings again: the owner calls it when its values changed.
    void refresh();
    QString toolTipText() const;
    QString accessibleValueText() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::ButtonMenu; }

    /// The menu as it is about to open, built from the bindings.
    QMenu* sortMenu() const { return menu_; }
    void rebuildMenu();

protected:
    explicit SortMenuButton(QWidget* parent);

    virtual QStringList keyTitles() const = 0;
    /// The index of the current key among the keys; none when it is not among them.
    virtual std::optional<int> currentKeyIndex() const = 0;
    virtual QString currentKeyTitle() const = 0;
    virtual bool ascending() const = 0;
    virtual void chooseKey(int index) = 0;
    virtual void chooseAscending(bool ascending) = 0;

    bool event(QEvent* event) override;

private:
    void refreshIcon();

    QMenu* menu_;
};

template <class Key>
class SortMenu final : public SortMenuButton {
public:
    SortMenu(std::vector<Key> keys, std::function<QString(const Key&)> title, Binding<Key> key,
             Binding<bool> ascending, QWidget* parent = nullptr)
        : SortMenuButton(parent)
        , keys_(std::move(keys))
        , title_(std::move(title))
        , key_(std::move(key))
        , ascending_(std::move(ascending)) {
        refresh();
    }

protected:
    QStringList keyTitles() const override {
        QStringList titles;
        for (const Key& key : keys_)
            titles << title_(key);
        return titles;
    }
    std::optional<int> currentKeyIndex() const override {
        Key current = key_.get();
        for (size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == current)
                return static_cast<int>(i);
        return std::nullopt;
    }
    QString currentKeyTitle() const override { return title_(key_.get()); }
    bool ascending() const override { return ascending_.get(); }
    void chooseKey(int index) override { key_.set(keys_.at(static_cast<size_t>(index))); }
    void chooseAscending(bool ascending) override { ascending_.set(ascending); }

private:
    std::vector<Key> keys_;
    std::function<QString(const Key&)> title_;
    Binding<Key> key_;
    Binding<bool> ascending_;
};

} // namespace brevanto
