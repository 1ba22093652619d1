/*
 * Maps the page on screen to one of four searches, then reads or writes that search in the model.
 * Nothing is stored here: prompt, text and setText each ask target afresh, so they agree as long
 * as the model's page and state stay the same.
 */
#include "Shell/SearchRouting.h"

#include "Model/AppModel.h"

#include <algorithm>

namespace brevanto::SearchRouting {

namespace {

enum class Target { locations, processes, applications, explorer };

Target target(const AppModel& model) {
    switch (model.page()) {
    case Page::systemData:
        // The one page whose target depends on more than the page: without a location list to
        // search, it falls back to the explorer.
        return model.systemData().searchesLocations() ? Target::locations : Target::explorer;
    case Page::monitor:
        return Target::processes;
    case Page::applications:
        return Target::applications;
    default:
        return Target::explorer;
    }
}

} // namespace

QString prompt(const AppModel& model) {
    switch (target(model)) {
    case Target::locations:
        return QStringLiteral("Name, path or owner");
    case Target::processes:
        return QStringLiteral("Filter processes");
    case Target::applications:
        return QStringLiteral("Filter applications");
    case Target::explorer:
        break;
    }
    return QStringLiteral("Search names in this scan");
}

QString text(const AppModel& model) {
    switch (target(model)) {
    case Target::locations:
        return model.systemData().filter();
    case Target::processes:
        return model.monitor().search();
    case Target::applications:
        return model.applications().filterText();
    case Target::explorer:
        break;
    }
    return model.explorer().searchText();
}

void setText(AppModel& model, const QString& text) {
    switch (target(model)) {
    case Target::locations:
        model.systemData().setFilter(text);
        return;
    case Target::processes:
        model.monitor().setSearch(text);
        return;
    case Target::applications:
        model.applications().setFilterText(text);
        return;
    case Target::explorer:
        break;
    }
    model.explorer().setSearchText(text);
    // The text is stored before the page changes, so the Explorer opens with it set. Typing "lib"
    // on such a page switches if there is a session; clearing the field updates the search but
    // leaves the user there.
    if (!isBlank(text) && model.page() != Page::explorer && model.session())
        model.setPage(Page::explorer);
}

// Empty text is blank too, since all_of holds for an empty range.
bool isBlank(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
    });
}

} // namespace brevanto::SearchRouting
