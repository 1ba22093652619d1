#pragma once
// How a page names itself to the window: its widget's window title, and a subtitle
// under a property of the widget (what the page shows, such as the chosen target). The
// shell shows both in the main window's title and follows every change of either.

#include <QString>
#include <QVariant>
#include <QWidget>

namespace brevanto::PageTitle {

inline constexpr const char* subtitleProperty = "pageSubtitle";

/// Gives `page` its title and subtitle; an empty subtitle is none.
inline void set(QWidget& page, const QString& title, const QString& subtitle) {
    page.setWindowTitle(title);
    page.setProperty(subtitleProperty, subtitle);
}

inline QString subtitle(const QWidget& page) {
    return page.property(subtitleProperty).toString();
}

} // namespace brevanto::PageTitle
