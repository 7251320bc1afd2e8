#include "PrivateDesktop.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace fu::test {

namespace fs = std::filesystem;

PrivateDesktop::PrivateDesktop(const fs::path& folder) : folder_(folder) {
    // xdg-open reads a desktop file's command up to its first blank.
    if (folder.string().find(' ') != std::string::npos)
        throw std::invalid_argument("a private desktop's folder may hold no blank: " + folder.string());
    // The data and config homes and the system folders all lie under folder, so the machine's own
    // XDG folders are not searched.
    for (const char* sub : {"data/applications", "config", "system-data", "system-config"})
        fs::create_directories(folder / sub);
    fs::remove(folder / "release");
    set("XDG_DATA_HOME", (folder / "data").string());
    set("XDG_CONFIG_HOME", (folder / "config").string());
    set("XDG_DATA_DIRS", (folder / "system-data").string());
    set("XDG_CONFIG_DIRS", (folder / "system-config").string());
    set("XDG_CURRENT_DESKTOP", "X-Generic");
    // xdg-open asks a desktop file only where there is a display; the stand-ins draw no
    // window, so a display's name is all they need.
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) set("DISPLAY", ":fu-private-desktop");
    // Where no handler takes a hand-off, xdg-utils try the web browsers: none here.
    set("BROWSER", (folder / "no-browser").string());
    // Unsetting also records the old value, so the destructor puts MAILER back.
    unset("MAILER");
}

PrivateDesktop::~PrivateDesktop() {
    release();
    for (const auto& [name, value] : saved_) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

void PrivateDesktop::set(const std::string& name, const std::string& value) {
    // Only the first change of a name records its value; a second change of the same name must not
    // overwrite the value from before the object.
    if (!saved_.count(name)) {
        const char* old = std::getenv(name.c_str());
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    setenv(name.c_str(), value.c_str(), 1);
}

void PrivateDesktop::unset(const std::string& name) {
    if (!saved_.count(name)) {
        const char* old = std::getenv(name.c_str());
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    unsetenv(name.c_str());
}

void PrivateDesktop::release() { std::ofstream(folder_ / "release") << "go\n"; }

fs::path PrivateDesktop::registerHandler(const std::string& mimeType, const std::string& name, int exitCode,
                                         std::chrono::seconds answerAfter) {
    const fs::path program = folder_ / (name + ".sh");
    const fs::path record = folder_ / (name + ".args");
    const fs::path released = folder_ / "release";
    // The script records its pid, writes its arguments to a .part file and renames it, so a test
    // waiting for the record never reads it half written; it then waits up to answerAfter seconds,
    // stopping early when the release file appears or its own script is removed, and exits with
    // exitCode. With answerAfter 0 the loop never runs.
    std::ofstream(program) << "#!/bin/sh\necho $$ > '" << record.string() << ".pid'\n"
                           << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record.string() << ".part'\nmv '"
                           << record.string() << ".part' '" << record.string() << "'\n"
                           << "n=0\nwhile [ $n -lt " << answerAfter.count() << " ] && [ ! -e '" << released.string()
                           << "' ] && [ -e '" << program.string() << "' ]; do sleep 1; n=$((n+1)); done\nexit "
                           << exitCode << "\n";
    // owner_all makes the script executable, as the Exec line needs.
    fs::permissions(program, fs::perms::owner_all);
    // %u: a link (mailto:) as given; %f: a file's path.
    const char* field = mimeType.rfind("x-scheme-handler/", 0) == 0 ? "%u" : "%f";
    std::ofstream(folder_ / "data" / "applications" / (name + ".desktop"))
        << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << program.string() << " " << field
        << "\nMimeType=" << mimeType << ";\n";
    // defaults_ keeps every type registered and a later one for the same type replaces its entry;
    // the ofstream truncates mimeapps.list, so the whole list is rewritten from defaults_ each
    // time.
    defaults_[mimeType] = name + ".desktop";
    std::ofstream list(folder_ / "config" / "mimeapps.list");
    list << "[Default Applications]\n";
    for (const auto& [type, desktopFile] : defaults_) list << type << "=" << desktopFile << "\n";
    return record;
}

}  // namespace fu::test
