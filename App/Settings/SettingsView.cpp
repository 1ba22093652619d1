/*
 * Fills a tab widget with one pane for each entry of the static tabs array and keeps the selected
 * tab in step with the application model. A tab's position in the widget equals its position in
 * that array, and both directions of the binding rely on this. A user's choice goes to the model
 * through currentChanged, and a model change comes back through showModelTab(). The round trip
 * ends there, because setting the index already shown emits nothing.
 */
#include "Settings/SettingsView.h"

#include "Design/EmptyState.h"
#include "Design/Icons.h"
#include "Design/MenuText.h"
#include "Design/Typography.h"
#include "Model/AppModel.h"
#include "Settings/ActivitySettings.h"
#include "Settings/GeneralSettings.h"
#include "Settings/PermissionSettings.h"
#include "Settings/PrivacySettings.h"
#include "Settings/ScanningSettings.h"

#include <QTabBar>

namespace brevanto {
namespace {

int tabIndex(SettingsTab tab) {
    for (size_t i = 0; i < SettingsView::tabs.size(); ++i)
        if (SettingsView::tabs[i].tab == tab)
            return static_cast<int>(i);
    // A tab missing from the array falls back to the first one, General.
    return 0;
}

} // namespace

SettingsView::SettingsView(AppModel& model, SettingsServices services, QWidget* parent)
    : QTabWidget(parent)
    , model_(model) {
    setObjectName(QStringLiteral("settingsView"));
    setFixedSize(fixedSize);
    setDocumentMode(true);
    // Six tabs share 600 pixels: in the callout size with small symbols they fit
    // without scroll arrows.
    tabBar()->setFont(Typography::font(TextStyle::callout));
    setIconSize(QSize(14, 14));
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideRight);
    tabBar()->setExpanding(false);
    for (const Tab& tab : tabs) {
        QWidget* content = nullptr;
        switch (tab.tab) {
        case SettingsTab::general:
            content = new GeneralSettings(model);
            break;
        case SettingsTab::scanning:
            content = new ScanningSettings(model);
            break;
        case SettingsTab::cleanup:
            // The callback may be absent or return null. A placeholder is added either way, since
            // skipping the tab would move Activity from index 3 to 2 and break the match with the
            // array.
            content = services.cleanupSettings ? services.cleanupSettings() : nullptr;
            if (!content)
                content = new EmptyState("trash", QStringLiteral("Cleanup"),
                                         QStringLiteral("This page is not part of this build yet."));
            break;
        case SettingsTab::activity:
            content = new ActivitySettings(model, services);
            break;
        case SettingsTab::permissions:
            content = new PermissionSettings(model);
            break;
        case SettingsTab::privacy:
            content = new PrivacySettings(model);
            break;
        }
        addTab(content, Icons::icon(tab.symbol, 14, TextColor::primary()),
               menuItemText(QString::fromUtf8(tab.title)));
    }
    // Adding the first tab already makes it current and emits currentChanged(0). Connecting only
    // after the model's tab is shown keeps that from overwriting the model's choice with General.
    showModelTab();
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        // Qt reports -1 when no tab is current, which must not index the array.
        if (index >= 0 && index < static_cast<int>(tabs.size()))
            model_.setSettingsTab(tabs[static_cast<size_t>(index)].tab);
    });
    connect(&model_, &AppModel::settingsTabChanged, this, &SettingsView::showModelTab);
}

QWidget* SettingsView::pane(SettingsTab tab) const {
    return widget(tabIndex(tab));
}

void SettingsView::showModelTab() {
    setCurrentIndex(tabIndex(model_.settingsTab()));
}

} // namespace brevanto
