// Opens one window of the program on a real display and saves a picture of it:
//   fu-formshot --form frmKitShowcase --out window.png
//   fu-formshot --form mnuKD --data <folder with the delivered databases> --out menu.png
//   fu-formshot --form frmInventoryMaint --data <folder> --row 4 --out asset.png
//   fu-formshot --form ReportForm --data <folder> --out report.png
//     (the report window with the request of the Inventory by Class menu item)
//   fu-formshot --form frmDivisionMaint --via frmDivisionList --data <folder> --out division.png
//     (a detail window is reached through its list, on the list's row given by --row;
//     the asset and transaction windows' lists are known without --via)
//   fu-formshot --form frmMaintTaskMaint --id 3 --data <folder> --out line.png
//     (a detail window opened on its own, as its opener opens it for the row of that ID)
//   fu-formshot --form ListEntryDetail --data <folder> --row 1 --out entry.png
//     (a lookup list's window and its entries' are reached from the lists' list, on
//     the list of --row; an entry's window shows the list's first entry)
//   fu-formshot --form HelpViewer --out help.png
//     (the help window at its contents page, opened as the main window's Help menu opens it)
//   fu-formshot --text-file <file> --out text.png
//     (the program's own window on a text file, as it shows one the desktop cannot)
//   fu-formshot --report <definition.rpt> --data <folder> --out preview.png
//     (the report engine's preview window of that definition on the folder's KD.MDB,
//     opened as the report window opens it: 75% of the screen's width, 90% of its height)
//   fu-formshot --wait "Compacting Fleet Upkeep Data Base" --data <folder> --out wait.png
//     (the wait window, shown as long work shows it: its caption and text, painted at once)
//   fu-formshot --progress --data <folder> --out copy.png
//     (the file copy's progress window, as the CD install shows it)
//   fu-formshot --box message --out box.png, fu-formshot --box input --out box.png
//     (a question box and an input box of the program)
//   fu-formshot --list
//     (prints the name of every window class the program registers, one a line)
// With --framed (tests/tools/wm-shot.sh gives it), a window manager frames the window:
// the picture is taken once the frame is there.
// With --controls <file>, every control of the window is also written to that file, one
// line each in creation order (name, kind, container, place and size in twips, TabIndex,
// whether Tab stops there, enabled and shown, maximum length, format, value, a combo's
// number of items, an option button's state), then the focus chain Tab follows and the
// control the window opened with the focus in: a window converted to another way of
// declaring its controls is compared before and after with diff.
// With --data, the program's own windows see that folder as the data folder and a
// logged-on administrator "Admin" at workstation "WORKSTATION1" (settings kept in a
// private folder under it), as after a log-on.
// Run it under Xvfb with tests/tools/xvfb-shot.sh. The window is grabbed from the
// screen by Qt itself, frame and all as the X server has it. It prints the picture's
// name and size, then the window's frame and the screen's available area as
// "frame x y width height client x y width height area x y width height", in pixels.
#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "KitShowcase.h"
#include "app/windows/ProgramWindows.h"
#include "platform/db/Session.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Control.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileOperationDialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/print/PrintEngine.h"
#include "platform/print/TextFileWindow.h"
#include "platform/system/FileOperationUi.h"
#include "platform/system/Settings.h"
#include "platform/system/SettingsCatalog.h"
#include "reference/ListsList.h"
#include "reference/ListsMaint.h"
#include "reports/frmCriteriaMaint.h"
#include "shared/DetailProperties.h"
#include "shared/KDGlobals.h"
#include "shared/ListFormBase.h"
#include "shared/SharedHooks.h"
#include "shared/TollbrakenGlobals.h"
#include "shell/Help.h"

namespace {

// Every window class this helper can show, by name: the program's, as the program
// registers them, and the kit's showcase.
void registerWindows() {
    fu::forms::Forms::registerClass<fu::forms::tools::frmKitShowcase>("frmKitShowcase");
    ProgramWindows::registerAll();
    ProgramWindows::installHelpWindowPlacement();
}

// The state a log-on leaves behind, on the given data folder.
bool logOnTo(const std::string& folder) {
    namespace catalog = fu::sys::SettingsCatalog;
    fu::sys::Settings::setLocation(folder + "/.formshot-settings");
    catalog::write(catalog::DataPath, folder);
    catalog::write(catalog::WorkstationName, "WORKSTATION1");
    catalog::write(catalog::Initialized, "Yes");
    namespace G = TollbrakenGlobals;
    G::SetDataSourceType("KD");
    if (!G::BuildConnections("KD")) return false;
    G::CurrentUserName = "Admin";
    G::CurrentUserID = 1;
    G::IsAdministrator = true;
    G::WorkstationName = "WORKSTATION1";
    G::CurrentWorkstationID = 1;
    G::LoggedIn = true;
    // The organisation's name, as the start-up window reads it (a report heading).
    try {
        auto session = fu::db::Session::open(G::MainDBPath, fu::db::OpenOptions{});
        auto c = session->query("SELECT [Licensee] FROM [Parameters] WHERE [ID] = 1", {}, fu::db::CursorKind::Snapshot);
        if (c.size() > 0)
            if (const auto row = c.row(0); row && !row->empty()) KDGlobals::OrganisationName = row->front().toText();
    } catch (const std::exception&) {
    }
    return true;
}

// A control's name as the window's code names it: "Label4(2)" for an element of an array.
std::string controlName(const fu::forms::Control& c) {
    return c.Index() < 0 ? c.Name() : c.Name() + "(" + std::to_string(c.Index()) + ")";
}

// What a control shows or holds, as one quoted text.
std::string controlValue(QWidget* w) {
    using namespace fu::forms;
    if (auto* t = qobject_cast<TextBox*>(w))
        return "max=" + std::to_string(t->MaxLength()) + " text=\"" + t->Text() + "\"";
    if (auto* m = qobject_cast<MaskedBox*>(w))
        return "format=\"" + m->Format() + "\" text=\"" + m->Text() + "\" shown=\"" + m->DisplayText() + "\"";
    if (auto* l = qobject_cast<Label*>(w)) return "caption=\"" + l->Caption() + "\"";
    if (auto* k = qobject_cast<CheckBox*>(w))
        return "caption=\"" + k->Caption() + "\" value=" + std::to_string(static_cast<int>(k->Value()));
    if (auto* b = qobject_cast<CommandButton*>(w)) return "caption=\"" + b->Caption() + "\"";
    if (auto* f = qobject_cast<Frame*>(w)) return "caption=\"" + f->Caption() + "\"";
    if (auto* d = qobject_cast<DataCombo*>(w)) return "bound=\"" + d->BoundText() + "\" text=\"" + d->Text() + "\"";
    if (auto* b = qobject_cast<ComboBox*>(w))
        return "items=" + std::to_string(b->count()) + " text=\"" + b->Text() + "\"";
    if (auto* o = qobject_cast<OptionButton*>(w))
        return "caption=\"" + o->Caption() + "\" value=" + std::to_string(static_cast<int>(o->Value()));
    return {};
}

// Every control of the window and the focus chain, for --controls.
bool writeControls(QWidget* window, const std::string& path) {
    std::ofstream out(path);
    for (fu::forms::Control* c : fu::forms::controlsOf(window)) {
        QWidget* w = c->widget();
        fu::forms::Control* container = nullptr;
        for (QWidget* p = w->parentWidget(); p && p != window && !container; p = p->parentWidget())
            container = fu::forms::asControl(p);
        out << controlName(*c) << " kind=" << static_cast<int>(c->kind())
            << " in=" << (container ? controlName(*container) : std::string("-")) << " at=" << c->Left() << ","
            << c->Top() << " size=" << c->Width() << "x" << c->Height() << " tab=" << c->TabIndex()
            << " stop=" << c->TabStop() << " focus=" << static_cast<int>(w->focusPolicy())
            << " enabled=" << w->isEnabled() << " shown=" << w->isVisibleTo(window) << " " << controlValue(w) << "\n";
    }
    out << "focus chain:";
    auto* form = qobject_cast<fu::forms::Form*>(window);
    QWidget* start = form ? form->client() : window;
    QWidget* w = start->nextInFocusChain();
    for (int i = 0; w && w != start && i < 500; ++i, w = w->nextInFocusChain()) {
        fu::forms::Control* c = nullptr;
        for (QWidget* p = w; p && p != window && !c; p = p->parentWidget()) c = fu::forms::asControl(p);
        if (c && (w->focusPolicy() & Qt::TabFocus)) out << " " << controlName(*c);
    }
    out << "\n";
    // Where the window opened with the focus.
    fu::forms::Control* focused = nullptr;
    for (QWidget* p = QApplication::focusWidget(); p && p != window && !focused; p = p->parentWidget())
        focused = fu::forms::asControl(p);
    out << "focus: " << (focused ? controlName(*focused) : std::string("-")) << "\n";
    return static_cast<bool>(out);
}

// The shown top-level window of that object name, or nullptr.
QWidget* visibleTopLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
}

// Lets the program run until the condition holds, for at most 20 seconds.
template <class Condition>
void waitFor(Condition done) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000 && !done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// Shows a list window and waits until its grid holds the row (0-based), then puts the
// grid on it. The list reads its rows when it becomes active, which a window manager may
// take a moment to grant.
void showRows(fu::forms::Form& list, fu::forms::DataGrid* grid, int row) {
    list.Show();
    QElapsedTimer waited;
    waited.start();
    bool cameBack = false;
    while (waited.elapsed() < 20000 && (!grid || grid->RowCount() <= row)) {
        // A window manager may activate the list before the program counts it as
        // shown; the user's way out is to go to another window and come back.
        if (!cameBack && waited.elapsed() > 2000) {
            cameBack = true;
            if (auto* other = fu::forms::Forms::open("frmKitShowcase")) {
                other->Show();
                other->activateWindow();
                for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                other->Unload();
            }
        }
        list.activateWindow();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    if (grid && grid->RowCount() > row) grid->setRow(row);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::string formName = "frmKitShowcase";
    std::string out = "window.png";
    std::string data;
    std::string report;
    std::string via;
    std::string textFile;
    std::string controls;
    std::string wait;
    std::string box;
    bool progress = false;
    bool list = false;
    bool framedByManager = false;
    int row = 0;
    long id = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--progress") progress = true;
        if (std::string(argv[i]) == "--list") list = true;
        if (std::string(argv[i]) == "--framed") framedByManager = true;
    }
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--form")
            formName = argv[++i];
        else if (a == "--out")
            out = argv[++i];
        else if (a == "--data")
            data = argv[++i];
        else if (a == "--row")
            row = std::stoi(argv[++i]);
        else if (a == "--report")
            report = argv[++i];
        else if (a == "--via")
            via = argv[++i];
        else if (a == "--text-file")
            textFile = argv[++i];
        else if (a == "--controls")
            controls = argv[++i];
        else if (a == "--id")
            id = std::stol(argv[++i]);
        else if (a == "--wait")
            wait = argv[++i];
        else if (a == "--box")
            box = argv[++i];
    }
    fu::forms::setProgramTitle("Fleet Upkeep");
    // A tool run by tests never waits for ever: a message box nobody answers (one the
    // window showed on opening) ends it, naming the windows on the screen.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        std::fprintf(stderr, "gave up waiting; windows on the screen:");
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) {
                const auto* box = qobject_cast<QMessageBox*>(w);
                std::fprintf(stderr, " \"%s\"%s%s", w->windowTitle().toStdString().c_str(), box ? ": " : "",
                             box ? box->text().toStdString().c_str() : "");
            }
        std::fprintf(stderr, "\n");
        std::_Exit(5);
    });
    watchdog.start(45000);
    registerWindows();
    if (list) {
        for (const std::string& name : fu::forms::Forms::registeredNames())
            if (name != "frmKitShowcase") std::printf("%s\n", name.c_str());
        return 0;
    }
    if (!data.empty() && !logOnTo(data)) {
        std::fprintf(stderr, "no databases in %s\n", data.c_str());
        return 2;
    }
    QWidget* target = nullptr;
    // A window that opens a moment after the start (a box, the progress window) is found
    // by the poll below.
    std::function<QWidget*()> find;
    std::unique_ptr<fu::sys::ProgressWindow> copying;
    if (progress) {
        // The file copy's progress window, as the CD install shows it.
        fu::forms::installFileOperationDialogs();
        copying = fu::sys::fileOperationUi().openProgress(
            "Copying...", "From '/media/cdrom/KD Initialized Data Files' to '" + data + "'\nKD.MDB");
        find = [] { return visibleTopLevel("FileOperationProgress"); };
    } else if (!box.empty()) {
        // A message box or an input box of the program, over no window.
        QTimer::singleShot(0, [box] {
            if (box == "input")
                fu::forms::InputBox("Enter the new Asset ID:", "Rename Asset");
            else
                fu::forms::MsgBox("Are you sure you want to delete this record?",
                                  fu::forms::MbYesNo | fu::forms::MbQuestion);
        });
        find = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && (qobject_cast<QMessageBox*>(w) || qobject_cast<QInputDialog*>(w))) return w;
            return static_cast<QWidget*>(nullptr);
        };
    } else if (!textFile.empty()) {
        std::ifstream in(textFile, std::ios::binary);
        auto* window = new fu::print::TextFileWindow(
            textFile, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        window->show();
        target = window;
    } else if (!report.empty()) {
        // The report engine's preview, set up as the report window sets it up.
        namespace pe = fu::print;
        std::int16_t job = 0;
        if (!pe::PEOpenEngine() || !(job = pe::PEOpenPrintJob(report))) {
            std::fprintf(stderr, "cannot open %s\n", report.c_str());
            return 2;
        }
        pe::PETableLocation location;
        location.Location = data + "/KD.MDB";
        for (std::int16_t i = 0; i < pe::PEGetNTables(job); ++i) pe::PESetNthTableLocation(job, i, location);
        pe::PEWindowOptions options;
        options.hasZoomControl = 0;
        options.hasCloseButton = 0;
        pe::PESetWindowOptions(job, options);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        pe::PEOutputToWindow(job, "Inventory By Class Listing", 1, 1, screen.width() * 3 / 4, screen.height() * 9 / 10,
                             0, 0);
        pe::PEShowPrintControls(job, 1);
        if (!pe::PEStartPrintJob(job, 1)) {
            std::fprintf(stderr, "the report could not run\n");
            return 2;
        }
        target = visibleTopLevel("ReportPreview");
        if (!target) return 2;
    } else if (!wait.empty()) {
        // The wait window, as long work shows it: with its caption and text, painted at once.
        SharedHooks::waitWindow().show(wait, "Please wait...");
        target = fu::forms::Forms::loadedByName("frmMessage");
        if (!target) return 2;
    } else if (formName == "HelpViewer") {
        ShellHelp::InitHelp(0);
        ShellHelp::ShowHelpContents();
        target = visibleTopLevel("HelpViewer");
        if (!target) {
            std::fprintf(stderr, "the help window did not open\n");
            return 2;
        }
    } else {
        // A detail window is shown as its user reaches it: from its list, on the list's row
        // given by --row (0-based).
        // The saved-query windows belong to a report request: the inventory listing's.
        const bool queryWindow = formName == "frmCriteriaList" || formName == "frmCriteriaMaint" ||
                                 formName == "frmSelectMaint" || formName == "frmSortMaint";
        if (queryWindow) KDGlobals::RunReportLauncher("KD_RptInventory");
        const bool listWindow = formName == "ListsMaint" || formName == "ListEntryDetail";
        const std::string viaList = !via.empty()                                   ? via
                                    : formName == "frmInventoryMaint"              ? "frmInventoryList"
                                    : formName == "frmTransactionMaint"            ? "frmTransactionList"
                                    : queryWindow && formName != "frmCriteriaList" ? "frmCriteriaList"
                                                                                   : "";
        if (!viaList.empty()) {
            auto* list = dynamic_cast<ListFormBase*>(fu::forms::Forms::open(viaList));
            if (!list) return 2;
            showRows(*list, list->findChild<fu::forms::DataGrid*>(), row);
            list->Edit();
            for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
            // A line editor is reached from its query's grid.
            if (auto* query = dynamic_cast<frmCriteriaMaint*>(fu::forms::Forms::loadedByName("frmCriteriaMaint"))) {
                // The query's grids read their lines at its first activation.
                fu::forms::DataGrid* lines = formName == "frmSortMaint" ? query->SortGrid : query->SelectGrid;
                waitFor([lines] { return lines->RowCount() > 0; });
                if (formName == "frmSelectMaint") query->UpdateSelect();
                if (formName == "frmSortMaint") query->UpdateSort();
                for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
            }
        }
        // A lookup list's entries are reached from the lists' list, on the list of --row;
        // an entry's window on the first entry of that list.
        if (listWindow) {
            auto* lists = dynamic_cast<ListsList*>(fu::forms::Forms::open("ListsList"));
            if (!lists) return 2;
            showRows(*lists, lists->ApplicationListGrid, row);
            lists->OpenEntries();
            for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
            auto* entries = dynamic_cast<ListsMaint*>(fu::forms::Forms::loadedByName("ListsMaint"));
            if (!entries) return 2;
            if (formName == "ListEntryDetail") {
                showRows(*entries, entries->ListEntriesGrid, 0);
                entries->EditEntry();
                for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
            }
        }
        // The report window is shown as its menu item shows it, with the inventory by
        // class listing's request.
        if (formName == "ReportForm") KDGlobals::RunReportLauncher("KD_RptInventoryClass");
        const bool reached = !viaList.empty() || listWindow || formName == "ReportForm";
        fu::forms::Form* form = reached ? fu::forms::Forms::loadedByName(formName) : fu::forms::Forms::open(formName);
        if (!form) {
            std::fprintf(stderr, "no window class named %s\n", formName.c_str());
            return 2;
        }
        if (id >= 0) {
            auto* detail = dynamic_cast<DetailProperties*>(form);
            if (!detail) {
                std::fprintf(stderr, "%s takes no ID\n", formName.c_str());
                return 2;
            }
            detail->setDataID(id);
        }
        form->Show();
        target = form;
    }

    int rc = 1;
    int tries = 0;
    int waited = 0;
    QTimer poll;
    const auto giveUp = [&](const char* why) {
        poll.stop();
        std::fprintf(stderr, "gave up: %s\n", why);
        app.exit(3);
    };
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!target && find) target = find();
        if (!target) {
            if (++waited > 1000) giveUp("the window was never shown");
            return;
        }
        QWindow* w = target->windowHandle();
        // Exposed (and framed, where a window manager frames it: it does so a moment after
        // the window is mapped), then a few more turns of the event loop so the first
        // paint is done.
        // The window system's own word on the frame (the widget's copy of it is brought up to
        // date only when the window next moves or changes size).
        const bool framed = w && w->frameGeometry().height() > w->geometry().height();
        if (!w || !w->isExposed() || (framedByManager && !framed) || ++tries < 25) {
            if (++waited > 1000)
                giveUp(!w || !w->isExposed() ? "the window never reached the screen" : "the window was never framed");
            return;
        }
        poll.stop();
        target->repaint();
        QCoreApplication::processEvents();
        const QRect frame = w->frameGeometry();
        QPixmap shot = w->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        if (shot.isNull() || !shot.save(QString::fromStdString(out), "PNG")) {
            std::fprintf(stderr, "could not save %s\n", out.c_str());
            app.exit(4);
            return;
        }
        std::printf("%s %dx%d\n", out.c_str(), shot.width(), shot.height());
        if (!controls.empty() && !writeControls(target, controls)) {
            std::fprintf(stderr, "could not write %s\n", controls.c_str());
            app.exit(4);
            return;
        }
        const QRect area = w->screen()->availableGeometry();
        const QRect client = w->geometry();
        std::printf("frame %d %d %d %d client %d %d %d %d area %d %d %d %d\n", frame.x(), frame.y(), frame.width(),
                    frame.height(), client.x(), client.y(), client.width(), client.height(), area.x(), area.y(),
                    area.width(), area.height());
        rc = 0;
        app.exit(0);
    });
    poll.start(20);
    const int loop = app.exec();
    fu::print::PECloseEngine();
    fu::forms::Forms::releaseAll();
    return loop != 0 ? loop : rc;
}
