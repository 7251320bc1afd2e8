/*
 * Each live ProgramWork adds one to a shared atomic count, so nested scopes stack and work stays
 * in progress until the last one ends.
 */
#include "platform/system/ProgramWork.h"

#include <atomic>

namespace fu::sys {
namespace {
std::atomic<int> g_inProgress{0};
}  // namespace

ProgramWork::ProgramWork() { ++g_inProgress; }

ProgramWork::~ProgramWork() { --g_inProgress; }

bool programWorkInProgress() { return g_inProgress.load() > 0; }

}  // namespace fu::sys
