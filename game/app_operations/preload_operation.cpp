/*
 * Returns an already completed task, so whoever awaits it goes on.
 */
#include "game/app_operations/preload_operation.hpp"

namespace game {

engine::Task<> PreloadOperation::Run() { return engine::Task<>::Completed(); }

}  // namespace game
