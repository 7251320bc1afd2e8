#pragma once

#include <string>

// The properties an opener sets on a detail window after loading it and before showing
// it; the window reads them at its first activation. A detail window derives from this
// besides fu::forms::Form and overrides the setters of the properties it has; setting one
// it does not have raises error 438, as setting a property a window lacks always did.
class DetailProperties {
public:
    virtual ~DetailProperties() = default;

    virtual void setDataID(long id);
    virtual void setDataIDText(const std::string& listName);  // the lookup-list window's key (a list name)
    virtual void setAddMode(bool addMode);
    virtual void setAssetID(const std::string& assetId);
    virtual void setQueryID(long id);
    virtual void setReportID(const std::string& reportPath);
    virtual void setTableID(const std::string& listName);
    virtual void setPositionID(int position);
    virtual void setUserID(long id);
    virtual void setWorkstationID(long id);
    virtual void setMaintenanceID(long id);

    static constexpr long kNoSuchProperty = 438;

protected:
    [[noreturn]] static void noSuchProperty();
};
