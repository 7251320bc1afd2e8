#pragma once

#include "platform/forms/Form.h"

namespace fu::forms::tools {

// A window made of the kit's controls, to look at the kit under a real X server.
class frmKitShowcase : public fu::forms::Form {
public:
    frmKitShowcase();

protected:
    void Form_Load() override;
};

}  // namespace fu::forms::tools
