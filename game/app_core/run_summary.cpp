#include "game/app_core/run_summary.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/time.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_core/app_core.hpp"
#include "game/app_managers/m_data.hpp"
#include "game/app_managers/m_game.hpp"

namespace game {
namespace {

struct PartEntry {
  std::uint64_t id;
  RunSummary::Part part;
};

std::vector<PartEntry>& Parts() {
  static std::vector<PartEntry> parts;
  return parts;
}

}  // namespace

RunSummary::RunSummary() {
  // The managers are asked for only once start-up has registered them: asking earlier would make their
  // registry before the game scene does.
  initialised_ = AppCore::AppInitialized().Subscribe([this](bool initialised) {
    if (!initialised || !roundsFinished_.IsEmpty()) return;
    if (MGame* game = corvane::Managers::Resolve<MGame>()) {
      roundsStarted_ = game->OnRoundStarted.Subscribe([this] { ++started_; });
      roundsFinished_ = game->OnRoundFinished.Subscribe([this](bool victory) { ++(victory ? won_ : lost_); });
    }
    data_ = corvane::Managers::Resolve<MData>();
  });
}

RunSummary::~RunSummary() = default;

std::string RunSummary::Line() const {
  std::string line = "Final state: frame " + std::to_string(engine::Time::frameCount()) + ", rounds started " +
                     std::to_string(started_) + ", won " + std::to_string(won_) + ", lost " + std::to_string(lost_);
  if (const MData* data = data_.Get()) line += ", level " + std::to_string(data->Level.Value());
  // A part may add or drop parts as it runs: walk a copy.
  const std::vector<PartEntry> parts = Parts();
  for (const PartEntry& p : parts)
    if (std::string text = p.part ? p.part() : std::string(); !text.empty()) line += ", " + text;
  return line;
}

engine::Disposable RunSummary::AddPart(Part part) {
  static std::uint64_t nextId = 1;
  const std::uint64_t id = nextId++;
  Parts().push_back({id, std::move(part)});
  return engine::Disposable::FromAction([id] { std::erase_if(Parts(), [id](const PartEntry& p) { return p.id == id; }); });
}

}  // namespace game
