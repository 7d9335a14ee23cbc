#pragma once
// A run's final state in one line, to tell whether a replay ended where its recording did:
//
//   Final state: frame 1200, rounds started 1, won 0, lost 0, level 0, enemies alive 2 of 2,
//                hero at (-2, 6.7001243, 6) on 'PerchBeam', camera (12.345, 187.5)
//
// The frames run, the rounds started, won and lost during the run (MGame's signals), the saved level
// (MData), the level in play (MWorld): its enemies alive, the hero's position (every float in its
// shortest exact form, so equal text is equal bits), dead or alive, and the perch he clings to; the
// camera's orbit angles (pitch, yaw: every drag turns them); then whatever parts other gameplay adds
// while it exists (AddPart).
// Every number is one the same seed, content and input make again, so two lines compare as text.

#include <functional>
#include <string>

#include "engine/core/ref.hpp"
#include "engine/reactive/disposable.hpp"

namespace game {

class MCamera;
class MData;
class MWorld;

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
  engine::Ref<MWorld> world_;
  engine::Ref<MCamera> camera_;
  int started_ = 0;
  int won_ = 0;
  int lost_ = 0;
};

}  // namespace game
