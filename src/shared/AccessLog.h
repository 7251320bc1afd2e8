#pragma once

namespace fu::forms {
class Form;
}

// The access log of the users database (who logged on at which workstation, and when
// the log-on ended) and the end of a run: every window's Unload reports here, and when
// the last window closes with a user logged in, the log-on row gets its end time.
namespace TollbrakenGlobals {

// Adds the log-on row of the logged-in user at this workstation, with the time in, and
// keeps its ID (AccessLogID). Called once, when the login succeeded. A failure is
// reported and leaves the row unwritten; nothing else is lost.
void WriteAccessLog();

// Called by every window's Unload with that window (the window kit releases the
// instance afterwards). When the closing window was the last one, the logged-in user is
// logged off. When every other window still loaded is hidden, each is shown and
// unloaded in turn, so no window stays loaded, invisible, after the closing one; that
// alone does not log off unless ForceLogOff is given.
void FormUnloading(fu::forms::Form& Form, bool ForceLogOff = false);

// Stamps the time out on this run's own log-on row, with the wait window showing
// "Logging Off...", and clears the help set-up. A run is logged off once.
void LogOff();

// Installs FormUnloading as the window kit's unload hook (at start-up).
void InstallFormUnloading();

}  // namespace TollbrakenGlobals
