#pragma once
// Settings that identify the application to the outside world: its package identifier (the id the
// store knows it by, "com.example.game") and the base address of the store's web pages
// ("https://play.google.com"). Set at start-up from configuration; a refused value is logged as an
// error and the previous value stays.

#include <string>
#include <string_view>

namespace engine {

class AppSettings {
 public:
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

 private:
  std::string packageIdentifier_ = "com.corvane.game";
  std::string storeBaseAddress_ = "https://play.google.com";
};

}  // namespace engine
