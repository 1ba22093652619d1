#include "Shell/Sheet.h"

#include <QVBoxLayout>

namespace brevanto {

SheetDialog::SheetDialog(QWidget* window, std::function<bool()> dismissible, std::function<void()> dismissed)
    : QDialog(window)
    , dismissible_(std::move(dismissible))
    , dismissed_(std::move(dismissed)) {
    setWindowModality(Qt::WindowModal);
}

void SheetDialog::reject() {
    if (dismissible_ && !dismissible_())
        return;
    QDialog::reject();
    if (dismissed_)
        dismissed_();
}

SheetPresenter::SheetPresenter(QWidget* window, ViewContext& context, ViewFactory content, Rules rules)
    : QObject(window)
    , window_(window)
    , context_(context)
    , content_(std::move(content))
    , rules_(std::move(rules)) {}

SheetPresenter::~SheetPresenter() {
    delete dialog_;
}

void SheetPresenter::sync() {
    bool wanted = content_ && rules_.presented() && window_->isVisible();
    if (wanted && !dialog_) {
        QPointer<SheetPresenter> self(this);
        dialog_ = new SheetDialog(window_, rules_.dismissible, [self] {
            if (!self)
                return;
            self->rules_.dismissed();
            self->sync();
        });
        auto* layout = new QVBoxLayout(dialog_);
        layout->setContentsMargins(0, 0, 0, 0);
        if (QWidget* view = content_(context_))
            layout->addWidget(view);
        dialog_->open();
    } else if (dialog_ && (!wanted || dialog_->isHidden())) {
        // Closed by the model, or by the user a moment ago: the sheet and its view go.
        SheetDialog* closing = dialog_;
        dialog_ = nullptr;
        closing->hide();
        closing->deleteLater();
        // The user closed it but the model still asks for it: open it anew.
        if (wanted)
            sync();
    }
}

} // namespace brevanto
