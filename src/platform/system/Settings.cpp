/*
 * Maps (application, section, key) triples onto a QSettings INI store. The store is opened anew
 * for every call, so a redirect by setLocation applies at once. Each name is escaped into one path
 * component before Qt sees it, and writes and removals sync to disk before returning.
 */
#include "platform/system/Settings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <memory>

namespace fu::sys::Settings {
namespace {

std::string& redirected() {
    static std::string folder;
    return folder;
}

// When redirected, the store is settings.ini in the given folder; otherwise it is the user-scope
// INI file that Qt places by organisation and application name.
std::unique_ptr<QSettings> open() {
    if (!redirected().empty()) {
        return std::make_unique<QSettings>(QString::fromStdString(redirected() + "/settings.ini"),
                                           QSettings::IniFormat);
    }
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Tollbraken Software",
                                       "Fleet Upkeep");
}

// QSettings reads "/" and "\" as group separators; a name holding one is escaped so
// that every (application, section, key) stays one value under its exact spelling.
QString component(const std::string& name) {
    QString out;
    for (const QChar c : QString::fromStdString(name)) {
        // "%" is escaped as well, so a name holding a literal "%2F" becomes "%252F" and cannot
        // meet the escaped form of "/"; "A/B" becomes "A%2FB".
        if (c == '%')
            out += "%25";
        else if (c == '/')
            out += "%2F";
        else if (c == '\\')
            out += "%5C";
        else
            out += c;
    }
    return out;
}

QString keyPath(const std::string& application, const std::string& section, const std::string& key) {
    // The application becomes the group and the section its subgroup.
    return component(application) + "/" + component(section) + "/" + component(key);
}

}  // namespace

std::string get(const std::string& application, const std::string& section, const std::string& key,
                const std::string& defaultValue) {
    auto s = open();
    const QVariant v = s->value(keyPath(application, section, key));
    // An absent value gives the default; a stored empty text is valid and comes back empty.
    if (!v.isValid()) return defaultValue;
    // A hand-edited value with an unquoted comma reads back as a list; it is still one text.
    if (v.metaType().id() == QMetaType::QStringList) return v.toStringList().join(", ").toStdString();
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
    const QString path = keyPath(application, section, key);
    // When there is nothing to remove, the file is left untouched, without a sync.
    if (!s->contains(path)) return;
    s->remove(path);
    s->sync();
}

bool exists(const std::string& application, const std::string& section, const std::string& key) {
    return open()->contains(keyPath(application, section, key));
}

void setLocation(const std::string& folder) { redirected() = folder; }

std::string location() {
    if (!redirected().empty()) return redirected();
    // Without a redirect, this is the absolute folder of the file QSettings chose.
    return QFileInfo(open()->fileName()).absolutePath().toStdString();
}

std::string filePath() { return open()->fileName().toStdString(); }

}  // namespace fu::sys::Settings
