#pragma once
// Checks for calls that are refused in every build. Where asserts are compiled in (the debug and asan
// presets) the assert stops the program, with a message that says the fix; elsewhere (dev, release) the
// call refuses by itself: it throws, or logs and changes nothing. Each check expects whichever applies.

#include <gtest/gtest.h>

#include <string>

namespace engine::testing {

#ifdef NDEBUG
inline constexpr bool kAssertsFire = false;
#else
inline constexpr bool kAssertsFire = true;
#endif

// Runs `call`, which must throw an E whose text is `what`.
template <class E, class F>
void ExpectThrowsWithText(F&& call, const std::string& what) {
  try {
    call();
    ADD_FAILURE() << "the call was not refused; expected: " << what;
  } catch (const E& e) {
    EXPECT_EQ(std::string(e.what()), what);
  }
}

}  // namespace engine::testing

// `statement` throws an `Exception` whose text is `what` (asserts off), or stops at an assert whose
// message matches `assertRegex` (asserts on).
#define EXPECT_REFUSED_THROWING(statement, Exception, what, assertRegex)                               \
  EXPECT_DEBUG_DEATH(::engine::testing::ExpectThrowsWithText<Exception>([&] { statement; }, (what)), \
                     assertRegex)

// `statement` returns having refused (asserts off: the caller checks the error line and the state), or
// stops at an assert whose message matches `assertRegex` (asserts on).
#define EXPECT_REFUSED(statement, assertRegex) EXPECT_DEBUG_DEATH(statement, assertRegex)
