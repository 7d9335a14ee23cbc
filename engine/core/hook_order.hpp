#pragma once
// Where each frame hook runs inside its stage (Engine::AddHook: ascending, then in order of addition).
// Every hook the engine, the framework, the game and the app add takes its order from here, so that the
// order of a stage can be read in one place. Constants are grouped by the stage they are used in; the
// update-timed services share theirs across Update, FixedUpdate, LateUpdate and EndOfFrame.

#include <limits>

namespace engine::hook_order {

// PlatformEvents.
inline constexpr int kQuitSignals = -100;          // a quit signal turns into a quit request before anything else
inline constexpr int kPlatformEvents = 0;          // the window's event poll
inline constexpr int kAfterPlatformEvents = 100;   // head-of-frame work that needs this frame's events
                                                   // (systems joining their catalogue once a scene loaded)
inline constexpr int kScriptedInput = 1000;        // bots that feed pointer events after the real ones

// Input.
inline constexpr int kPointerEvents = 0;           // the UI event system

// The update-timed services (Update, and their share of FixedUpdate, LateUpdate, EndOfFrame).
inline constexpr int kEntityRecomputation = -1;    // LateUpdate: entities recompute before the streams see them
inline constexpr int kStreams = 0;                 // per-frame / per-step / per-after-update streams
inline constexpr int kWebRequests = 90;            // transfers pumped so that their waits resume this frame
inline constexpr int kTasks = 100;                 // resumed delays and "next frame" awaits
inline constexpr int kTimers = 200;
inline constexpr int kTweens = 300;
inline constexpr int kRoutines = 400;
inline constexpr int kNavigation = 500;            // agents move with this frame's destinations

// Physics, Animation, Render.
inline constexpr int kPhysicsSimulation = 0;
inline constexpr int kAnimation = 0;
inline constexpr int kSceneRender = 0;
inline constexpr int kPresent = 1000;              // the window swaps after everything has drawn

// EndOfFrame.
inline constexpr int kPreferenceSave = 1000;       // after the end-of-frame awaits, which may change progress

// First and last in every stage: marks that must see a stage before or after everything else in it (the
// input recorder's frame boundaries; the task scheduler's marks that close a stage's window for "next
// phase" awaits; the replayer's end of frame).
inline constexpr int kStageStart = std::numeric_limits<int>::min();
inline constexpr int kStageEnd = std::numeric_limits<int>::max();

}  // namespace engine::hook_order
