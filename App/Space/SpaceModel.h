#pragma once
// The state behind the Space page: the disk layout last read from the system, the scan
// it was reconciled with, the startup volume and the disk-to-volume breakdown built from
// them. One instance lives as long as the application model, which alone refreshes it;
// nothing of it is stored, so every run starts empty.
//
// A refresh reads the layout on the pool (the reading runs system tools or walks sysfs
// and may take seconds), then reconciles it with the scan on the GUI thread and
// publishes every field together. A refresh asked for while one runs is dropped.

#include "Model/AsyncWork.h"
#include "Model/SpaceModelInterface.h"
#include "Model/Task.h"
#include "Scanner/SystemCommandRunner.h"
#include "StorageAccounting/MeasuredScan.h"
#include "StorageAccounting/SpaceBreakdown.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/StorageLayout.h"
#include "StorageDomain/Volume.h"

#include <QFuture>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brevanto {

class SpaceModel final : public SpaceModelInterface {
    Q_OBJECT

public:
    /// Reads the disk layout; blocking, called on the pool. Never fails: what could not
    /// be read is named in the layout's `problems`.
    using LayoutRead = std::function<StorageLayout()>;

    /// The layout as the disk tools report it, each run through `runner`.
    static LayoutRead diskToolLayout(std::shared_ptr<const SystemCommandRunning> runner);
    /// This machine's layout: sysfs on Linux, where the disk tools do not exist; elsewhere
    /// the disk tools with 20 seconds and 8 MiB of output a command.
    static LayoutRead systemLayout();

    /// The volume the page's figures describe: the one mounted as the sealed system, or,
    /// where there is no such volume, the startup data volume mounted at "/".
    static bool isStartupVolume(const Volume& volume);
    /// The scan's figures as the breakdown takes them; absent without per-volume figures.
    static std::optional<MeasuredScan> measured(const std::optional<ScanSession>& session,
                                                const std::vector<Volume>& volumes);

    /// `work` outlives the model.
    explicit SpaceModel(AsyncWork& work, LayoutRead read = systemLayout(), QObject* parent = nullptr);

    bool isLoading() const { return isLoading_; }
    std::optional<StorageLayout> layout() const override { return layout_; }
    const std::optional<SpaceBreakdown>& breakdown() const { return breakdown_; }
    std::optional<ScanSession> basis() const override { return basis_; }
    const std::optional<Volume>& startupVolume() const { return startupVolume_; }

    /// Reads the layout afresh and reconciles it with `session` (or with nothing) over
    /// the mounted `volumes`. Finished once the new state is published; at once, with
    /// nothing changed, while another refresh runs.
    QFuture<void> refresh(std::optional<ScanSession> session, std::vector<Volume> volumes) override;

signals:
    void isLoadingChanged();
    void layoutChanged();
    /// On every publication, equal or not.
    void breakdownChanged();
    void basisChanged();
    void startupVolumeChanged();

private:
    Task<void> load(std::optional<ScanSession> session, std::vector<Volume> volumes);
    void setIsLoading(bool loading);

    AsyncWork& work_;
    LayoutRead read_;
    bool isLoading_ = false;
    std::optional<StorageLayout> layout_;
    std::optional<SpaceBreakdown> breakdown_;
    std::optional<ScanSession> basis_;
    std::optional<Volume> startupVolume_;
};

} // namespace brevanto
