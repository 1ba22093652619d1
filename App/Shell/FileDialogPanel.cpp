#include "Shell/FileDialogPanel.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPromise>
#include <QPushButton>
#include <memory>

namespace brevanto {

namespace {

/// A dialog whose confirm button takes the selected folders and files as they are.
class FoldersAndFilesDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void showEvent(QShowEvent* event) override {
        QFileDialog::showEvent(event);
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!buttons || confirm_)
            return;
        // The file dialog renames its own confirm button "Open" while a folder is
        // selected, as it would open it; this one takes it, under the request's label.
        QString label = labelText(QFileDialog::Accept);
        // Taken out of the box, the button would have no parent left to delete it.
        delete buttons->button(QDialogButtonBox::Open);
        confirm_ = buttons->addButton(label, QDialogButtonBox::AcceptRole);
        confirm_->setDefault(true);
    }

    void accept() override {
        const QStringList chosen = selectedFiles();
        if (chosen.isEmpty())
            return;
        for (const QString& path : chosen)
            if (!QFileInfo::exists(path))
                return;
        // The file dialog's own accept would open a selected folder rather than take it.
        QDialog::accept();
    }

private:
    QPushButton* confirm_ = nullptr;
};

} // namespace

std::unique_ptr<QFileDialog> FileDialogPanel::makeDialog(const OpenPanelRequest& request) {
    bool both = request.chooseFolders && request.chooseFiles;
    std::unique_ptr<QFileDialog> dialog =
        both ? std::make_unique<FoldersAndFilesDialog>() : std::make_unique<QFileDialog>();
    dialog->setWindowTitle(request.message);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::ApplicationModal);
    if (both) {
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    } else if (request.chooseFolders) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    // After the mode, which sets a label of its own.
    dialog->setLabelText(QFileDialog::Accept, request.prompt);
    // This platform has no bundles that would open as files: every folder is a folder.
    return dialog;
}

QFuture<std::optional<QStringList>> FileDialogPanel::choose(const OpenPanelRequest& request) {
    auto promise = std::make_shared<QPromise<std::optional<QStringList>>>();
    promise->start();
    QFuture<std::optional<QStringList>> future = promise->future();
    QFileDialog* dialog = makeDialog(request).release();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, promise](int result) {
        std::optional<QStringList> chosen;
        if (result == QDialog::Accepted)
            chosen = dialog->selectedFiles();
        promise->addResult(std::move(chosen));
        promise->finish();
    });
    dialog->open();
    return future;
}

} // namespace brevanto
