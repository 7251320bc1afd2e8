#pragma once

#include <string>

// The checks the administration windows share, read on a connection of their own to the
// users database.
namespace AdminServices {

// Whether a user other than userId is both an administrator and allowed to log in.
// reached is false (and the failure reported) when the table could not be read.
bool OtherActiveAdministratorExists(long userId, bool& reached);

// Whether another row of the table (other than id) has this name, compared without
// regard to case; the name reaches the query only as a parameter. reached as above.
bool NameTakenElsewhere(const std::string& table, const std::string& nameField, const std::string& name, long id,
                        bool& reached);

}  // namespace AdminServices
