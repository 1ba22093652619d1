#pragma once
// What the main window uses of the system monitor's model.

#include <QObject>
#include <QString>

namespace brevanto {

class MonitorModelInterface : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The process-list filter text; tells observers only when it changes.
    virtual QString search() const = 0;
    virtual void setSearch(const QString& text) = 0;

signals:
    void searchChanged();
};

} // namespace brevanto
