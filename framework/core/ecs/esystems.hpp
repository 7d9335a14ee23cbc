#pragma once
// The static facade of the system catalogue for the start-up sequence.

#include "engine/async/task.hpp"

namespace corvane {

struct ESystems {
  // Completes when every catalogued system has initialised.
  static engine::Task<> AllSystemsInitialization();
  // Attaches the systems declared CORVANE_REGISTER_AUTOMATICALLY(); the start-up calls it once, after the
  // first scene has loaded.
  static void RegisterSystemsAutomatically();
};

}  // namespace corvane
