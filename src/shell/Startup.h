#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/forms/ControlArray.h"
#include "shared/PatternForm.h"

namespace fu::forms {
class CommandButton;
class Label;
}  // namespace fu::forms

// The start-up window, also the program's About box: who is logged in, the
// organisation's name and address from the settings row, and the program's version.
// Its OK runs the database checks and unloads it; unless the checks stopped the
// start-up, its Unload shows the main window (closing it by its frame does the same,
// without the checks).
class Startup : public PatternForm {
    Q_OBJECT
public:
    Startup();

    fu::forms::CommandButton* OKButton;
    fu::forms::Label* lblStatus;
    fu::forms::Label* lblCurrentUser;
    fu::forms::ControlArray<fu::forms::Label> lblOrganisation{"lblOrganisation"};
    fu::forms::Label* VersionLabel;
    fu::forms::ControlArray<fu::forms::Label> lblPrompt{"lblPrompt"};

    // State the database checks read and set while OK runs.
    bool ChecksStopped() const { return checksStopped_; }
    void setChecksStopped(bool stopped) { checksStopped_ = stopped; }
    bool BackupMade() const { return backupMade_; }
    void setBackupMade(bool made) { backupMade_ = made; }
    // Not yet (empty), true once the settings row is shown, false after Unload.
    std::optional<bool> SettingsLoaded() const { return settingsLoaded_; }

    // The status text of a check, shown at once.
    void ShowStatus(const std::string& text);

    // "major.minor.revision" in decimal without leading zeros.
    static std::string VersionText(int major, int minor, int revision);
    // The program's own version, as shown.
    static std::string ProgramVersionText();
    static int ProgramMajor();
    static int ProgramMinor();
    static int ProgramRevision();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;

private:
    void OKButton_Click();
    void LoadParameters();

    std::optional<bool> settingsLoaded_;
    bool checksStopped_ = false;
    bool backupMade_ = false;
};

// The database checks and schema upgrades that the start-up window's OK runs before the
// main window opens: version stamp, format conversion, upgrades, first-run clearing.
// They report their steps in the window's lblStatus, may set its BackupMade, and end in
// one of two ways. Declared with the window they work on, which calls them.
namespace StartupChecks {

enum class Outcome {
    Completed,  // the databases are ready: the main window opens
    Stopped,    // the start-up must not go on (no settings row, program out of date,
                // conversion refused): no main window
};

// Runs the checks for the start-up window (the installed checks, else the program's own).
Outcome RunDatabaseChecks(Startup& window);

// Replaces the checks (tests); an empty function restores the program's own.
void installDatabaseChecks(std::function<Outcome(Startup&)> checks);

}  // namespace StartupChecks
