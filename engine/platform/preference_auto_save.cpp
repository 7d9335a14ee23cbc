/*
 * Ties the store's saving to the end of each frame for as long as this object lives.
 */
#include "engine/platform/preference_auto_save.hpp"

#include "engine/platform/preference_store.hpp"

namespace engine {

PreferenceAutoSave::PreferenceAutoSave(Engine& engine, PreferenceStore& store)
    : engine_(engine), hook_(engine.AddHook(FrameStage::EndOfFrame, hook_order::kPreferenceSave, [&store] {
        // A failed write keeps its changes flagged, so the next frame tries again.
        if (store.HasUnsavedChanges()) store.Save();
      })) {}

PreferenceAutoSave::~PreferenceAutoSave() { engine_.RemoveHook(hook_); }

}  // namespace engine
