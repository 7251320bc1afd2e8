// Built only by the test build.ForbiddenIncludeFails, which expects this to fail:
// the engine layer sits below the window kit and must not reach Qt Widgets.
#include <QWidget>

int forbiddenIncludeCheck() { return 0; }
