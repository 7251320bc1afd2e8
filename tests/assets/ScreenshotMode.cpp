// Pictures of the asset windows with the demonstration data, for the documentation.
// Not a test: a helper mode of the test program, run by hand:
//
//   printf 'shot frmInventoryList docs/screenshots/asset-list.png\n
//           shot frmInventoryMaint docs/screenshots/asset-window.png\n' |
//       build/tests/test_assets --fu-helper=screenshot
//
// Each command answers "ok" or what went wrong. The windows are drawn by Qt itself
// (the test program runs on Qt's offscreen platform), so the picture holds the
// window's client area without the window manager's frame.
#include <QImage>
#include <QPixmap>

#include <filesystem>
#include <sstream>

#include "AssetTestSupport.h"
#include "HelperProcess.h"
#include "TestEnvironment.h"
#include "assets/frmInventoryList.h"
#include "assets/frmInventoryMaint.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/TabControl.h"
#include "platform/system/DateTime.h"
#include "shared/GenericToolsOpeners.h"

namespace assets_test {
namespace {

// Answers every box with OK, so nothing waits for a user.
class AnswerOK final : public fu::forms::DialogResponder {
public:
    int msgBox(const fu::forms::MsgBoxRequest&) override { return fu::forms::IdOK; }
    std::string inputBox(const fu::forms::InputBoxRequest&) override { return ""; }
};

bool save(QWidget& w, const std::string& path) {
    settle();
    w.repaint();
    settle();
    return w.grab().save(QString::fromStdString(path), "PNG");
}

int serveScreenshots(fu::test::HelperIO& io) {
    using namespace fu::forms;
    installDialogResponder(std::make_shared<AnswerOK>());
    setProgramTitle("Fleet Upkeep");
    const auto dir = fu::test::makePrivateTempDir("asset-shots-");
    const std::string folder = (dir / "data").string();
    if (!writeDemonstrationData(folder)) return 1;
    useDataFolder(folder);
    TollbrakenGlobals::CurrentUserName = "Admin";
    const int rc = fu::test::serveLines(io, [&](const std::string& line) -> std::string {
        std::istringstream in(line);
        std::string cmd, form, out;
        in >> cmd >> form >> out;
        if (cmd != "shot" || out.empty()) return "usage: shot frmInventoryList|frmInventoryMaint OUT.png";
        auto& list = Forms::get<frmInventoryList>();
        list.Show();
        list.Move(0, 0, 12000, 6000);
        settle();
        if (form == "frmInventoryList") return save(list, out) ? "ok" : "could not write " + out;
        if (form != "frmInventoryMaint") return "no window " + form;
        list.InventoryGrid->setRow(4);
        GenericTools::ShowDetailForm(*list.InventoryGrid, Forms::get<frmInventoryMaint>(), false,
                                     std::stol(list.InventoryGrid->ColumnText(0)), list.RowOfGrid, true);
        settle();
        auto* maint = Forms::existing<frmInventoryMaint>();
        if (!maint) return "the asset window did not open";
        const bool ok = save(*maint, out);
        maint->CancelButton_Click();
        settle();
        return ok ? "ok" : "could not write " + out;
    });
    Forms::unloadAll();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return rc;
}

const bool screenshotRegistered = fu::test::registerHelperMode("screenshot", serveScreenshots);

}  // namespace
}  // namespace assets_test
