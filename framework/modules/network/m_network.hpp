#pragma once
// MNetwork: the internet-reachability monitor. It publishes Status (not yet known, connected, not
// reachable) and refreshes it by fetching the probe address: every 10 seconds, whenever
// UpdateConnectionStatus is executed, and `_autoCheckDelay` seconds after a failed check.
//
// A check runs once per frame for at most `_timeout` seconds of scaled game time: while no request is
// running (first frame, or the last one failed) it starts one; a success ends the check. Requests go
// through the engine's web client, pumped once per frame without blocking; its name lookups run off the
// frame's thread, so a probe that fails, hangs or never resolves (a silent name server) costs no frame
// anything; a request still running at the time limit is abandoned without waiting for it.
// Nothing is ever raised: every failure reads as NotReachable. A new check cancels the one running.
//
// The address fetched is the app's network probe setting when it names one (AppSettings: headless runs
// and tests use one on loopback or turn it off), else `_probeAddress`. With the probe off a check
// makes no request and the status stays as it is (unknown, at first).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/async/cancellation_source.hpp"
#include "engine/async/task.hpp"
#include "engine/platform/web_client.hpp"
#include "engine/reactive/command_stream.hpp"
#include "engine/reactive/observable_value.hpp"
#include "framework/core/managers/manager.hpp"
#include "framework/modules/network/connection_attempt_state.hpp"
#include "framework/modules/network/internet_status.hpp"

namespace corvane {

class MNetwork final : public Manager<MNetwork> {
  ENGINE_OBJECT(MNetwork, corvane::Manager<MNetwork>)

 public:
  // The home page of a large, always-available public site.
  static constexpr const char* DEFAULT_PROBE_ADDRESS = "https://www.google.com/";
  // Seconds between the periodic checks (fixed: independent of _autoCheckDelay).
  static constexpr double AUTO_CHECK_PERIOD = 10.0;

  MNetwork();
  ~MNetwork() override;

  // Executing it starts a check.
  engine::CommandStream<> UpdateConnectionStatus;
  const engine::ReadOnlyObservableValue<InternetStatus>& Status() const { return _state; }

  // Starts a check (what executing UpdateConnectionStatus does).
  void OnCheckInternetConnection();

  ConnectionAttemptState lastAttemptState() const { return _lastAttemptState; }
  // Probe requests started since the manager was made (diagnostics).
  std::uint64_t requestsStarted() const { return requestsStarted_; }
  bool isChecking() const { return IsRunning(_waiterForInternet); }
  bool isRecheckPending() const { return IsRunning(_autoCheckCoroutine); }

  // The address the next check fetches; empty when the probe is off.
  std::string ProbeAddressInUse() const;

  // Editor data, also settable by code (tests, the app's configuration).
  const std::string& probeAddress() const { return _probeAddress; }
  void SetProbeAddress(std::string address) { _probeAddress = std::move(address); }
  void SetTimeout(float seconds) { _timeout = seconds; }
  void SetAutoCheckDelay(float seconds) { _autoCheckDelay = seconds; }
  void SetStateAlwaysConnected(bool always) { _stateAlwaysConnected = always; }

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  engine::Task<> ManagerInitialization() override;
  void OnManagerDisable() override;

 private:
  // A running routine: its task and the source that stops it.
  struct Routine {
    engine::CancellationSource stop;
    engine::Task<> task;
  };

  engine::Task<> CheckRoutine(float timeLimit, engine::CancellationToken token);
  engine::Task<> RequestRoutine(engine::CancellationToken token);
  engine::Task<> DelayedRecheckRoutine(engine::CancellationToken token);
  void StartRequestRoutine();
  static void Stop(std::optional<Routine>& routine);
  // A routine still being started (its task not stored yet) counts as running.
  static bool IsRunning(const std::optional<Routine>& routine) {
    return routine.has_value() && (!routine->task.IsValid() || !routine->task.IsCompleted());
  }
  void DisposeRequest();
  void StopEverything();

  float _timeout = 3.f;
  float _autoCheckDelay = 10.f;
  bool _stateAlwaysConnected = false;
  std::string _probeAddress = DEFAULT_PROBE_ADDRESS;
  ConnectionAttemptState _lastAttemptState = ConnectionAttemptState::None;
  std::optional<Routine> _connectionRequestRoutine;
  engine::WebRequest _www;
  std::optional<Routine> _waiterForInternet;
  engine::ObservableValue<InternetStatus> _state{InternetStatus::None};
  std::optional<Routine> _autoCheckCoroutine;

  // Made on the first check, released when the manager is disabled (its hook goes with it).
  std::unique_ptr<engine::WebClient> client_;
  // The running check's address.
  std::string checkAddress_;
  std::uint64_t requestsStarted_ = 0;
  bool probeOffLogged_ = false;
};

}  // namespace corvane
