#pragma once
// A run's final state in one line, to tell whether a replay ended where its recording did:
//
//   Final state: frame 1200, rounds started 1, won 1, lost 0, level 2
//
// The frames run, the rounds started, won and lost during the run (MGame's signals), the saved level
// (MData), then whatever parts the gameplay adds while it exists (AddPart: the hero's position, ...).
// Every number is one the same seed, content and input make again, so two lines compare as text.

#include <functional>
#include <string>

#include "engine/core/ref.hpp"
#include "engine/reactive/disposable.hpp"

namespace game {

class MData;

class RunSummary {
 public:
  // Text for the line ("hero at (1.250, 3.000, -4.500)"), or empty to add nothing now.
  using Part = std::function<std::string()>;

  // Counts the rounds from the end of start-up on; make it before the run's first frame, after its engine.
  RunSummary();
  ~RunSummary();
  RunSummary(const RunSummary&) = delete;
  RunSummary& operator=(const RunSummary&) = delete;

  std::string Line() const;
  int roundsStarted() const { return started_; }
  int roundsWon() const { return won_; }
  int roundsLost() const { return lost_; }

  // Adds `part` to every line made while the handle lives, after the parts added before it.
  static engine::Disposable AddPart(Part part);

 private:
  engine::Disposable initialised_;
  engine::Disposable roundsStarted_;
  engine::Disposable roundsFinished_;
  engine::Ref<MData> data_;
  int started_ = 0;
  int won_ = 0;
  int lost_ = 0;
};

}  // namespace game
