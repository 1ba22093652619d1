#pragma once
// What the application model and the main window use of the System Data page's model.

#include "Model/CleanupRequestList.h"
#include "Model/StorageIndexInterface.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/Volume.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace brevanto {

class SystemDataModelInterface : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QString filter() const = 0;
    /// Tells observers only when the text changes.
    virtual void setFilter(const QString& text) = 0;

    /// Paths the user chose to remove by hand.
    virtual void setOnManual(std::function<QFuture<void>(std::vector<RawPath>)> onManual) = 0;
    /// System Data items sent to cleanup.
    virtual void setOnReview(std::function<void(CleanupRequestList)> onReview) = 0;

    /// Runs one System Data pass and answers true; while one runs, marks a rerun and
    /// answers false at once.
    virtual QFuture<bool> refresh(std::shared_ptr<StorageIndexInterface> index,
                                  std::vector<ScanRoot> startupRoots, std::vector<Volume> volumes,
                                  RawPath home) = 0;
    virtual bool rerunRequested() const = 0;
    virtual void setRerunRequested(bool requested) = 0;
    /// While true, the main window's search field edits `filter`.
    virtual bool searchesLocations() const = 0;

signals:
    void filterChanged();
    void searchesLocationsChanged();
};

} // namespace brevanto
