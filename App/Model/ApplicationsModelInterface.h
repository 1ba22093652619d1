#pragma once
// What the application model and the main window use of the Applications page's model.

#include <QFuture>
#include <QObject>
#include <QString>

namespace brevanto {

class ApplicationsModelInterface : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QString filterText() const = 0;
    /// Tells observers only when the text changes.
    virtual void setFilterText(const QString& text) = 0;
    /// Unless one is loading, takes a new snapshot of the installed applications.
    virtual QFuture<void> refresh() = 0;

signals:
    void filterTextChanged();
};

} // namespace brevanto
