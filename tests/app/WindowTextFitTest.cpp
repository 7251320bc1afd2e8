// Every registered window, as it is made: no caption, label or button text is wider than
// its control, no grid's column caption is wider than its column, no two visible controls
// side by side on the same container overlap, and none runs out of its container; the
// window is wide enough for a desktop to show its whole title, every tab shows its whole
// caption without scroll arrows, and every combo shows whole the longest entry its list
// gets from the delivered data. The windows are only made and shown, never loaded, except
// where the check needs what Load sets up (a grid's columns, a tab control's font); texts
// a window puts in later are set here from the table of the longest ones it shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QStyleOption>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "DatabaseProbe.h"
#include "DeliveredFolder.h"
#include "TestEnvironment.h"
#include "app/windows/ProgramWindows.h"
#include "platform/db/ado/Ado.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Control.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/forms/Services.h"
#include "platform/forms/TabControl.h"
#include "platform/forms/WindowFont.h"
#include "reports/ReportLaunchers.h"
#include "shared/GenericADO.h"
#include "shared/ReportTables.h"
#include "shared/TollbrakenGlobals.h"

namespace app_test {
namespace {

using namespace fu::forms;

// A text a window puts into a control after it is made, at its longest.
struct LaterText {
    const char* window;  // "" for every window
    const char* control;
    int index;  // within a control array; -1 for every element
    const char* text;
};
constexpr LaterText kLaterTexts[] = {
    {"frmInventoryMaint", "cmdPicture", 1, "&Update Photo"},
    // The audit labels: the widest of their values is a date with its time.
    {"", "Label4", -1, "12/31/2026 12:59:59 PM"},
};

// A caption a window takes after it is made, at its longest.
struct LaterCaption {
    const char* window;
    const char* caption;
};
constexpr LaterCaption kLaterCaptions[] = {
    {"frmInventoryMaint", "Detail for Asset ID WWWWWWWWWWWW"},
    {"frmMaintTaskMaint", "New Recurring Maintenance Performed Detail"},
};

// Where the entries of a window's combo come from: a query of the delivered data whose
// first column is the text the list shows ("" for a combo whose entries the window adds
// itself), on the main database or the users database; or the report tables and their
// columns, for the saved-query line editors.
enum class ComboSource { MainDatabase, UsersDatabase, ReportTables, ReportColumns, OwnEntries };
struct ComboEntries {
    const char* window;
    const char* combo;
    ComboSource source;
    const char* sql;
};
constexpr ComboEntries kComboEntries[] = {
    {"frmInventoryMaint", "dcFuelTypes", ComboSource::MainDatabase, "SELECT Description FROM [Fuel Types]"},
    {"frmInventoryMaint", "dcDivisions", ComboSource::MainDatabase, "SELECT Description FROM Divisions"},
    {"frmInventoryMaint", "dcClasses", ComboSource::MainDatabase, "SELECT Description FROM [Inventory Classes]"},
    {"frmSchedMaintAsset", "DBCombo1", ComboSource::MainDatabase, "SELECT Description FROM [Maintenance Types]"},
    {"frmMaintTaskMaint", "DBCombo1", ComboSource::MainDatabase, "SELECT Description FROM [Maintenance Types]"},
    {"frmOdometerMaint", "AssetCombo", ComboSource::MainDatabase, "SELECT [VIN/Serial Number] FROM Vehicles"},
    {"frmOptions", "DBCombo1", ComboSource::MainDatabase, "SELECT [Asset ID] FROM Vehicles"},
    {"frmFuelPriceLogMaint", "DBCombo1", ComboSource::MainDatabase, "SELECT Description FROM [Fuel Types]"},
    {"frmAccessMaint", "DBCombo1", ComboSource::UsersDatabase, "SELECT [User Name] FROM [Application User List]"},
    {"frmAccessMaint", "DBCombo2", ComboSource::UsersDatabase,
     "SELECT [Workstation Name] FROM [Application Workstation List]"},
    {"frmSelectMaint", "Combo4", ComboSource::ReportTables, ""},
    {"frmSelectMaint", "Combo1", ComboSource::ReportColumns, ""},
    {"frmSelectMaint", "Combo2", ComboSource::OwnEntries, ""},
    {"frmSelectMaint", "Combo3", ComboSource::OwnEntries, ""},
    {"frmSelectMaint", "Combo5", ComboSource::OwnEntries, ""},
    {"frmSortMaint", "TableCombo", ComboSource::ReportTables, ""},
    {"frmSortMaint", "FieldCombo", ComboSource::ReportColumns, ""},
};

// The text a control shows, without the "&" of its access key.
QString shownText(const QString& text) {
    QString out = text;
    out.replace("&&", QString(QChar(0x1)));
    out.remove('&');
    out.replace(QChar(0x1), "&");
    return out;
}

// What is wrong with one control's text, or "".
std::string textFault(QWidget* w) {
    const QFontMetrics fm(w->font());
    if (auto* label = qobject_cast<Label*>(w)) {
        if (label->text().isEmpty()) return {};
        const QRect r = label->contentsRect();
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            return needed > label->height() ? "wraps to " + std::to_string(needed) + " px in a label " +
                                                  std::to_string(label->height()) + " px high"
                                            : "";
        }
        const int width = fm.horizontalAdvance(shownText(label->text()));
        return width > r.width() ? "needs " + std::to_string(width) + " px of " + std::to_string(r.width()) : "";
    }
    if (auto* button = qobject_cast<CommandButton*>(w)) {
        if (button->text().isEmpty()) return {};
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        const QSize text = fm.size(Qt::TextShowMnemonic, button->text());
        // The style's own padding around a button's text, without its minimum width.
        const int width = text.width() + button->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, button) +
                          2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, button);
        return width > button->width() ? "needs " + std::to_string(width) + " px of " + std::to_string(button->width())
                                       : "";
    }
    if (qobject_cast<CheckBox*>(w) || qobject_cast<OptionButton*>(w)) {
        auto* b = static_cast<QAbstractButton*>(w);
        if (b->text().isEmpty()) return {};
        const int width = b->sizeHint().width();
        return width > b->width() ? "needs " + std::to_string(width) + " px of " + std::to_string(b->width()) : "";
    }
    if (auto* frame = qobject_cast<Frame*>(w)) {
        if (frame->title().isEmpty()) return {};
        const int width = fm.horizontalAdvance(shownText(frame->title())) + 2 * fm.averageCharWidth();
        return width > frame->width()
                   ? "title needs " + std::to_string(width) + " px of " + std::to_string(frame->width())
                   : "";
    }
    return {};
}

// What is wrong with the captions of a grid's columns, or "". A column narrowed to a
// pixel or two keeps a key out of sight on purpose (the openers read it): no caption is
// meant to be read there.
std::string columnCaptionFaults(DataGrid* grid) {
    QHeaderView* header = grid->horizontalHeader();
    const QFontMetrics fm(header->font());
    QStyleOptionHeader opt;
    opt.initFrom(header);
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, header);
    std::string faults;
    for (int i = 0; i < grid->ColumnCount(); ++i) {
        if (grid->isColumnHidden(i) || header->sectionSize(i) < fm.averageCharWidth()) continue;
        const QString caption = grid->model()->headerData(i, Qt::Horizontal).toString();
        const int width = fm.horizontalAdvance(caption) + margins;
        if (width > header->sectionSize(i))
            faults += " \"" + caption.toStdString() + "\" needs " + std::to_string(width) + " px of " +
                      std::to_string(header->sectionSize(i)) + ";";
    }
    return faults;
}

std::string nameOf(QWidget* w) {
    std::string name = w->objectName().toStdString();
    if (const QVariant i = w->property("Index"); i.isValid()) name += "(" + std::to_string(i.toInt()) + ")";
    return name;
}

// Whether one of two overlapping siblings is a container the other lies wholly inside.
bool containerAndContent(Control* a, Control* b) {
    auto container = [](Control* c) { return c->kind() == ControlKind::Frame || c->kind() == ControlKind::TabControl; };
    const QRect ra = a->widget()->geometry();
    const QRect rb = b->widget()->geometry();
    return (container(a) && ra.contains(rb)) || (container(b) && rb.contains(ra));
}

class WindowTextFit : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        fu::forms::setProgramTitle("Fleet Upkeep");
        dialogs = ScriptedDialogs::install([](const std::string& m) { ADD_FAILURE() << m; });
        ProgramWindows::registerAll();
    }
    void TearDown() override {
        Forms::releaseAll();
        TollbrakenGlobals::MainConnect.clear();
        TollbrakenGlobals::MainDBPath.clear();
        TollbrakenGlobals::UsersConnect.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Forms::clearRegistry();
        installDialogResponder(nullptr);
        FuTest::TearDown();
    }
    // The login's globals on a copy of the delivered main and users databases.
    void useDeliveredDatabases() {
        mainPath = dataPath("KD.MDB");
        usersPath = dataPath("KD_USERS.MDB");
        std::filesystem::copy_file(fu::test::deliveredFolder() / "KD.MDB", mainPath);
        std::filesystem::copy_file(fu::test::deliveredFolder() / "KD_USERS.MDB", usersPath);
        TollbrakenGlobals::MainDBPath = mainPath;
        TollbrakenGlobals::MainConnect = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + mainPath + ";";
        TollbrakenGlobals::UsersConnect = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + usersPath + ";";
    }
    std::string mainPath;
    std::string usersPath;
    // The window of that class as made, shown without being loaded.
    Form* made(const std::string& name) {
        Form* form = Forms::open(name);
        if (!form) return nullptr;
        for (const auto& t : kLaterTexts) {
            if (*t.window && name != t.window) continue;
            for (QWidget* w : form->findChildren<QWidget*>(t.control)) {
                const QVariant index = w->property("Index");
                if (!index.isValid() || (t.index >= 0 && index.toInt() != t.index)) continue;
                if (auto* l = qobject_cast<Label*>(w)) l->setCaption(t.text);
                if (auto* b = qobject_cast<CommandButton*>(w)) b->setCaption(t.text);
            }
        }
        form->QWidget::show();
        QCoreApplication::processEvents();
        return form;
    }
    std::shared_ptr<ScriptedDialogs> dialogs;
};

TEST_F(WindowTextFit, EveryRegisteredWindowIsWalked) {
    const std::vector<std::string> names = Forms::registeredNames();
    // The windows of the program's menus, the set-up windows, the asset windows and the
    // fiscal calendar's.
    for (const char* expected : {"mnuKD", "frmInventoryMaint", "frmInventoryList", "GetDataPath", "frmDivisionMaint",
                                 "frmPeriodsList", "frmPeriodsMaint", "frmFiscalYearSetup"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
}

TEST_F(WindowTextFit, EveryTextFitsItsControl) {
    for (const std::string& name : Forms::registeredNames()) {
        SCOPED_TRACE(name);
        Form* form = made(name);
        ASSERT_NE(form, nullptr);
        for (Control* c : controlsOf(form->client())) {
            QWidget* w = c->widget();
            if (!w->isVisibleTo(form)) continue;
            const std::string fault = textFault(w);
            EXPECT_EQ(fault, "") << name << "." << nameOf(w) << " \""
                                 << shownText(w->property("text").toString()).toStdString() << "\"";
        }
        form->hide();
    }
}

TEST_F(WindowTextFit, EveryGridColumnCaptionFitsItsColumn) {
    // A grid that shows every field of its records has its columns once its window has
    // loaded: those windows load on the delivered main database.
    const std::string main = dataPath("KD.MDB");
    std::filesystem::copy_file(fu::test::deliveredFolder() / "KD.MDB", main);
    TollbrakenGlobals::MainDBPath = main;
    TollbrakenGlobals::MainConnect = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + main + ";";
    std::vector<std::string> walked;
    for (const std::string& name : Forms::registeredNames()) {
        SCOPED_TRACE(name);
        Form* form = made(name);
        ASSERT_NE(form, nullptr);
        for (Control* c : controlsOf(form->client())) {
            auto* grid = qobject_cast<DataGrid*>(c->widget());
            if (!grid || !grid->isVisibleTo(form)) continue;
            walked.push_back(name + "." + nameOf(grid));
            if (grid->ColumnCount() == 0) {
                // Loaded, the window's grid is bound to its data control with a query
                // that gives the fields and no rows; the control runs it on its refresh.
                form->Load();
                if (DataControl* data = grid->DataSource()) data->Refresh();
                QCoreApplication::processEvents();
            }
            EXPECT_GT(grid->ColumnCount(), 0) << name << "." << nameOf(grid);
            EXPECT_EQ(columnCaptionFaults(grid), "") << name << "." << nameOf(grid);
        }
        form->hide();
    }
    // A list window's grid and a detail window's grid of its children are among them.
    for (const char* expected : {"frmInventoryList.InventoryGrid", "frmTransactionMaint.grdTasks"})
        EXPECT_NE(std::find(walked.begin(), walked.end(), expected), walked.end()) << expected;
}

TEST_F(WindowTextFit, NoTwoVisibleControlsSideBySideOverlapAndNoneIsCutOff) {
    for (const std::string& name : Forms::registeredNames()) {
        SCOPED_TRACE(name);
        Form* form = made(name);
        ASSERT_NE(form, nullptr);
        // The visible controls of each container (the window's area, a frame, a tab page).
        std::map<QWidget*, std::vector<Control*>> byParent;
        for (Control* c : controlsOf(form->client()))
            if (c->widget()->isVisibleTo(form) && c->kind() != ControlKind::DataControl)
                byParent[c->widget()->parentWidget()].push_back(c);
        for (const auto& [parent, controls] : byParent) {
            // Nothing runs out of its container, where it would be cut off.
            for (Control* c : controls)
                EXPECT_TRUE(parent->rect().contains(c->widget()->geometry()))
                    << name << ": " << nameOf(c->widget()) << " runs out of " << parent->objectName().toStdString();
            for (std::size_t i = 0; i < controls.size(); ++i) {
                for (std::size_t j = i + 1; j < controls.size(); ++j) {
                    Control* a = controls[i];
                    Control* b = controls[j];
                    if (!a->widget()->geometry().intersects(b->widget()->geometry())) continue;
                    if (containerAndContent(a, b)) continue;
                    ADD_FAILURE() << name << ": " << nameOf(a->widget()) << " and " << nameOf(b->widget())
                                  << " overlap";
                }
            }
        }
        form->hide();
    }
}

TEST_F(WindowTextFit, EveryWindowIsWideEnoughForItsWholeTitle) {
    for (const std::string& name : Forms::registeredNames()) {
        SCOPED_TRACE(name);
        Form* form = made(name);
        ASSERT_NE(form, nullptr);
        std::vector<std::string> captions{form->Caption()};
        for (const auto& c : kLaterCaptions)
            if (name == c.window) captions.push_back(c.caption);
        for (const std::string& caption : captions) {
            if (caption != form->Caption()) form->setCaption(caption);
            QCoreApplication::processEvents();
            EXPECT_GE(form->width(), titleBarWidth(QString::fromStdString(caption)))
                << name << " \"" << caption << "\"";
        }
        form->hide();
    }
}

TEST_F(WindowTextFit, EveryTabShowsItsWholeCaptionWithoutScrollArrows) {
    // Loaded, a window sets its tab control's font (the asset window's is bold).
    useDeliveredDatabases();
    std::vector<std::string> walked;
    for (const std::string& name : Forms::registeredNames()) {
        SCOPED_TRACE(name);
        Form* form = made(name);
        ASSERT_NE(form, nullptr);
        const auto tabs = form->findChildren<TabControl*>();
        if (tabs.isEmpty()) {
            form->hide();
            continue;
        }
        form->Load();
        QCoreApplication::processEvents();
        for (TabControl* control : tabs) {
            walked.push_back(name + "." + control->Name());
            QTabBar* bar = control->tabBar();
            for (auto* arrow : bar->findChildren<QToolButton*>())
                EXPECT_FALSE(arrow->isVisible()) << name << "." << control->Name() << " shows scroll arrows";
            const int room = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->isTabVisible(i)) continue;
                const QRect tab = bar->tabRect(i);
                const int caption = bar->fontMetrics().horizontalAdvance(shownText(bar->tabText(i)));
                EXPECT_LE(caption, tab.width() - room) << name << " tab \"" << bar->tabText(i).toStdString() << "\"";
                EXPECT_LE(bar->mapTo(control, tab.topRight()).x(), control->width())
                    << name << " tab \"" << bar->tabText(i).toStdString() << "\" runs out of its control";
            }
        }
        form->hide();
    }
    EXPECT_NE(std::find(walked.begin(), walked.end(), "frmInventoryMaint.SSIndexTab1"), walked.end());
}

// The first column of every row of a query on a database file.
std::vector<std::string> firstColumn(const std::string& path, const std::string& sql) {
    std::vector<std::string> out;
    const std::string all = fu::test::rows(path, sql);
    std::size_t at = 0;
    while (at < all.size()) {
        const std::size_t end = all.find(';', at);
        const std::string row = all.substr(at, end - at);
        out.push_back(row.substr(0, row.find('|')));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

TEST_F(WindowTextFit, EveryComboShowsTheLongestEntryOfItsListWhole) {
    useDeliveredDatabases();
    // The tables a report request may hand the saved-query line editors, and their columns.
    std::vector<std::string> tables;
    for (const auto& entry : ReportLaunchers::DirectCatalogue())
        for (const std::string& t : ReportTables::TableNames(entry.tables)) tables.push_back(t);
    std::vector<std::string> columns;
    {
        auto conn = std::make_shared<fu::ado::Connection>();
        ASSERT_TRUE(GenericADO::OpenConnection(conn, TollbrakenGlobals::MainConnect, false));
        for (const std::string& t : tables)
            for (const std::string& c : GenericADO::AdoFieldNames(conn, t)) columns.push_back(c);
        conn->Close();
    }
    ASSERT_FALSE(columns.empty());
    std::vector<std::string> walked;
    for (const std::string& name : Forms::registeredNames()) {
        SCOPED_TRACE(name);
        Form* form = made(name);
        ASSERT_NE(form, nullptr);
        std::vector<QComboBox*> boxes;
        // Combos and data combos (a drive list shows the machine's drives, not data).
        for (Control* c : controlsOf(form->client()))
            if (c->kind() == ControlKind::ComboBox || c->kind() == ControlKind::DataCombo)
                if (auto* box = qobject_cast<QComboBox*>(c->widget()); box && box->isVisibleTo(form))
                    boxes.push_back(box);
        if (boxes.empty()) {
            form->hide();
            continue;
        }
        // Loaded, a window adds the entries of its own lists.
        form->Load();
        QCoreApplication::processEvents();
        for (QComboBox* box : boxes) {
            const std::string combo = box->objectName().toStdString();
            walked.push_back(name + "." + combo);
            const ComboEntries* entries = nullptr;
            for (const auto& e : kComboEntries)
                if (name == e.window && combo == e.combo) entries = &e;
            if (!entries) {
                ADD_FAILURE() << name << "." << combo << " is not in the table of where its entries come from";
                continue;
            }
            std::vector<std::string> texts;
            switch (entries->source) {
                case ComboSource::MainDatabase:
                    texts = firstColumn(mainPath, entries->sql);
                    break;
                case ComboSource::UsersDatabase:
                    texts = firstColumn(usersPath, entries->sql);
                    break;
                case ComboSource::ReportTables:
                    texts = tables;
                    break;
                case ComboSource::ReportColumns:
                    texts = columns;
                    break;
                case ComboSource::OwnEntries:
                    break;
            }
            if (entries->source != ComboSource::OwnEntries) {
                EXPECT_FALSE(texts.empty()) << name << "." << combo;
            }
            for (int i = 0; i < box->count(); ++i) texts.push_back(box->itemText(i).toStdString());
            QStyleOptionComboBox opt;
            opt.initFrom(box);
            opt.editable = box->isEditable();
            const int field =
                box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box).width();
            const QFontMetrics fm(box->font());
            for (const std::string& text : texts)
                EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(text)), field)
                    << name << "." << combo << " \"" << text << "\"";
        }
        form->hide();
    }
    for (const auto& e : kComboEntries)
        EXPECT_NE(std::find(walked.begin(), walked.end(), std::string(e.window) + "." + e.combo), walked.end())
            << e.window << "." << e.combo << " was not walked";
}

}  // namespace
}  // namespace app_test
