#pragma once

#include <string>

#include "reports/DateRangePrompt.h"
#include "shared/DetailProperties.h"

// The date range of the equipment costs by class, of the whole fleet or of one asset.
// The asset window sets AssetID to limit the report to one asset.
class frmRptKDR006 : public DateRangePrompt, public DetailProperties {
    Q_OBJECT
public:
    frmRptKDR006();

    std::string AssetID;
    void setAssetID(const std::string& assetId) override { AssetID = assetId; }

    static const DateRangeReport& Report();

protected:
    void Form_Initialize() override;
    std::string ExtraClause() const override;
};
