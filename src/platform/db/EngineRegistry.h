#pragma once

#include <string>

namespace fu::db::registry {

// The files this process has open in the engine, counted by session.
void add(const std::string& path);
void remove(const std::string& path);
int count(const std::string& path);

}  // namespace fu::db::registry
