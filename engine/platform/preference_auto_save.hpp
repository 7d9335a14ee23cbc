#pragma once
// Saves a preference store at the end of every frame that changed it, so a value written during play
// reaches the file within the frame (and survives the app being killed) without anyone calling
// Save(). A frame that changed nothing costs one flag test and writes nothing. The app also saves on
// quit and when sent to the background; this covers the kill that gives no notice.

#include "engine/core/engine.hpp"

namespace engine {

class PreferenceStore;

class PreferenceAutoSave {
 public:
  // Both must outlive this object.
  PreferenceAutoSave(Engine& engine, PreferenceStore& store);
  ~PreferenceAutoSave();
  PreferenceAutoSave(const PreferenceAutoSave&) = delete;
  PreferenceAutoSave& operator=(const PreferenceAutoSave&) = delete;

 private:
  Engine& engine_;
  Engine::HookId hook_;
};

}  // namespace engine
