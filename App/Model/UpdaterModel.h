#pragma once
// The update check: whether the application's update component is configured, and,
// when it is, its controller and a mirror of its "a check may start now" flag for the
// Help menu's "Check for Updates…". The rule reads two text entries of the
// application's information map: a feed address beginning with "https://" and a public
// signing key of exactly 44 characters. This build carries no update component and the
// package manager updates the program, so the application gives an empty map: the model
// stays unconfigured, says nothing and its flag stays false.

#include "Model/UpdaterModelInterface.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace brevanto {

/// The component's standard updater controller, started when it is made.
class UpdaterController {
public:
    /// Keeps a subscription to the can-check flag; dropping it ends the subscription.
    class Observation {
    public:
        virtual ~Observation() = default;
    };

    virtual ~UpdaterController() = default;
    /// Calls `changed` with the flag's current value at once and with every new value,
    /// on any thread.
    virtual std::unique_ptr<Observation> observeCanCheckForUpdates(std::function<void(bool)> changed) = 0;
    virtual bool canCheckForUpdates() const = 0;
    virtual void checkForUpdates() = 0;
};

/// Makes the standard controller, with no delegates.
using UpdaterControllerMaker = std::function<std::unique_ptr<UpdaterController>()>;

class UpdaterModel final : public UpdaterModelInterface {
    Q_OBJECT

public:
    static inline const QString feedURLKey = QStringLiteral("UpdateFeedURL");
    static inline const QString publicKeyKey = QStringLiteral("UpdatePublicEDKey");
    static constexpr qsizetype publicKeyLength = 44;

    /// Both entries are text, the feed begins with "https://" and the key has 44
    /// characters. A missing entry, or one that is not text, counts as empty.
    static bool isConfigured(const QVariantMap& information);

    /// Makes the controller and starts observing it only when `information` configures
    /// updating.
    explicit UpdaterModel(const QVariantMap& information, UpdaterControllerMaker makeController = {},
                          QObject* parent = nullptr);
    ~UpdaterModel() override;

    bool isConfigured() const { return configured_; }
    const UpdaterController* controller() const { return controller_.get(); }
    bool canCheckForUpdates() const override { return canCheck_; }
    void checkForUpdates() override;

private:
    void setCanCheck(bool can);

    bool configured_ = false;
    std::unique_ptr<UpdaterController> controller_;
    std::unique_ptr<UpdaterController::Observation> observation_;
    bool canCheck_ = false;
};

} // namespace brevanto
