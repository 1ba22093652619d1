#pragma once
// The file chooser the application model asks the user with: a modal panel that lets
// the user pick folders, files or both. The shell's form is a file dialog; tests put a
// fake in its place.

#include <QFuture>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace brevanto {

struct OpenPanelRequest {
    QString prompt;  // the title of the button that confirms
    QString message; // the line that says what the choice is for
    bool chooseFolders = true;
    bool chooseFiles = false;
    bool multiple = false;
    /// Bundles are opened like folders, so that the user can pick inside one.
    bool packagesAsFolders = true;

    /// A request that opens bundles like folders.
    static OpenPanelRequest make(QString prompt, QString message, bool chooseFolders, bool chooseFiles,
                                 bool multiple) {
        return {std::move(prompt), std::move(message), chooseFolders, chooseFiles, multiple, true};
    }

    bool operator==(const OpenPanelRequest&) const = default;
};

class OpenPanel {
public:
    virtual ~OpenPanel() = default;

    /// The chosen paths, in the panel's order, as the platform's file-name encoding
    /// decodes them; absent when the user cancelled.
    virtual QFuture<std::optional<QStringList>> choose(const OpenPanelRequest& request) = 0;
};

} // namespace brevanto
