/*
 * Keeps the flags and callbacks that views share, so that a view can follow a flag or ask for
 * Settings, the main window or quitting without knowing who provides them. A request whose
 * callback is empty does nothing.
 */
#include "Shell/ViewContext.h"

#include <QWidget>

namespace brevanto {

ViewContext::ViewContext(AppModel& model, std::function<void()> openSettings, QObject* parent)
    : QObject(parent)
    , model_(model)
    , openSettings_(std::move(openSettings)) {}

void ViewContext::setShowCoverage(bool show) {
    if (show == showCoverage_)
        return;
    // Stored before the signal, so that a slot reading the flag sees the new value, and one
    // setting it to that value again stops at the check above.
    showCoverage_ = show;
    emit showCoverageChanged();
}

void ViewContext::setMessagesInSettings(bool inSettings) {
    if (inSettings == messagesInSettings_)
        return;
    messagesInSettings_ = inSettings;
    emit messagesInSettingsChanged();
}

void ViewContext::openSettings() const {
    if (openSettings_)
        openSettings_();
}

void ViewContext::showMainWindow() const {
    if (showMainWindow_)
        showMainWindow_();
}

void ViewContext::quit() const {
    if (quit_)
        quit_();
}

} // namespace brevanto
