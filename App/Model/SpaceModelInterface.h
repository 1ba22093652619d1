#pragma once
// What the application model uses of the Space page's model.

#include "StorageDomain/ScanModels.h"
#include "StorageDomain/StorageLayout.h"
#include "StorageDomain/Volume.h"

#include <QFuture>
#include <QObject>
#include <optional>
#include <vector>

namespace brevanto {

class SpaceModelInterface : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The scan the last refresh measured.
    virtual std::optional<ScanSession> basis() const = 0;
    /// The disk layout the last refresh read.
    virtual std::optional<StorageLayout> layout() const = 0;
    /// Reads a fresh layout and rebuilds the breakdown; returns at once while one runs.
    virtual QFuture<void> refresh(std::optional<ScanSession> session, std::vector<Volume> volumes) = 0;

signals:
    void changed();
};

} // namespace brevanto
