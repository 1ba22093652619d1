#pragma once
// The application model's error and notice as banners, the error above the notice, each
// dismissed by its "Dismiss" button. The main window's page column holds one and the
// settings window another; the window context says which of them shows the messages
// now (the settings window while it is the one the user works in), so a notice a setting
// raises appears where the user is looking and not in the window behind it.

#include "Design/Banner.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace brevanto {

class ViewContext;

class MessageBanners final : public QWidget {
    Q_OBJECT

public:
    enum class Place { mainWindow, settings };

    /// The banners of `place`; the notice gets margins of 12 left and right and 8 above
    /// (an error banner brings its own).
    MessageBanners(ViewContext& context, Place place, QWidget* parent = nullptr);

    /// Null while there is no message, or while the other place shows it.
    Banner* errorBanner() const { return errorBanner_; }
    Banner* noticeBanner() const { return noticeBanner_; }

private:
    void refresh();

    ViewContext& context_;
    Place place_;
    QVBoxLayout* errorSlot_;
    QVBoxLayout* noticeSlot_;
    QPointer<Banner> errorBanner_;
    QPointer<Banner> noticeBanner_;
};

} // namespace brevanto
