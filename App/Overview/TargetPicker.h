#pragma once
// The header's choice of what to scan: a borderless pull-down whose label shows the
// selected volume or folder (symbol, name, mount path or full path) and whose menu
// lists the volumes, the folders added earlier and "Choose Folder…". Disabled while a
// scan runs or stops. It keeps no state: label and menu follow the application model.

#include "Model/AppModel.h"

#include <QToolButton>

class QMenu;

namespace brevanto {

class SymbolImage;
class WrappedText;

class TargetPicker final : public QToolButton {
    Q_OBJECT

public:
    explicit TargetPicker(AppModel& model, QWidget* parent = nullptr);

    /// Reads the model again (called on every change it hears of).
    void refresh();
    /// The menu as it is now: rebuilt from the model each time it opens.
    QMenu* targetMenu() const { return menu_; }
    void rebuildMenu();
    const SymbolImage* symbolImage() const { return symbol_; }
    const WrappedText* titleText() const { return title_; }
    const WrappedText* subtitleText() const { return subtitle_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppModel& model_;
    QMenu* menu_;
    SymbolImage* symbol_;
    WrappedText* title_;
    WrappedText* subtitle_;
};

} // namespace brevanto
