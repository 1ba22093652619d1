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

    /// Which list the page shows.
    enum class Section { applications, leftovers };

    virtual QString filterText() const = 0;
    /// Tells observers only when the text changes.
    virtual void setFilterText(const QString& text) = 0;
    /// Unless one is loading, takes a new snapshot of the installed applications.
    virtual QFuture<void> refresh() = 0;
    virtual Section section() const = 0;
    /// Tells observers only when the section changes.
    virtual void setSection(Section section) = 0;

signals:
    void filterTextChanged();
    void sectionChanged();
};

} // namespace brevanto
