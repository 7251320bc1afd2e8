#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace fu::test {

// A desktop of the test's own for the real xdg-utils (xdg-open, xdg-email): private XDG
// data and config folders, so none of the machine's handlers or defaults is seen, a
// generic desktop, and no web browser to fall back on. Handlers are registered the way
// a desktop registers them: a .desktop file in the data folder's "applications" and the
// default in the config folder's mimeapps.list. The environment is as it was once the
// object goes.
class PrivateDesktop {
public:
    explicit PrivateDesktop(const std::filesystem::path& folder);
    ~PrivateDesktop();
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    // Registers a stand-in program as the desktop's default for a MIME type
    // ("x-scheme-handler/mailto", "text/plain"). It writes its process id to the file
    // returned with ".pid" added and its arguments, one a line, to the file returned, then
    // takes `answerAfter` (really: it sleeps that long, or until release()) and ends with
    // exitCode. A later one for the same type replaces it.
    std::filesystem::path registerHandler(const std::string& mimeType, const std::string& name, int exitCode = 0,
                                          std::chrono::seconds answerAfter = std::chrono::seconds(0));
    // Lets every stand-in still taking its time end now (each within a second); the
    // desktop does so as it goes, so no stand-in outlives the test.
    void release();

private:
    void set(const std::string& name, const std::string& value);
    void unset(const std::string& name);

    std::filesystem::path folder_;
    std::map<std::string, std::optional<std::string>> saved_;
    std::map<std::string, std::string> defaults_;  // mimeapps.list: type -> desktop file
};

}  // namespace fu::test
