/*
 * Finds out whether the internet can be reached by requesting a probe address, and publishes the
 * answer in _state. A check begins on UpdateConnectionStatus, which a timer also fires, or after
 * the delay that follows a failed check, and it first stops whatever the last one left running.
 * CheckRoutine then looks at _lastAttemptState once a frame, while RequestRoutine writes it. Each
 * routine sits in its own slot with its cancellation source, and the client has to outlive them.
 */
#include "framework/modules/network/m_network.hpp"

#include "engine/async/delay.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/app_settings.hpp"
#include "engine/reactive/timer.hpp"

namespace corvane {

MNetwork::MNetwork() = default;

// Normally everything stopped at disable already; a routine must never resume into a dead manager.
MNetwork::~MNetwork() { StopEverything(); }

void MNetwork::VisitFields(engine::FieldVisitor& v) {
  Manager<MNetwork>::VisitFields(v);
  v.Field("_timeout", _timeout);
  v.Field("_autoCheckDelay", _autoCheckDelay);
  v.Field("_stateAlwaysConnected", _stateAlwaysConnected);
  v.Field("_probeAddress", _probeAddress);
}

engine::Task<> MNetwork::ManagerInitialization() {
  LifetimeDisposables.Add(UpdateConnectionStatus.Subscribe([this] { OnCheckInternetConnection(); }));
  _state.SetValue(InternetStatus::None);
  LifetimeDisposables.Add(engine::Timer::Every(AUTO_CHECK_PERIOD, [this] { UpdateConnectionStatus.Execute(); }));
  return engine::Task<>::Completed();
}

void MNetwork::OnManagerDisable() {
  StopEverything();
  // Dropped only after the routines have stopped, since a request routine uses it; the next check
  // that needs it makes a new one.
  client_.reset();
}

void MNetwork::OnCheckInternetConnection() {
  if (_stateAlwaysConnected) {
    engine::Log::Warning("[MNetwork]: Connection state always is CONNECTED!!!");
    _state.SetValue(InternetStatus::Connected);
    return;
  }
  StopEverything();
  checkAddress_ = ProbeAddressInUse();
  if (checkAddress_.empty()) {
    // Logged once, since the timer comes back here every period; _state keeps its last value.
    if (!probeOffLogged_) engine::Log::Info("[MNetwork]: The connectivity probe is off: no check is made.");
    probeOffLogged_ = true;
    return;
  }
  if (!client_) client_ = std::make_unique<engine::WebClient>(engine::Engine::Current());
  // Stored before it starts: its first step may already start a request routine.
  _waiterForInternet = Routine{};
  engine::CancellationToken token = _waiterForInternet->stop.Token();
  _waiterForInternet->task = CheckRoutine(_timeout, token);
}

engine::Task<> MNetwork::CheckRoutine(float timeLimit, engine::CancellationToken token) {
  _lastAttemptState = ConnectionAttemptState::None;
  float elapsed = 0.f;
  while (elapsed < timeLimit) {
    // After an error the next pass, one frame later, tries again; in Wait the loop only lets time
    // pass. A limit of zero or less makes no request and ends as NotReachable.
    if (_lastAttemptState == ConnectionAttemptState::None || _lastAttemptState == ConnectionAttemptState::Error)
      StartRequestRoutine();
    else if (_lastAttemptState == ConnectionAttemptState::Success)
      break;
    elapsed += engine::Time::deltaTime();
    co_await engine::NextFrame(token);
  }
  // Read after the loop, so an answer that came during the last wait still counts.
  const bool success = _lastAttemptState == ConnectionAttemptState::Success;
  Stop(_connectionRequestRoutine);
  DisposeRequest();
  // Only a failure books its own recheck; after a success the periodic timer is the next to ask.
  if (!success) {
    _autoCheckCoroutine = Routine{};
    engine::CancellationToken recheck = _autoCheckCoroutine->stop.Token();
    _autoCheckCoroutine->task = DelayedRecheckRoutine(recheck);
  }
  // Published last: a subscriber that starts a new check at once finds nothing of this one to undo.
  _state.SetValue(success ? InternetStatus::Connected : InternetStatus::NotReachable);
}

void MNetwork::StartRequestRoutine() {
  Stop(_connectionRequestRoutine);
  _connectionRequestRoutine = Routine{};
  engine::CancellationToken token = _connectionRequestRoutine->stop.Token();
  _connectionRequestRoutine->task = RequestRoutine(token);
}

engine::Task<> MNetwork::RequestRoutine(engine::CancellationToken token) {
  _lastAttemptState = ConnectionAttemptState::Wait;
  ++requestsStarted_;
  engine::WebRequestOptions options;
  // The check gives up after its time limit; the transfer need not outlive it.
  options.timeoutSeconds = _timeout > 0.f ? _timeout : 1.0;
  options.maxBodyBytes = 1u << 20;
  _www = client_->Get(checkAddress_, {}, options);
  while (!_www.IsDone()) co_await engine::NextFrame(token);
  // Has to be read before DisposeRequest, which replaces _www and the response with it.
  _lastAttemptState = _www.response().ok ? ConnectionAttemptState::Success : ConnectionAttemptState::Error;
  DisposeRequest();
}

engine::Task<> MNetwork::DelayedRecheckRoutine(engine::CancellationToken token) {
  co_await engine::Delay(_autoCheckDelay, token);
  OnCheckInternetConnection();
}

std::string MNetwork::ProbeAddressInUse() const {
  const std::string& setting = engine::AppSettings::Current().networkProbe();
  if (setting == engine::AppSettings::kNetworkProbeOff) return {};
  // An empty setting falls back to _probeAddress; if that is empty too, the caller treats the
  // probe as off.
  return setting.empty() ? _probeAddress : setting;
}

void MNetwork::Stop(std::optional<Routine>& routine) {
  if (!routine) return;
  // Moved out first: cancelling resumes the routine, which may look at the slot.
  Routine stopped = std::move(*routine);
  routine.reset();
  stopped.stop.Cancel();
}

void MNetwork::DisposeRequest() { _www = engine::WebRequest(); }

void MNetwork::StopEverything() {
  // The waiter goes first, because it is the one that starts requests and books rechecks.
  Stop(_waiterForInternet);
  Stop(_connectionRequestRoutine);
  Stop(_autoCheckCoroutine);
  DisposeRequest();
}

}  // namespace corvane
