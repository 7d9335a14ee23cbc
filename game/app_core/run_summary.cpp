#include "game/app_core/run_summary.hpp"

#include <charconv>
#include <cstdint>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/run_state.hpp"
#include "engine/core/time.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_core/app_core.hpp"
#include "game/app_managers/m_camera.hpp"
#include "game/app_managers/m_data.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/components/c_enemy.hpp"
#include "game/components/c_player.hpp"
#include "game/components/c_player_control.hpp"
#include "game/level/level_data.hpp"
#include "game/level/vuvovu_vav_placement.hpp"

namespace game {
namespace {

struct PartEntry {
  std::uint64_t id;
  RunSummary::Part part;
};

// The parts of the current run: a part added in one run never reaches the next one's line.
struct Parts {
  std::vector<PartEntry> entries;
};

// Exact: the shortest text that reads back as the same float, so that two runs compare to the bit.
std::string Exact(float value) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc{} ? std::string(text, end) : std::string("?");
}

std::string Position(const engine::Vec3& p) { return "(" + Exact(p.x) + ", " + Exact(p.y) + ", " + Exact(p.z) + ")"; }

// "enemies alive 2 of 3, hero at (...) on 'PerchBeam'" for the level in play; empty without one.
std::string LevelState(const MWorld& world) {
  std::string out;
  if (const LevelData* level = world.CurrentLevel.Value().Get()) {
    int alive = 0, all = 0;
    for (const CEnemy* enemy : level->gameObject().GetComponentsInChildren<CEnemy>(true)) {
      ++all;
      alive += enemy->IsDie.Value() ? 0 : 1;
    }
    out = "enemies alive " + std::to_string(alive) + " of " + std::to_string(all);
  }
  if (const CPlayer* hero = world.Player.Value().Get()) {
    if (!out.empty()) out += ", ";
    out += std::string(hero->IsDied.Value() ? "hero dead at " : "hero at ") + Position(hero->transform().position());
    const CPlayerControl* control = hero->gameObject().GetComponent<CPlayerControl>();
    if (const VuvovuVavPlacement* perch = control ? control->CurrentPlacement.Get() : nullptr)
      out += " on '" + perch->gameObject().GetName() + "'";
  }
  return out;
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
    world_ = corvane::Managers::Resolve<MWorld>();
    camera_ = corvane::Managers::Resolve<MCamera>();
  });
}

RunSummary::~RunSummary() = default;

std::string RunSummary::Line() const {
  std::string line = "Final state: frame " + std::to_string(engine::Time::frameCount()) + ", rounds started " +
                     std::to_string(started_) + ", won " + std::to_string(won_) + ", lost " + std::to_string(lost_);
  if (const MData* data = data_.Get()) line += ", level " + std::to_string(data->Level.Value());
  if (const MWorld* world = world_.Get())
    if (std::string level = LevelState(*world); !level.empty()) line += ", " + level;
  if (const MCamera* camera = camera_.Get())
    line += ", camera (" + Exact(camera->OrbitAngles().x) + ", " + Exact(camera->OrbitAngles().y) + ")";
  // A part may add or drop parts as it runs: walk a copy.
  const std::vector<PartEntry> parts = engine::RunState<Parts>::Read().entries;
  for (const PartEntry& p : parts)
    if (std::string text = p.part ? p.part() : std::string(); !text.empty()) line += ", " + text;
  return line;
}

engine::Disposable RunSummary::AddPart(Part part) {
  // Ids are unique across the process, so a handle kept from an earlier run removes nothing of a later one.
  static std::uint64_t nextId = 1;
  const std::uint64_t id = nextId++;
  engine::RunState<Parts>::Get().entries.push_back({id, std::move(part)});
  return engine::Disposable::FromAction([id] {
    if (Parts* parts = engine::RunState<Parts>::Find())
      std::erase_if(parts->entries, [id](const PartEntry& p) { return p.id == id; });
  });
}

}  // namespace game
