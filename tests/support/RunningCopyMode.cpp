/*
 * Plays an already running copy: a line is read from descriptor 0 only when the notifier finds it
 * readable, so the Qt event loop keeps serving SingleInstance's activation requests between
 * commands. Each activation adds one to a count the test can ask for.
 */
#include "RunningCopyMode.h"

#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>

#include <string>

#include "HelperProcess.h"
#include "platform/system/SingleInstance.h"

namespace fu::test {
namespace {

int serveRunningCopy(HelperIO& io) {
    int activations = 0;
    QEventLoop loop;
    QSocketNotifier commands(0, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &loop, [&] {
        const auto line = io.readLine();
        // End of input or quit leaves the loop; only quit answers bye.
        if (!line || *line == "quit") {
            if (line) io.writeLine("bye");
            loop.quit();
            return;
        }
        if (line->rfind("claim ", 0) == 0) {
            const bool mine = fu::sys::SingleInstance::claim(line->substr(6), [&activations] { ++activations; });
            io.writeLine(mine ? "claimed" : "refused");
        } else if (*line == "activations") {
            io.writeLine(std::to_string(activations));
        } else {
            io.writeLine("unknown " + *line);
        }
    });
    loop.exec();
    // The claim is given up after the loop, before the helper exits.
    fu::sys::SingleInstance::release();
    return 0;
}

const bool registered = registerHelperMode("running copy", serveRunningCopy);

}  // namespace

const char* const kRunningCopyMode = registered ? "running copy" : "";

}  // namespace fu::test
