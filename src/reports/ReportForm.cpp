/*
 * Runs the report parameters window. Form_Activate fills the four title lines, either from the
 * Parameters row or from defaults, and opens the print engine. Proceed opens a print job for
 * ReportFile, sets its output, formulas, table locations, selection, sort and section options, and
 * starts it. For screen output it then waits until the preview closes before closing the job and
 * unloading the window. Unload closes the engine only if this window opened it, then deletes a
 * non-permanent select-and-sort query. engineOpen_, waiting_, preview_ and selectionGiven_ carry
 * state between these handlers.
 */
#include "reports/ReportForm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <memory>
#include <set>

#include "platform/db/ado/Ado.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Layout.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/print/Formula.h"
#include "platform/print/PreviewWindow.h"
#include "platform/print/PrintEngine.h"
#include "platform/print/PrintEngineErrors.h"
#include "platform/print/ReportPrinters.h"
#include "platform/system/RuntimeError.h"
#include "reports/ReportRequest.h"
#include "shared/DetailProperties.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/KDGlobals.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;
using namespace fu::print;
using namespace ReportRequest;

namespace {

// Strips only spaces from both ends; for example "  {T.A} " gives "{T.A}", and an all-blank string
// gives "".
std::string trimBlanks(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// A tail longer than s gives false rather than a negative offset.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// clang-format off
constexpr Place kPlaces[] = {
    // In the Tab order: the outputs, the buttons, the title lines, Summary Only.
    // control            left   top  width height
    {"Frame2",            4920,   840,  1575,  1695},
    {"Option1",            120,   360,  1215,   255},   // the outputs, in Frame2
    {"Option2",            120,   720,  1215,   255},
    {"Option3",            120,  1080,  1215,   255},
    {"ProceedButton",     4560,   180,   900,   300},
    {"CancelButton",      5610,   180,   900,   300},
    {"SelectButton",      2640,   180,  1350,   300},
    {"Frame1",             360,   840,  3975,  1695},
    {"Text1(0)",           120,   240,  3675,   315},   // the title lines, in Frame1
    {"Text1(1)",           120,   555,  3675,   315},
    {"Text1(2)",           120,   870,  3675,   315},
    {"Text1(3)",           120,  1185,  3675,   315},
    {"Check1",             360,   180,  1725,   300},
};
// clang-format on

std::set<QWidget*> openPreviews() {
    // Collects the preview windows that are visible now. Proceed compares this set before and
    // after starting the job to find the window the job opened.
    std::set<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<PreviewWindow*>(w) && w->isVisible()) found.insert(w);
    return found;
}

}  // namespace

// Builds the controls, sizes the window and places them from kPlaces, with the title boxes and
// option buttons inside their frames, then connects the three buttons.
ReportForm::ReportForm() : PatternForm("ReportForm") {
    setCaption("Report Parameters");
    Check1 = add<CheckBox>("Check1");
    Check1->setCaption("Summary Only");
    SelectButton = add<CommandButton>("SelectButton");
    SelectButton->setCaption("&Select and Sort");
    ProceedButton = add<CommandButton>("ProceedButton");
    ProceedButton->setCaption("&Proceed");
    ProceedButton->setDefault(true);
    ProceedButton->setToolTip(QString::fromStdString("Click here to start generating the report."));
    CancelButton = add<CommandButton>("CancelButton");
    CancelButton->setCaption("Cancel");
    CancelButton->setCancel(true);
    CancelButton->setToolTip(QString::fromStdString("Click here if you don't want the start the report at this time."));

    Frame1 = add<Frame>("Frame1");
    Frame1->setCaption("Report Title Lines");
    for (int i = 0; i < 4; ++i) {
        Text1[i] = add<TextBox>("Text1", Frame1);
        Text1[i]->setIndex(i);
        Text1[i]->setFont(QFont("Arial"));
    }
    Frame2 = add<Frame>("Frame2");
    Frame2->setCaption("&Output To... ");
    Option1 = add<OptionButton>("Option1", Frame2);
    Option1->setCaption("Screen");
    Option2 = add<OptionButton>("Option2", Frame2);
    Option2->setCaption("Printer");
    Option3 = add<OptionButton>("Option3", Frame2);
    Option3->setCaption("e-mail");
    // The client area of 6720 x 2745 twips plus the window's frame.
    Move(Left(), Top(), 6840, 3150);
    // Each control is moved to its left, top, width and height in twips from kPlaces, measured
    // within its frame where it has one.
    placeControls(*this, kPlaces);

    connect(ProceedButton, &CommandButton::Click, this, [this] { ProceedButton_Click(); });
    connect(CancelButton, &CommandButton::Click, this, [this] { CancelButton_Click(); });
    connect(SelectButton, &CommandButton::Click, this, [this] { SelectButton_Click(); });
}

// Resets per-load state. A query ID of 0 means no saved query, so ShowQueryDescription and
// DeleteTemporaryQuery do nothing.
void ReportForm::Form_Initialize() {
    ReportQueryID = 0;
    engineOpen_ = false;
    UseAddress = false;
    SectionPageBreak = false;
    for (auto& t : Title) t.clear();
    for (auto& a : Aux) a.clear();
}

void ReportForm::Form_Load() {
    PatternForm::Form_Load();
    Check1->setValue(Unchecked);
    Option1->setValue(true);
    // Select and Sort is offered only when the criteria list window is registered.
    SelectButton->setEnabled(SelectAndSortAvailable());
}

bool ReportForm::SelectAndSortAvailable() { return Forms::isRegistered("frmCriteriaList"); }

void ReportForm::Form_Activate() {
    try {
        setCaption(ReportTitle);
        if (UseAddress)
            FillAddressTitles();
        else
            FillDefaultTitles();
        // A selection supplied with the request makes SelectButton_Click refuse the user's own
        // criteria.
        selectionGiven_ = !ReportSelection.empty();
        // A result of 0 means the engine is unavailable. engineOpen_ stays false, so Form_Unload
        // does not call PECloseEngine for it.
        if (PEOpenEngine() == 0) {
            engineOpen_ = false;
            MsgBox(kEngineNotAvailable, MbOKOnly);
            Unload();
            return;
        }
        engineOpen_ = true;
        ShowQueryDescription();
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
    }
}

void ReportForm::FillDefaultTitles() {
    const std::string defaults[4] = {ReportTitle, KDGlobals::OrganisationName, "", ""};
    for (int i = 0; i < 4; ++i) Text1[i]->setText(Title[i].empty() ? defaults[i] : Title[i]);
}

// Falls back to the default titles when the main database cannot be opened or has no Parameters
// row with ID 1.
void ReportForm::FillAddressTitles() {
    GenericTools::AdoObjects objects;
    auto& conn = objects.conn;
    conn = std::make_shared<fu::ado::Connection>();
    if (!GenericADO::OpenConnection(conn, TollbrakenGlobals::MainConnect, false)) {
        FillDefaultTitles();
        return;
    }
    auto& rs = objects.rs;
    rs = std::make_shared<fu::ado::Recordset>();
    rs->Open("SELECT * FROM [Parameters] WHERE [ID] = 1", conn, fu::ado::adOpenKeyset, fu::ado::adLockReadOnly);
    if (rs->Eof()) {
        FillDefaultTitles();
    } else {
        int line = 0;
        for (const char* field : {"Licensee", "Address Line 1", "Address Line 2", "Contact Phone"}) {
            const fu::db::Variant v = rs->Fields(field).Value();
            if (v.isNull() || v.toText().empty() || line > 3) continue;
            Text1[line++]->setText(v.toText());
        }
    }
}

void ReportForm::ShowQueryDescription() {
    if (!Text1[2]->Text().empty() || ReportQueryID == 0) return;
    GenericTools::AdoObjects objects;
    auto& conn = objects.conn;
    conn = std::make_shared<fu::ado::Connection>();
    if (!GenericADO::OpenConnection(conn, TollbrakenGlobals::QueriesConnect, false)) return;
    auto& rs = objects.rs;
    rs = std::make_shared<fu::ado::Recordset>();
    rs->Open("SELECT * FROM [Select and Sort Queries] WHERE [ID] = " + std::to_string(ReportQueryID), conn,
             fu::ado::adOpenKeyset, fu::ado::adLockReadOnly);
    if (!rs->Eof()) {
        const fu::db::Variant d = rs->Fields("Description").Value();
        if (!d.isNull()) Text1[2]->setText(d.toText());
    }
}

// Opens the criteria list for this report when no selection was given with the request.
void ReportForm::SelectButton_Click() {
    if (selectionGiven_) {
        MsgBox("You cannot specify your own select criteria.", MbOKOnly);
        return;
    }
    HourglassScope hourglass;
    Form* list = Forms::open("frmCriteriaList");
    // If the window cannot be opened, nothing further happens.
    if (!list) return;
    list->Load();
    // Only a window that implements DetailProperties is told the report file.
    if (auto* props = dynamic_cast<DetailProperties*>(list)) props->setReportID(ReportFile);
    // Shown modeless, so the parameters window stays usable alongside it.
    list->Show(Modeless);
}

void ReportForm::CancelButton_Click() {
    // Ignored while a preview is open and the job is still running.
    if (waiting_) return;
    Unload();
}

void ReportForm::ProceedButton_Click() {
    if (waiting_) return;
    // self becomes null if the window is destroyed while the engine or a message box runs events.
    // The steps after such calls check it before using any member.
    QPointer<ReportForm> self(this);
    std::int16_t job = 0;
    try {
        ReportTitle = Text1[0]->Text();
        job = PEOpenPrintJob(ReportFile);
        if (job == 0) {
            ShowPrintEngineError(job);
        } else {
            PrepareReportJob(job);
            // A failure to discard saved data is reported, but the job goes on.
            if (PEDiscardSavedData(job) == 0) ShowPrintEngineError(job);
            bool ran = false;
            // If the selection formula is refused, sorting, section options and the start are
            // skipped, but the job is still closed.
            if (PESetSelectionFormula(job, ReportSelection) == 0) {
                ShowPrintEngineError(job);
            } else {
                std::int32_t handle = 0;
                std::int16_t length = 0;
                if (PEGetSelectionFormula(job, handle, length) == 0) {
                    ShowPrintEngineError(job);
                } else {
                    std::string buffer(static_cast<std::size_t>(length > 0 ? length : 0), ' ');
                    if (PEGetHandleString(handle, buffer, length) == 0) ShowPrintEngineError(job);
                }
                SetJobSortFields(job);
                SetJobSectionOptions(job);
                // The snapshot is taken just before the start. Any preview window that appears
                // after it becomes preview_; if several appear, the last one iterated is kept.
                const std::set<QWidget*> before = openPreviews();
                if (PEStartPrintJob(job, 1) == 0) {
                    MsgBox("'" + ReportTitle + "' could not be printed.", MbOKOnly);
                    ShowPrintEngineError(job);
                } else {
                    ran = true;
                    for (QWidget* w : openPreviews())
                        if (!before.count(w)) preview_ = w;
                }
            }
            // Only screen output waits for its window. Printer and e-mail output are closed as
            // soon as they start.
            if (ran && Option1->Value()) WaitForPreview(job);
            if (!self) return;
            PEClosePrintJob(job);
        }
    } catch (const fu::sys::RuntimeError& e) {
        // On an error, the wait flag is cleared and an opened job is closed before the error is
        // reported; the window is then unloaded below.
        if (!self) return;
        waiting_ = false;
        if (job != 0) PEClosePrintJob(job);
        GenericTools::ReportError(e);
    }
    // The window unloads after every Proceed attempt, successful or not, unless it was already
    // unloaded.
    if (self && isLoaded()) Unload();
}

// Disables the controls and blocks in PEWaitForWindowClose until the preview closes. Meanwhile
// waiting_ makes Proceed, Cancel and the close box do nothing.
void ReportForm::WaitForPreview(std::int16_t job) {
    QPointer<ReportForm> self(this);
    waiting_ = true;
    SetControlsEnabled(false);
    PEWaitForWindowClose(job);
    if (!self) return;
    waiting_ = false;
    preview_ = nullptr;
    SetControlsEnabled(true);
}

void ReportForm::SetControlsEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{Check1, ProceedButton, CancelButton, Frame1, Frame2})
        w->setEnabled(enabled);
    // Select and Sort follows the same availability rule as in Form_Load.
    SelectButton->setEnabled(enabled && SelectAndSortAvailable());
}

// Brings the running job's preview to the front. Returns false when no wait is in progress or no
// preview window was found.
bool ReportForm::RaisePreview() {
    if (!waiting_ || !preview_) return false;
    preview_->show();
    preview_->raise();
    preview_->activateWindow();
    return true;
}

// Exactly one output option is expected; the formulas and table locations below are set whichever
// output is chosen, even when none is.
void ReportForm::PrepareReportJob(std::int16_t job) {
    if (Option1->Value()) {
        PEWindowOptions o;
        o.hasGroupTree = 0;
        o.canDrillDown = 0;
        o.hasNavigationControls = 1;
        o.hasCancelButton = 1;
        o.hasPrintButton = 1;
        o.hasExportButton = 1;
        o.hasZoomControl = 0;
        o.hasCloseButton = 0;
        o.hasProgressControls = 1;
        o.hasSearchButton = 0;
        o.hasPrintSetupButton = 1;
        o.hasRefreshButton = 1;
        o.showToolbarTips = 1;
        o.showDocumentTips = 0;
        o.hasLaunchButton = 1;
        if (PESetWindowOptions(job, o) == 0) ShowPrintEngineError(job);
        // With no primary screen the window assumes 1024 x 768. The preview is 75% of the width
        // and 90% of the height; for example, a 1920 x 1080 screen gives 1440 x 972.
        QRect screen(0, 0, 1024, 768);
        if (const QScreen* s = QGuiApplication::primaryScreen()) screen = s->geometry();
        const auto width = static_cast<std::int32_t>(std::lround(screen.width() * 0.75));
        const auto height = static_cast<std::int32_t>(std::lround(screen.height() * 0.90));
        if (PEOutputToWindow(job, ReportTitle, 1, 1, width, height, 0, 0) == 0) ShowPrintEngineError(job);
        if (PEShowPrintControls(job, 1) == 0) ShowPrintEngineError(job);
    } else if (Option2->Value()) {
        SetJobPrinter(job);
        if (PEOutputToPrinter(job, 1) == 0) ShowPrintEngineError(job);
    } else if (Option3->Value()) {
        PEExportOptions o;
        o.formatDLLName = "crxf_rtf";
        o.formatType = 0;
        o.destinationDLLName = "u2dmapi";
        o.destinationType = 0;
        if (PEExportTo(job, o) == 0) ShowPrintEngineError(job);
    } else {
        MsgBox("Invalid Option Box checked.", MbOKOnly);
    }
    SetJobFormulas(job);
    SetJobTableLocations(job);
}

void ReportForm::SetJobPrinter(std::int16_t job) {
    ReportPrintersClass& printers = ReportPrinters();
    // flags is passed to SetupPrinter; when the setup is not completed, a message says the earlier
    // printer stays in use.
    long flags = kPdPrintSetup;
    if (!printers.SetupPrinter(flags))
        MsgBox("Default or Previously Chosen Printer Will Be Used.", MbOKOnly, "Cancelled");
    // Refused with the default printer declined: the job keeps the printer it has.
    printers.SelectPrinter(job);
    PEPrintOptions o;
    // The page range and copy count come from StartPage, EndPage and Copies.
    o.startPageN = StartPage;
    o.stopPageN = EndPage;
    o.nReportCopies = Copies;
    o.collation = 0;
    if (PESetPrintOptions(job, o) == 0) ShowPrintEngineError(job);
}

void ReportForm::SetJobFormulas(std::int16_t job) {
    // Empty values are skipped, so the report keeps its own formula text for them. Other values go
    // through quoteFormulaText before being set.
    auto set = [&](const std::string& name, const std::string& value) {
        if (value.empty()) return;
        if (PESetFormula(job, name, quoteFormulaText(value)) == 0) ShowPrintEngineError(job);
    };
    // Title boxes 1 to 4 feed RptTitle1 to RptTitle4, and Aux[0] to Aux[6] feed RptAux1 to
    // RptAux7.
    for (int i = 0; i < 4; ++i) set("RptTitle" + std::to_string(i + 1), Text1[i]->Text());
    set("RptGenedBy", TollbrakenGlobals::CurrentUserName);
    for (int i = 0; i < 7; ++i) set("RptAux" + std::to_string(i + 1), Aux[i]);
}

void ReportForm::SetJobTableLocations(std::int16_t job) {
    // -1 means the table count could not be read. Otherwise every main-report table is pointed at
    // MainDBPath.
    const std::int16_t count = PEGetNTables(job);
    if (count == -1) {
        ShowPrintEngineError(job);
    } else {
        PETableLocation location;
        location.Location = TollbrakenGlobals::MainDBPath;
        for (std::int16_t i = 0; i < count; ++i)
            if (PESetNthTableLocation(job, i, location) == 0) ShowPrintEngineError(job);
    }
    // Subreports: every table of each one reads the same database.
    const std::int16_t sections = PEGetNSections(job);
    // If the section count fails, subreports are not touched.
    if (sections == -1) {
        ShowPrintEngineError(job);
        return;
    }
    for (std::int16_t s = 0; s < sections; ++s) {
        // Each section's subreports are found through its section code; a section whose count
        // fails is skipped.
        const std::int16_t code = PEGetSectionCode(job, s);
        const std::int16_t n = PEGetNSubreportsInSection(job, code);
        if (n == -1) {
            ShowPrintEngineError(job);
            continue;
        }
        for (std::int16_t k = 0; k < n; ++k) {
            PESubreportInfo info;
            if (PEGetSubreportInfo(job, PEGetNthSubreportInSection(job, code, k), info) == 0) {
                ShowPrintEngineError(job);
                continue;
            }
            // Each subreport is opened by name and its tables are pointed at MainDBPath; errors on
            // these tables are not shown.
            const std::int16_t sub = PEOpenSubreport(job, info.name);
            PETableLocation location;
            location.Location = TollbrakenGlobals::MainDBPath;
            for (std::int16_t i = 0, tables = PEGetNTables(sub); i < tables; ++i)
                PESetNthTableLocation(sub, i, location);
        }
    }
}

// Splits a comma list into sort fields, each ascending (1) by default. An empty list, or a list
// with a dot when there is no query, gives no fields. Without a query, each item's first and last
// characters are dropped and the name is rebuilt as {primary.name}, so "[Make]" gives "{P.Make}"
// when PrimaryTable returns P. With a query, a trailing " ASCENDING" is cut off, and a trailing "
// DESCENDING" is cut off with direction 0; for example "{T.A} DESCENDING, {T.B}" gives {T.A}
// descending and {T.B} ascending.
std::vector<ReportForm::SortField> ReportForm::SortFields(const std::string& sortList, long queryId,
                                                          const std::string& tables) {
    std::vector<SortField> out;
    if (sortList.empty() || (queryId == 0 && sortList.find('.') != std::string::npos)) return out;
    const std::string primary = PrimaryTable(tables);
    std::size_t start = 0;
    for (;;) {
        const auto comma = sortList.find(',', start);
        const std::string item = sortList.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // The first empty item ends the list.
        if (item.empty()) break;
        SortField field{trimBlanks(item), 1};
        if (queryId == 0) {
            const std::string& n = field.name;
            // An item shorter than two characters gives "{primary.}".
            field.name = "{" + primary + "." + (n.size() >= 2 ? n.substr(1, n.size() - 2) : std::string()) + "}";
        } else if (endsWith(field.name, " ASCENDING")) {
            field.name.resize(field.name.size() - 10);
        } else if (endsWith(field.name, " DESCENDING")) {
            field.name.resize(field.name.size() - 11);
            field.direction = 0;
        }
        out.push_back(field);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

void ReportForm::SetJobSortFields(std::int16_t job) {
    // A refused field still uses up its index.
    std::int16_t index = 0;
    for (const SortField& f : SortFields(ReportSortFields, ReportQueryID, ReportTables)) {
        if (PESetNthSortField(job, index, f.name, f.direction) == 0) ShowPrintEngineError(job);
        ++index;
    }
}

void ReportForm::SetJobSectionOptions(std::int16_t job) {
    // Walks the group sections, using codes 5000 + i for i below the group count. The first
    // visible one gets newPageAfter set, and then the loop stops. A section whose format cannot be
    // read is reported and skipped.
    if (SectionPageBreak) {
        const std::int16_t groups = PEGetNGroups(job);
        for (std::int16_t i = 0; i < groups; ++i) {
            PESectionOptions o;
            const auto code = static_cast<std::int16_t>(5000 + i);
            if (PEGetSectionFormat(job, code, o) == 0) {
                ShowPrintEngineError(job);
                MsgBox("'" + ReportTitle + "' could not get page break option.", MbInformation);
                continue;
            }
            if (o.visible != 1) continue;
            o.newPageAfter = 1;
            if (PESetSectionFormat(job, code, o) == 0) {
                ShowPrintEngineError(job);
                MsgBox("'" + ReportTitle + "' could not set page break option.", MbInformation);
            }
            break;
        }
    }
    // Summary Only hides the section with code 4000; if its format cannot be read, nothing is
    // changed.
    if (Check1->Value() == Checked) {
        PESectionOptions o;
        if (PEGetSectionFormat(job, 4000, o) == 0) {
            ShowPrintEngineError(job);
            MsgBox("'" + ReportTitle + "' could not get summary only option.", MbInformation);
            return;
        }
        o.visible = 0;
        if (PESetSectionFormat(job, 4000, o) == 0) {
            ShowPrintEngineError(job);
            MsgBox("'" + ReportTitle + "' could not set summary only option.", MbInformation);
        }
    }
}

// Only the close box is refused during the wait; other unload modes go ahead.
void ReportForm::Form_QueryUnload(bool& cancel, UnloadMode mode) {
    // While the preview is open the job still runs: the window's close box waits too.
    if (waiting_ && mode == UnloadFromControlMenu) cancel = true;
}

void ReportForm::Form_Unload(bool& /*cancel*/) {
    // The engine is closed only if Form_Activate opened it.
    if (engineOpen_) {
        PECloseEngine();
        engineOpen_ = false;
    }
    try {
        // An error while deleting the query is reported, and the unload still completes.
        DeleteTemporaryQuery();
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
    }
}

void ReportForm::DeleteTemporaryQuery() {
    // Deletes the query's selection lines, sort lines and its own row only when the row exists and
    // Permanent is set and false. A null Permanent keeps everything.
    if (ReportQueryID == 0) return;
    GenericTools::AdoObjects objects;
    auto& conn = objects.conn;
    conn = std::make_shared<fu::ado::Connection>();
    if (!GenericADO::OpenConnection(conn, TollbrakenGlobals::QueriesConnect, false)) return;
    const std::string id = std::to_string(ReportQueryID);
    auto& rs = objects.rs;
    rs = std::make_shared<fu::ado::Recordset>();
    rs->Open("SELECT * FROM [Select and Sort Queries] WHERE [ID] = " + id, conn, fu::ado::adOpenKeyset,
             fu::ado::adLockPessimistic);
    if (!rs->Eof()) {
        const fu::db::Variant permanent = rs->Fields("Permanent").Value();
        if (!permanent.isNull() && !permanent.toBool()) {
            GenericADO::ExecuteSql(*conn, "DELETE * FROM [Selection Criteria] WHERE [Query ID] = " + id);
            GenericADO::ExecuteSql(*conn, "DELETE * FROM [Sort Criteria] WHERE [Query ID] = " + id);
            GenericADO::AdoDelete(*rs, true, TollbrakenGlobals::IsAccessDB);
        }
    }
}
