#pragma once
// The file chooser of the application: Qt's file dialog, modal over the application.
// A choice of folders and files at once is something the desktop's own dialogs cannot
// offer, so that one is Qt's own dialog, with a confirm button that takes whatever is
// selected, folder or file, instead of opening a selected folder.

#include "Model/OpenPanel.h"

#include <QFileDialog>
#include <memory>

namespace brevanto {

class FileDialogPanel final : public OpenPanel {
public:
    QFuture<std::optional<QStringList>> choose(const OpenPanelRequest& request) override;

    /// The dialog for a request, not yet shown.
    static std::unique_ptr<QFileDialog> makeDialog(const OpenPanelRequest& request);
};

} // namespace brevanto
