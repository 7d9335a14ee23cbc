/*
 * Watches the autoplay bot from a frame hook and turns its progress into one record per round. Two
 * of the bot's counts drive it: a rise in rounds started takes a snapshot of the level, the memory
 * and the live objects into next_, and a rise in rounds ended adds the result to that snapshot and
 * moves it to rounds_. Once as many rounds as asked for are stored, the engine is asked to stop.
 * The verdict and the summary are worked out afresh from rounds_ at each call and change nothing.
 */
#include "game/autoplay/soak.hpp"

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "engine/core/component.hpp"
#include "engine/core/hook_order.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/pool/object_pool.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_managers/m_config.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/autoplay/autoplay.hpp"
#include "game/configs/levels_config.hpp"
#include "game/level/level_data.hpp"

namespace game {

Soak::Soak(engine::Engine& engine, Autoplay& bot, SoakOptions options) : engine_(engine), bot_(bot), options_(options) {
  // Same stage and order as the bot, added after it: runs right after the bot's tap on play, before the
  // tap is read.
  hook_ = engine_.AddHook(engine::FrameStage::PlatformEvents, engine::hook_order::kScriptedInput, [this] { Tick(); });
}

// The hook's lambda holds `this`, so it must be removed before the object goes; the engine
// therefore has to outlive the soak.
Soak::~Soak() { engine_.RemoveHook(hook_); }

long Soak::ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  if (!(statm >> size >> resident)) return 0;
  // The file counts in pages, and the total size is read only to reach the second number. With
  // 4096-byte pages the factor is 4, so 2500 resident pages give 10000 KB.
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

void Soak::Tick() {
  if (done()) return;
  if (bot_.roundsStarted() > started_) {
    started_ = bot_.roundsStarted();
    auto* world = corvane::Managers::Resolve<MWorld>();
    LevelData* level = world ? world->CurrentLevel.Value().Get() : nullptr;
    // A fresh record also zeroes the pool counts, which `held` below adds to one object at a time.
    next_ = SoakRound{};
    next_.number = started_;
    next_.level = level ? level->gameObject().GetName() : std::string("(no level)");
    next_.rssKb = ResidentKb();
    next_.objects = engine::SceneObject::instanceCount();
    next_.components = engine::Component::instanceCount();
    // Pools hold what is parked under their object and what they spawned and still have out (a guard's
    // bullet flies on for a while after the round it was fired in).
    auto held = [this](engine::SceneObject& o) {
      // These objects are in next_.objects as well: the pooled counts are a part of the totals,
      // and the judge subtracts them.
      ++next_.pooledObjects;
      next_.pooledComponents += o.componentCount();
    };
    for (engine::Scene* scene : {&engine_.activeScene(), &engine_.persistentScene()})
      for (engine::ObjectPool* pool : scene->FindComponents<engine::ObjectPool>(true)) {
        // The walk starts at the children, so the pool's own object is not counted as held by it.
        for (int i = 0; i < pool->gameObject().childCount(); ++i) pool->gameObject().GetChild(i).ForEachInHierarchy(held);
        for (const engine::Ref<engine::SceneObject>& out : pool->spawned())
          if (engine::SceneObject* o = out.Get()) o->ForEachInHierarchy(held);
      }
    // With loseEvery at 5, rounds 5, 10 and 15 ask for a blunder. The test for a positive value
    // comes first because a remainder by zero is undefined.
    if (options_.loseEvery > 0 && started_ % options_.loseEvery == 0) bot_.SetIntent(Intent::Blunder);
    // Asked again at each round start until the config yields a count, then kept.
    if (levels_ == 0)
      if (auto* config = corvane::Managers::Resolve<MConfig>(); config && config->Levels())
        levels_ = static_cast<int>(config->Levels()->Levels.size());
  }
  // A record is stored only if its number is the next in line: with 4 stored, it must be round 5.
  // So round k sits at index k - 1, which Summary relies on.
  if (bot_.rounds().size() > rounds_.size() && next_.number == static_cast<int>(rounds_.size()) + 1) {
    next_.victory = bot_.rounds().back().victory;
    rounds_.push_back(next_);
    const SoakRound& r = rounds_.back();
    engine::Log::Info("Soak: round " + std::to_string(r.number) + " on '" + r.level + "' " + (r.victory ? "won" : "lost") +
                      ", " + std::to_string(r.rssKb) + " KB resident, " + std::to_string(r.objects) +
                      " scene objects, " + std::to_string(r.components) + " components (" +
                      std::to_string(r.pooledObjects) + " and " + std::to_string(r.pooledComponents) + " held by pools)");
    if (done()) engine_.RequestStop();
  }
}

SoakLimits Soak::Limits() const {
  SoakLimits l;
  l.roundsAsked = options_.rounds;
  // A limit of 0 switches the level check off, since no count of levels played is below it.
  l.levels = options_.everyLevel ? levels_ : 0;
  l.warmUpRounds = options_.warmUpRounds;
  l.maxRssGrowthKbPerRound = options_.maxRssGrowthKbPerRound;
  l.expectLosses = options_.loseEvery > 0;
  return l;
}

SoakVerdict Soak::Verdict() const { return JudgeSoak(rounds_, Limits()); }

std::string Soak::Summary() const {
  int wins = 0;
  std::vector<std::string> levels;
  int lo = 0, hi = 0, pooled = 0;
  for (const SoakRound& r : rounds_) {
    wins += r.victory;
    if (std::find(levels.begin(), levels.end(), r.level) == levels.end()) levels.push_back(r.level);
    lo = lo == 0 ? r.objects : std::min(lo, r.objects);
    hi = std::max(hi, r.objects);
    pooled = std::max(pooled, r.pooledObjects);
  }
  const int n = static_cast<int>(rounds_.size());
  std::string out = "Soak: " + std::to_string(n) + " rounds, " + std::to_string(wins) + " won, " +
                    std::to_string(n - wins) + " lost, " + std::to_string(levels.size()) + " of " +
                    std::to_string(levels_) + " levels; resident KB at rounds";
  std::string at, values;
  int last = 0;
  // A run of 700 rounds shows 1, 100, 500 and 700. In a run of exactly 500, the closing n equals
  // the last one shown and is skipped. With no rounds nothing is added, so `at` stays empty.
  for (int k : {1, 100, 500, 1000, n}) {
    if (k <= last || k > n) continue;
    last = k;
    at += "/" + std::to_string(k);
    values += "/" + std::to_string(rounds_[static_cast<std::size_t>(k - 1)].rssKb);
  }
  if (!at.empty()) out += " " + at.substr(1) + ": " + values.substr(1);
  const SoakVerdict v = Verdict();
  char growth[64];
  std::snprintf(growth, sizeof growth, "%.2f", v.rssGrowthKbPerRound);
  out += "; growth from round " + std::to_string(SoakJudgedFrom(Limits())) + ": " + growth +
         " KB a round; scene objects at round starts " + std::to_string(lo) + ".." + std::to_string(hi) +
         " (at most " + std::to_string(pooled) + " held by pools)";
  return out;
}

}  // namespace game
