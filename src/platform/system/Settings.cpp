#include "platform/system/Settings.h"

#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace fu::sys::Settings {
namespace {

std::string& redirected() {
    static std::string folder;
    return folder;
}

std::unique_ptr<QSettings> open() {
    if (!redirected().empty()) {
        return std::make_unique<QSettings>(QString::fromStdString(redirected() + "/settings.ini"),
                                           QSettings::IniFormat);
    }
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Tollbraken Software",
                                       "Fleet Upkeep");
}

QString keyPath(const std::string& application, const std::string& section, const std::string& key) {
    return QString::fromStdString(application + "/" + section + "/" + key);
}

}  // namespace

std::string get(const std::string& application, const std::string& section, const std::string& key,
                const std::string& defaultValue) {
    auto s = open();
    const QVariant v = s->value(keyPath(application, section, key));
    if (!v.isValid()) return defaultValue;
    return v.toString().toStdString();
}

void save(const std::string& application, const std::string& section, const std::string& key,
          const std::string& value) {
    auto s = open();
    s->setValue(keyPath(application, section, key), QString::fromStdString(value));
    s->sync();
}

void remove(const std::string& application, const std::string& section, const std::string& key) {
    auto s = open();
    s->remove(keyPath(application, section, key));
    s->sync();
}

void setLocation(const std::string& folder) { redirected() = folder; }

std::string location() {
    if (!redirected().empty()) return redirected();
    return open()->fileName().toStdString();
}

}  // namespace fu::sys::Settings
