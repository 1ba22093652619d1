#include "Model/IniPreferences.h"

#include "StorageIndex/IndexFiles.h"

#include <QFile>

namespace brevanto {

IniPreferences::IniPreferences(RawPath file)
    : file_(std::move(file))
    , settings_(std::make_unique<QSettings>(QFile::decodeName(QByteArray::fromStdString(file_.bytes())),
                                            QSettings::IniFormat)) {}

bool IniPreferences::isUsableSuiteName(std::string_view suite) {
    return !suite.empty() && suite != "." && suite != ".." && suite.find('/') == std::string_view::npos &&
           suite.find('\0') == std::string_view::npos;
}

RawPath IniPreferences::fileFor(const RawPath& configHome, std::optional<std::string_view> suite) {
    RawPath folder = configHome.appending("Brevanto");
    if (suite && isUsableSuiteName(*suite))
        return folder.appending(std::string(*suite) + ".ini");
    return folder.appending("Brevanto.ini");
}

QVariant IniPreferences::value(const QString& key) const {
    return settings_->value(key);
}

void IniPreferences::setValue(const QString& key, const QVariant& value) {
    prepareFile();
    settings_->setValue(key, value);
    settings_->sync();
}

void IniPreferences::remove(const QString& key) {
    if (!settings_->contains(key))
        return;
    prepareFile();
    settings_->remove(key);
    settings_->sync();
}

void IniPreferences::prepareFile() {
    // A folder or file that cannot be made leaves the write to QSettings, which keeps
    // the value for this run; no read or write of a preference reports a failure.
    if (auto folder = file_.parent())
        (void)IndexFiles::createFolders(*folder);
    (void)IndexFiles::createPrivateFile(file_);
}

} // namespace brevanto
