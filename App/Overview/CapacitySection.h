#pragma once
// The drive block of a volume other than the startup disk: its capacity as the file
// system reports it, without any scan: a bar of the used share, the figures and where
// they come from. Used, the blocks reserved for the system (where there are any) and
// Free add up to the total.

#include "Model/AppModel.h"

#include <QWidget>

class QVBoxLayout;

namespace brevanto {

class CapacitySection final : public QWidget {
    Q_OBJECT

public:
    /// Used is what the file system counts in use (df's Used), never below 0; the blocks
    /// it reserves for the system are a figure of their own.
    static std::int64_t usedBytes(const VolumeCapacity& capacity) { return capacity.usedBytes(); }

    CapacitySection(AppModel& model, Volume volume, QWidget* parent = nullptr);
    void setVolume(Volume volume);
    void refresh();

private:
    AppModel& model_;
    Volume volume_;
    QVBoxLayout* content_;
};

} // namespace brevanto
