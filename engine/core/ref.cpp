/*
 * Raises the DeadRefError that Ref's operator-> needs once Get() returns null.
 */
#include "engine/core/ref.hpp"

namespace engine::detail {

void ThrowDeadRef() { throw DeadRefError(); }

}  // namespace engine::detail
