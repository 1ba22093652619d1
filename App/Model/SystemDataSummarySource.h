#pragma once
// What the Overview's System Data card reads of the System Data page's model: the summary
// of the report it shows, and whether an inspection runs. The model keeps one of these
// beside itself (a QObject cannot be two of them), and the Overview gets it only when
// the page's own model exists.

#include "SystemDataInspector/SystemDataSummary.h"

#include <QObject>
#include <optional>

namespace brevanto {

class SystemDataSummarySource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual std::optional<SystemDataSummary> summary() const = 0;
    /// An inspection runs.
    virtual bool isLoading() const = 0;
    /// A report exists.
    virtual bool hasReport() const = 0;

signals:
    void changed();
};

} // namespace brevanto
