#pragma once
// A serial number for the engine that is running now. Framework state that lives "for the rest of the
// process" (scene singletons, once-per-run work) is kept per session instead, so that it starts fresh with
// each engine: the app builds one engine, the tests build one per test.

#include <cstdint>

namespace corvane {

// 0 when no engine exists. A new engine gets a new number; the number stays valid until the engine has
// finished destroying its objects (their destruction callbacks still see the old session).
std::uint64_t CurrentEngineSession();

}  // namespace corvane
