/*
 * Keeps two fixed slots, one for the error and one for the notice, and fills or empties them in
 * `refresh`. That method runs once at construction and again whenever a message changes or the
 * context moves the messages to the other place. Dismissing calls the model, whose change signal
 * leads back to `refresh`, which then removes the banner.
 */
#include "Shell/MessageBanners.h"

#include "Design/WrappedText.h"
#include "Model/AppModel.h"
#include "Shell/ViewContext.h"

#include <QVBoxLayout>

namespace brevanto {

MessageBanners::MessageBanners(ViewContext& context, Place place, QWidget* parent)
    : QWidget(parent)
    , context_(context)
    , place_(place) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    errorSlot_ = new QVBoxLayout();
    errorSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(errorSlot_);
    noticeSlot_ = new QVBoxLayout();
    noticeSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(noticeSlot_);

    AppModel& model = context_.model();
    connect(&model, &AppModel::errorMessageChanged, this, &MessageBanners::refresh);
    connect(&model, &AppModel::noticeMessageChanged, this, &MessageBanners::refresh);
    connect(&context_, &ViewContext::messagesInSettingsChanged, this, &MessageBanners::refresh);
    refresh();
}

void MessageBanners::refresh() {
    AppModel& model = context_.model();
    // While the messages are in the settings, the settings instance compares true with true and
    // shows them; the main window's compares true with false and treats both messages as absent.
    bool here = context_.messagesInSettings() == (place_ == Place::settings);
    struct Slot {
        QPointer<Banner>& banner;
        QVBoxLayout* layout;
        std::optional<QString> message;
        Banner::Kind kind;
        void (AppModel::*dismiss)();
        QMargins margins;
    };
    for (Slot slot : {Slot{errorBanner_, errorSlot_, here ? model.errorMessage() : std::nullopt,
                           Banner::Kind::error, &AppModel::dismissError, QMargins()},
                      Slot{noticeBanner_, noticeSlot_, here ? model.noticeMessage() : std::nullopt,
                           Banner::Kind::info, &AppModel::dismissNotice, QMargins(12, 8, 12, 0)}}) {
        // An unchanged text keeps its banner, so a new error does not rebuild the notice below it.
        if (slot.banner && slot.message && slot.banner->textView()->text() == *slot.message)
            continue;
        if (slot.banner) {
            // The refresh may come from the banner's own dismiss button, so deletion waits for the
            // event loop. Until then the pointer would not clear itself, hence the explicit null.
            slot.banner->hide();
            slot.banner->deleteLater();
            slot.banner = nullptr;
            slot.layout->setContentsMargins(0, 0, 0, 0);
        }
        if (!slot.message)
            continue;
        slot.layout->setContentsMargins(slot.margins);
        auto dismiss = slot.dismiss;
        slot.banner =
            new Banner(slot.kind, *slot.message, std::nullopt, [&model, dismiss] { (model.*dismiss)(); });
        slot.layout->addWidget(slot.banner);
    }
    // Without a banner the strip takes no room above the page.
    setVisible(errorBanner_ || noticeBanner_);
}

} // namespace brevanto
