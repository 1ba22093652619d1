#pragma once
// The navigation bar's "Scanned Parts" menu, present only while the scan has two or more
// roots: one item per root with its size by the metric; choosing one enters it.

#include "Explorer/SymbolButton.h"

#include <QString>
#include <cstdint>

class QMenu;

namespace brevanto {

class AppModel;
class ExplorerModel;

class RootPicker final : public SymbolButton {
    Q_OBJECT

public:
    static QString help(int64_t rootCount);

    explicit RootPicker(AppModel& app, QWidget* parent = nullptr);

    QMenu* rootMenu() const { return menu_; }
    void refresh();

private:
    AppModel& app_;
    ExplorerModel& explorer_;
    QMenu* menu_;
};

} // namespace brevanto
