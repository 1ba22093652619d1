#pragma once
// What the application model and the Activity settings tab use of the change-tracking
// model, with the two providers the application model installs.

#include "StorageDomain/RawPath.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/Volume.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace brevanto {

class HistoryModel;

class TrackingModelInterface : public QObject {
    Q_OBJECT

public:
    /// The rescan intervals, in order.
    enum class Interval { sixHours, twelveHours, daily };
    /// The login-item state of the application.
    enum class LaunchAtLoginStatus { notRegistered, enabled, requiresApproval, notFound };

    /// "Every 6 hours", "Every 12 hours", "Daily".
    static QString label(Interval interval);
    /// What a refused login-item change says before the desktop's reason.
    static inline const QString darwinLoginItemRefusal = QStringLiteral("macOS refused: ");
    static inline const QString linuxLoginItemRefusal =
        QStringLiteral("Could not change the autostart entry: ");

    using QObject::QObject;

    virtual bool isEnabled() const = 0;
    /// Stores "TrackingEnabled", then starts or stops tracking.
    virtual void setEnabled(bool enabled) = 0;
    virtual Interval interval() const = 0;
    virtual void setInterval(Interval interval) = 0;
    /// The tracked folders in the user's order.
    virtual std::vector<RawPath> folders() const = 0;
    virtual bool lowSpaceAlerts() const = 0;
    virtual void setLowSpaceAlerts(bool on) = 0;
    virtual bool showMenuBarExtra() const = 0;
    virtual void setShowMenuBarExtra(bool show) = 0;
    /// Absent until the desktop answered.
    virtual std::optional<bool> notificationsAllowed() const = 0;
    virtual LaunchAtLoginStatus launchAtLoginStatus() const = 0;
    virtual std::optional<QString> launchAtLoginProblem() const = 0;

    virtual void addFolder(const RawPath& folder) = 0;
    virtual void removeFolder(const RawPath& folder) = 0;

    virtual QPointer<HistoryModel> history() const = 0;
    virtual void setHistory(QPointer<HistoryModel> history) = 0;

    /// The background rescan of one changed folder: the stored scan, or absent when it
    /// was postponed.
    using Rescan = std::function<QFuture<std::optional<ScanSession>>(RawPath folder)>;
    virtual void setRescan(Rescan rescan) = 0;
    /// The startup data volume, asked on each tick.
    virtual void setStartupVolume(std::function<std::optional<Volume>()> startupVolume) = 0;
    /// The provider of the startup volume; empty until the application model sets it.
    virtual const std::function<std::optional<Volume>()>& startupVolume() const = 0;

    virtual void setLaunchAtLogin(bool enabled) = 0;
    /// Starts watching when tracking is on, no watcher runs and a folder is tracked.
    virtual void start() = 0;

signals:
    void changed();
};

} // namespace brevanto
