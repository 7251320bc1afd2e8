/*
 * Gathers the program's start-up registration: each area's function registers its own window
 * classes by name, and the help viewer is given a placer for its window.
 */
#include "app/windows/ProgramWindows.h"

#include "assets/AssetWindows.h"
#include "assets/ChildWindows.h"
#include "ledger/LedgerWindows.h"
#include "ledger/PeriodWindows.h"
#include "platform/forms/Form.h"
#include "platform/forms/Screen.h"
#include "platform/system/HelpViewer.h"
#include "reference/ReferenceWindows.h"
#include "reports/ReportWindows.h"
#include "shell/AdminWindows.h"
#include "shell/LocationWindows.h"
#include "shell/ShellWindows.h"
#include "shell/TBLogon.h"

namespace ProgramWindows {

void registerAll() {
    // The login window opens the program; by name it is reached like every other.
    fu::forms::Forms::registerClass<TBLogon>("TBLogon");
    Shell::registerWindows();
    Shell::registerAdminWindows();
    Shell::registerLocationWindows();
    Shell::installLocateDataFile();
    Reference::registerWindows();
    Assets::registerWindows();
    Assets::registerChildWindows();
    Ledger::registerWindows();
    Ledger::registerPeriodWindows();
    Reports::registerWindows();
}

void installHelpWindowPlacement() {
    // The placer is installed once and receives each help window; it hands the bottom-right
    // placement to placeByFrame as the step to run, so the placement covers the frame.
    fu::sys::Help::setWindowPlacer([](QWidget& window) {
        fu::forms::Screen::placeByFrame(window, [&window] { fu::forms::Screen::placeBottomRight(window); });
    });
}

}  // namespace ProgramWindows
