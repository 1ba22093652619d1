#pragma once
// The drive block of a volume other than the startup disk: its capacity as the file
// system reports it, without any scan: a bar of the used share, the figures and where
// they come from.

#include "Model/AppModel.h"

#include <QWidget>

class QVBoxLayout;

namespace brevanto {

class CapacitySection final : public QWidget {
    Q_OBJECT

public:
    /// Used is total minus free, never below 0.
    static std::int64_t usedBytes(const VolumeCapacity& capacity) { return capacity.containerUsedBytes(); }

    CapacitySection(AppModel& model, Volume volume, QWidget* parent = nullptr);
    void setVolume(Volume volume);
    void refresh();

private:
    AppModel& model_;
    Volume volume_;
    QVBoxLayout* content_;
};

} // namespace brevanto
