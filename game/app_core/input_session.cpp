/*
 * Prepares a run for recording or replay, then closes it by writing or comparing its final state.
 * The constructor edits the game options and leaves a callback in them; building the game calls it
 * with the preference store, which is either copied into the header or filled from or checked
 * against the recording. Start then completes this run's header from the built game and creates
 * the recorder or the replayer, and Finish settles the outcome. The callback captures the session,
 * so the session must outlive the game's construction.
 */
#include "game/app_core/input_session.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "engine/content/content_digest.hpp"
#include "engine/content/content_root.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/input_recorder.hpp"
#include "engine/platform/input_replayer.hpp"
#include "engine/platform/preference_store.hpp"
#include "engine/platform/screen.hpp"
#include "game/app_core/game_app.hpp"
#include "game/app_core/run_summary.hpp"

namespace game {
namespace {

using engine::InputRecording;
using PreferenceList = std::vector<InputRecording::Preference>;

// A recording of hours of mouse movement stays far below this.
constexpr std::uintmax_t kMaxRecordingBytes = 256u << 20;

// The size is checked before any byte is read, so an oversized file is refused without filling
// memory; a file of exactly 256 MiB still passes.
std::string ReadRecording(const std::filesystem::path& file) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) throw std::runtime_error("cannot read the recording '" + file.string() + "': " + ec.message());
  if (size > kMaxRecordingBytes)
    throw std::runtime_error("cannot read the recording '" + file.string() + "': it is larger than 256 MiB");
  // Cleared so that an error left by an earlier call is not reported as the reason; if it stays 0
  // the message falls back to "read error".
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  // For an empty file this sets the fail state on text, not on in, so the function returns an
  // empty string and leaves the verdict to the parser.
  if (in) text << in.rdbuf();
  if (!in || in.bad())
    throw std::runtime_error("cannot read the recording '" + file.string() +
                             "': " + (errno ? std::strerror(errno) : "read error"));
  return text.str();
}

PreferenceList Snapshot(const engine::PreferenceStore& store) {
  PreferenceList out;
  for (const std::string& key : store.Keys()) {
    // An empty key has no form in the file; the game writes none.
    const std::optional<engine::PreferenceType> type = store.TypeOf(key);
    if (key.empty() || !type) continue;
    // The stored type picks the getter, so each dereference below relies on TypeOf having just
    // reported that type for the key.
    switch (*type) {
      case engine::PreferenceType::Int: out.push_back({key, *store.GetInt(key)}); break;
      case engine::PreferenceType::Float: out.push_back({key, *store.GetFloat(key)}); break;
      case engine::PreferenceType::Text: out.push_back({key, *store.GetString(key)}); break;
    }
  }
  return out;
}

// Makes the store hold exactly the listed preferences: without the DeleteAll, keys missing from
// the list would survive into the replay. Each value goes back through the setter of its own type.
void Fill(engine::PreferenceStore& store, const PreferenceList& preferences) {
  store.DeleteAll();
  for (const InputRecording::Preference& p : preferences) {
    if (const auto* i = std::get_if<std::int32_t>(&p.value)) {
      store.SetInt(p.key, *i);
    } else if (const auto* f = std::get_if<float>(&p.value)) {
      store.SetFloat(p.key, *f);
    } else {
      store.SetString(p.key, std::get<std::string>(p.value));
    }
  }
}

std::string ValueText(const InputRecording::PreferenceValue& value) {
  if (const auto* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
  if (const auto* f = std::get_if<float>(&value)) return std::to_string(*f);
  return "'" + std::get<std::string>(value) + "'";
}

// The first key whose value differs, said in words; empty when both hold the same.
std::string FirstDifference(const PreferenceList& now, const PreferenceList& recorded) {
  // Two passes make the check work both ways, whatever the order of the keys. With a=1, b=2 now
  // and only b=2 recorded, this pass finds nothing and the second one reports a.
  for (const InputRecording::Preference& r : recorded) {
    auto it = std::find_if(now.begin(), now.end(), [&](const auto& n) { return n.key == r.key; });
    if (it == now.end()) return "'" + r.key + "' is not there, the recording started from " + ValueText(r.value);
    // The comparison covers the type as well as the value: an Int 1 differs from a Float 1, which
    // the message shows as 1 and 1.000000.
    if (!(it->value == r.value))
      return "'" + r.key + "' is " + ValueText(it->value) + ", the recording started from " + ValueText(r.value);
  }
  for (const InputRecording::Preference& n : now) {
    auto it = std::find_if(recorded.begin(), recorded.end(), [&](const auto& r) { return r.key == n.key; });
    if (it == recorded.end()) return "'" + n.key + "' is " + ValueText(n.value) + ", the recording had no such key";
  }
  return {};
}

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

constexpr const char* kMayDiffer = ": the replay may end differently";

}  // namespace

InputSession::InputSession(const Request& request, GameOptions& options)
    : mode_(request.mode), file_(request.file), sizeGiven_(request.sizeGiven) {
  options.simulatedClock = true;
  if (mode_ == Mode::Record) {
    if (!options.seed) {
      // Unseeded runs cannot be replayed: a recording always has a seed.
      std::random_device device;
      // Two 32-bit draws fill the upper and lower halves of the 64-bit seed.
      options.seed = (std::uint64_t{device()} << 32) | device();
      engine::Log::Info("Recording with seed " + std::to_string(*options.seed) + " (no --seed given).");
    }
    // Runs while the game is being built, before anything reads the store, so the snapshot is the
    // progress the run starts from and not what it changes later.
    options.preparePreferences = [this](engine::PreferenceStore& store) { header_.preferences = Snapshot(store); };
    header_.seed = *options.seed;
    return;
  }

  std::string error;
  // Parsed before the seed, size and data folder are touched, because their defaults come from the
  // recorded header.
  recorded_ = engine::ParseInputRecording(ReadRecording(file_), file_.string(), error);
  if (!recorded_) throw std::runtime_error(error);
  const InputRecording::Header& h = recorded_->header;
  // A given seed equal to the recorded one passes silently and the other branch merely assigns the
  // same value again.
  if (options.seed && *options.seed != h.seed) {
    engine::Log::Warning("Replay: seed " + std::to_string(*options.seed) + " given, the recording's is " +
                         std::to_string(h.seed) + kMayDiffer);
  } else {
    options.seed = h.seed;
  }
  if (!sizeGiven_) {
    options.width = h.screen.width;
    options.height = h.screen.height;
  } else if (options.width != h.screen.width || options.height != h.screen.height) {
    engine::Log::Warning("Replay: size " + SizeText(options.width, options.height) + " given, the recording's is " +
                         SizeText(h.screen.width, h.screen.height) + kMayDiffer);
  }
  // Noted before the option is replaced below, since afterwards "memory" would look like a given
  // folder. An explicit "memory" counts as given: the store is then compared with the recording,
  // not filled from it.
  dataDirGiven_ = !options.dataDir.empty();
  dataDir_ = options.dataDir;
  // The player's own progress stays out of a replay unless a data folder is asked for.
  if (!dataDirGiven_) options.dataDir = "memory";
  options.preparePreferences = [this](engine::PreferenceStore& store) { CheckPreferences(store); };
  header_.seed = *options.seed;
}

// Defined here because the unique_ptr members point to types the header only forward-declares;
// deleting them needs the complete types.
InputSession::~InputSession() = default;

// Called during the game's construction, so before Start empties recorded_. With a data folder
// given, the store is left unchanged and at most one difference is reported.
void InputSession::CheckPreferences(engine::PreferenceStore& store) {
  const PreferenceList& recorded = recorded_->header.preferences;
  if (!dataDirGiven_) {
    Fill(store, recorded);
    return;
  }
  const std::string difference = FirstDifference(Snapshot(store), recorded);
  if (!difference.empty())
    engine::Log::Warning("Replay: the saved progress in '" + dataDir_ + "' is not the one the recording started from (" +
                         difference + ")" + kMayDiffer);
}

void InputSession::Start(GameApp& app) {
  // Created in both modes; Finish also takes its presence as the sign that the session was
  // started.
  summary_ = std::make_unique<RunSummary>();
  const std::filesystem::path content =
      app.options().contentDir.empty() ? engine::ContentRoot::DefaultDir() : app.options().contentDir;
  std::string error;
  // A failed digest ends the start for a replay too, as neither mode can go on without identifying
  // its content.
  const std::optional<std::string> digest = engine::ContentDigest(content, error);
  if (!digest) throw std::runtime_error(error);
  header_.contentDigest = *digest;
  header_.contentPath = std::filesystem::absolute(content).lexically_normal().string();
  header_.screen = {engine::Screen::width(), engine::Screen::height(), engine::Screen::safeArea()};
  header_.frameStep = app.engine().simulatedStep();
  if (mode_ == Mode::Record) {
    StartRecording(app);
  } else {
    StartReplay(app);
  }
}

void InputSession::StartRecording(GameApp& app) {
  // The recorder receives the header here, so Start has to fill in the digest, screen and frame
  // step first.
  recorder_ = std::make_unique<engine::InputRecorder>(app.engine(), file_, header_);
  engine::Log::Info("Recording the input to '" + file_.string() + "' (seed " + std::to_string(header_.seed) + ").");
}

// Here h describes the recorded run and header_ the present one. Differing content only warns,
// while the recorded frame step and, if no size was given, the safe area are applied to this run.
void InputSession::StartReplay(GameApp& app) {
  const InputRecording::Header& h = recorded_->header;
  if (h.contentDigest != header_.contentDigest)
    engine::Log::Warning("Replay: the content in '" + header_.contentPath + "' (digest " + header_.contentDigest +
                         ") is not the content the recording played ('" + h.contentPath + "', digest " +
                         h.contentDigest + ")" + kMayDiffer);
  // No flag sets the step: the recording's holds.
  if (h.frameStep != header_.frameStep) app.engine().SetSimulatedStep(h.frameStep);
  if (!sizeGiven_ && !(h.screen.safeArea == header_.screen.safeArea)) {
    // A rejected safe area becomes a warning and the replay goes on with the current one.
    try {
      engine::Screen::SetSafeArea(h.screen.safeArea);
    } catch (const std::invalid_argument& e) {
      engine::Log::Warning(std::string("Replay: the recorded safe area does not fit: ") + e.what() + kMayDiffer);
    }
  }
  // Counted now because the recording is moved into the replayer below; h also refers into
  // recorded_ and must not be used after the reset.
  const int events = static_cast<int>(recorded_->events.size());
  if (!recorded_->end) {
    const int last = recorded_->events.empty() ? 0 : recorded_->events.back().frame;
    engine::Log::Warning("Replay: '" + file_.string() + "' has no end line (the recording was cut short): it plays to its "
                         "last event's frame " + std::to_string(last) + " and has no final state to compare");
  }
  replayer_ = std::make_unique<engine::InputReplayer>(app.engine(), std::move(*recorded_));
  recorded_.reset();
  engine::Log::Info("Replaying '" + file_.string() + "': " + std::to_string(events) + " events over " +
                    std::to_string(replayer_->lastFrame()) + " frames (seed " + std::to_string(header_.seed) + ").");
}

// Without a prior Start there is nothing to report, and the default outcome with code 0 comes
// back.
InputSession::Outcome InputSession::Finish() {
  Outcome out;
  if (!summary_) return out;
  // Taken first because both the recorder's end line and the replay's comparison use this text.
  out.finalState = summary_->Line();
  engine::Log::Info(out.finalState);
  if (recorder_) {
    std::string error;
    const int events = recorder_->eventCount();
    if (recorder_->Finish(out.finalState, error)) {
      engine::Log::Info("Recorded " + std::to_string(events) + " events over " +
                        std::to_string(engine::Time::frameCount()) + " frames to '" + file_.string() + "'.");
    } else {
      out.code = 1;
      out.failure = error;
      engine::Log::Error(error);
    }
    recorder_.reset();
  }
  if (replayer_) {
    const std::optional<InputRecording::End>& end = replayer_->recording().end;
    // States are compared only when the replay reached its end on exactly the recorded frame. If
    // the recording ended at frame 600 and the run stopped at 450, that is a warning and the code
    // stays 0; only a differing state sets it to 1.
    if (!end) {
      // Said at the start.
    } else if (!replayer_->reachedEnd() || engine::Time::frameCount() != end->frame) {
      engine::Log::Warning("Replay: stopped at frame " + std::to_string(engine::Time::frameCount()) +
                           ", before the recording's end at frame " + std::to_string(end->frame) +
                           ": no final state to compare");
    } else if (end->finalState == out.finalState) {
      engine::Log::Info("Replay: the final state is the recorded one.");
    } else {
      out.code = 1;
      const std::string both = "recorded '" + end->finalState + "', replayed '" + out.finalState + "'";
      out.failure = "the replay of '" + file_.string() + "' ended in another state than its recording: " + both;
      engine::Log::Error("Replay: the final state is not the recorded one: " + both);
    }
    // Released last, since end refers to data inside the replayer.
    replayer_.reset();
  }
  return out;
}

}  // namespace game
