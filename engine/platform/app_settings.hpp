#pragma once
// Settings that identify the application to the outside world: its package identifier (the id the
// store knows it by, "com.example.game") and the base address of the store's web pages
// ("https://play.google.com"); and where the connectivity monitor's probe goes. Set at start-up from
// configuration or the command line; a refused value is logged as an error and the previous value stays.
//
// The settings belong to the engine run (RunState): each run starts from the defaults below.

#include <string>
#include <string_view>

namespace engine {

class AppSettings {
 public:
  // The current run's settings; throws std::logic_error when there is no engine.
  static AppSettings& Current();

  const std::string& packageIdentifier() const { return packageIdentifier_; }
  // Reverse-DNS form: two or more segments joined by '.', each starting with a letter and made of
  // letters, digits and '_' only.
  bool SetPackageIdentifier(std::string_view identifier);
  static bool IsValidPackageIdentifier(std::string_view identifier, std::string* why = nullptr);

  // Without a trailing '/'.
  const std::string& storeBaseAddress() const { return storeBaseAddress_; }
  // An https address of a host (optionally a port and a path); no query, fragment or user part, since
  // store paths are appended to it. A trailing '/' is dropped.
  bool SetStoreBaseAddress(std::string_view address);
  static bool IsValidStoreBaseAddress(std::string_view address, std::string* why = nullptr);

  // The connectivity monitor's probe for this run: "" (the default) leaves the monitor its own address,
  // the real public one; kNetworkProbeOff turns the probe off; an http(s) address replaces it. Runs that
  // must send nothing off the machine (headless runs, tests, CI) use "off" or an address on loopback.
  static constexpr std::string_view kNetworkProbeOff = "off";
  const std::string& networkProbe() const { return networkProbe_; }
  bool SetNetworkProbe(std::string_view probe);
  // "", "off", or an absolute http(s) address with a host and no spaces.
  static bool IsValidNetworkProbe(std::string_view probe, std::string* why = nullptr);

 private:
  std::string packageIdentifier_ = "com.corvane.game";
  std::string storeBaseAddress_ = "https://play.google.com";
  std::string networkProbe_;
};

}  // namespace engine
