#pragma once
// The navigation bar's "Scanned Parts" menu, present only while the scan has two or more
// roots: one item per root with its size by the metric; choosing one enters it.

#include "Explorer/SymbolButton.h"
#include "StorageDomain/FileNode.h"

#include <QString>
#include <cstdint>
#include <vector>

class QMenu;

namespace brevanto {

class AppModel;
class ExplorerModel;

class RootPicker final : public SymbolButton {
    Q_OBJECT

public:
    /// The help of the macOS build, which names the two parts of a startup disk.
    static QString darwinHelp(int64_t rootCount);
    /// The help on Linux, which has no Data volume: the parts by their mount paths,
    /// "This disk was scanned as 2 non-overlapping parts: “/” and “/home”."
    static QString linuxHelp(const std::vector<FileNode>& roots);
    static QString help(const std::vector<FileNode>& roots);

    explicit RootPicker(AppModel& app, QWidget* parent = nullptr);

    QMenu* rootMenu() const { return menu_; }
    void refresh();

private:
    AppModel& app_;
    ExplorerModel& explorer_;
    QMenu* menu_;
};

} // namespace brevanto
