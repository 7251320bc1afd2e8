// The program: it starts at the login window and ends when its last window has closed.
#include <QApplication>

#include "app/windows/ProgramWindows.h"
#include "platform/db/Engine.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/DriveList.h"
#include "platform/forms/FileOperationDialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/system/Drives.h"
#include "platform/system/Heap.h"
#include "platform/system/ProgramEnd.h"
#include "platform/system/SingleInstance.h"
#include "shared/AccessLog.h"
#include "shared/ReportRules.h"
#include "shell/TBLogon.h"

int main(int argc, char** argv) {
    fu::sys::keepFreedHeap();
    // Every window event runs behind the kit's boundary: an error nobody handled is
    // reported and the program goes on.
    fu::forms::Application app(argc, argv);
    QApplication::setOrganizationName("Tollbraken Software");
    QApplication::setApplicationName("Fleet Upkeep");
    fu::forms::setProgramTitle("Fleet Upkeep");

    fu::db::installEngineServices();
    fu::forms::setDriveRootsProvider([] { return fu::sys::driveRoots(); });
    fu::forms::installFileOperationDialogs();
    ProgramWindows::installHelpWindowPlacement();
    // The report engine measures the mileage reports' distances by the fleet's meter rule.
    ReportRules::InstallDistanceRule();
    // The program ends when no window is loaded any more, not when the last visible one
    // closes (a hidden loaded window keeps it running), and whichever way it ends, through
    // the kit's last steps, which give up the single-instance key among their clean-ups.
    fu::forms::Forms::quitWhenNoWindowLoaded();
    fu::sys::atProgramEnd([] { fu::sys::SingleInstance::release(); });
    // Also when the desktop's session ends the program from outside.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { fu::forms::Forms::finishProgram(); });
    TollbrakenGlobals::InstallFormUnloading();
    ProgramWindows::registerAll();

    // The login window is the whole start: a second copy hands over to the first in its
    // Load and ends there.
    auto& logon = fu::forms::Forms::get<TBLogon>();
    logon.Load();
    if (!logon.isLoaded()) return fu::forms::Forms::exitStatus();
    logon.Show(fu::forms::Modeless);

    return QApplication::exec();
}
