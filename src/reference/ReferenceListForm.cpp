#include "reference/ReferenceListForm.h"

#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Layout.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsWindows.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

ReferenceListForm::ReferenceListForm(const std::string& name, const std::string& caption, const std::string& gridName,
                                     const std::string& controlName, const std::string& closeName)
    : ListFormBase(name) {
    setCaption(caption);
    resize(640, 360);
    data_ = add<AdoDataControl>(controlName);
    auto* grid = add<DataGrid>(gridName);
    auto* close = add<CommandButton>(closeName);
    close->setCaption("Close");
    // Until the next activation the grid shows no rows rather than a broken query.
    GenericADO::WatchAdodcErrors(*data_, [this] { setUpDataControl(); });
    // Connected first, so a window's own answer to a key comes before the list's.
    connect(grid, &DataGrid::KeyDown, this, [this](int& keyCode, int) {
        if (keyCode != 0 && GridKeyHandled(keyCode)) keyCode = 0;
    });
    SetListControls(grid, close);
    // Their places at the window's design size (the six lists name them each in its own
    // way); the list's resize fits the grid to the window and keeps Close at its right edge.
    // clang-format off
    const Place places[] = {
        // control       left       top               width             height
        {gridName,  kGridLeft,  kGridTop, 9000 - kGridLeft,  4500 - kGridTop},
        {closeName,      8000, kCloseTop,             1000,              375},
    };
    // clang-format on
    placeControls(*this, places);
}

void ReferenceListForm::SetColumns(const std::vector<std::string>& fields) {
    for (const auto& f : fields) grid()->addColumn(f, f);
}

std::string& ReferenceListForm::ConnectString() const { return TollbrakenGlobals::MainConnect; }

std::string& ReferenceListForm::ListConnectString() const { return ConnectString(); }

void ReferenceListForm::setUpDataControl() { GenericADO::ConfigureAdodc(*data_, ConnectString(), EmptyQuery(), 3, 10); }

void ReferenceListForm::Form_Load() {
    setUpDataControl();
    grid()->setDataSource(data_);
    RecordDesignSize();
}

void ReferenceListForm::Form_Resize() {
    if (IsMinimized()) return;
    if (KeepsDesignSize()) KeepDesignSize();
    GenericTools::ResizeGridToForm(*grid(), *this, closeButton());
}

void ReferenceListForm::RequeryList(const std::string& sql) {
    data_->setRecordSource(sql);
    data_->Refresh();
}

long ReferenceListForm::RecordsUpTo(long limit) const { return data_->RecordCountUpTo(limit); }

std::optional<bool> ReferenceListForm::AnyRow(const std::string& sql) const {
    GenericTools::AdoObjects objects;
    objects.conn = std::make_shared<fu::ado::Connection>();
    if (!GenericADO::OpenConnection(objects.conn, ListConnectString(), false)) return std::nullopt;
    objects.rs = std::make_shared<fu::ado::Recordset>();
    objects.rs->Open(sql, objects.conn, fu::ado::adOpenForwardOnly, fu::ado::adLockReadOnly);
    return !objects.rs->Eof();
}
