/*
 * Decides from an information map whether updating is configured and, if so, makes a controller
 * and mirrors its can-check flag. Each flag value goes from the observer callback through a queued
 * call to setCanCheck(), so the mirror stays false until the event loop delivers the first true
 * value. Without a controller, checkForUpdates() does nothing.
 */
#include "Model/UpdaterModel.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

namespace brevanto {

namespace {

QString textEntry(const QVariantMap& information, const QString& key) {
    QVariant value = information.value(key);
    // The stored type must be QString itself: a number counts as empty instead of being converted
    // to text.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

bool UpdaterModel::isConfigured(const QVariantMap& information) {
    QString feed = textEntry(information, feedURLKey);
    QString key = textEntry(information, publicKeyKey);
    return feed.startsWith(QStringLiteral("https://")) && key.toUcs4().size() == publicKeyLength;
}

UpdaterModel::UpdaterModel(const QVariantMap& information, UpdaterControllerMaker makeController,
                           QObject* parent)
    : UpdaterModelInterface(parent)
    , configured_(isConfigured(information)) {
    if (!configured_ || !makeController)
        return;
    controller_ = makeController();
    if (!controller_)
        return;
    // The flag may change on any thread: the value is handed to the GUI thread, where
    // it is stored only while the model still exists.
    QPointer<UpdaterModel> model(this);
    observation_ = controller_->observeCanCheckForUpdates([model](bool can) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [model, can] {
                if (model)
                    model->setCanCheck(can);
            },
            Qt::QueuedConnection);
    });
}

UpdaterModel::~UpdaterModel() {
    // The subscription ends while the controller it came from still exists.
    observation_.reset();
    controller_.reset();
}

void UpdaterModel::checkForUpdates() {
    if (controller_)
        controller_->checkForUpdates();
}

void UpdaterModel::setCanCheck(bool can) {
    if (can == canCheck_)
        return;
    canCheck_ = can;
    emit canCheckForUpdatesChanged();
}

} // namespace brevanto
