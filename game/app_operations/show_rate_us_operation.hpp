#pragma once
// Opens this application's page in the device's application store, where the player can rate it: the
// store's base address, "/store/apps/details?id=" and the package identifier (both from AppSettings).
// Completes at once; nothing is reported back. An identifier or base address that fails its check is
// refused with an error line and nothing is opened: the identifier lands in the query unescaped.

#include <string>

#include "framework/core/operations/operation_base.hpp"

namespace game {

class ShowRateUsOperation final : public corvane::OperationBase<> {
  ENGINE_OBJECT(ShowRateUsOperation, corvane::OperationBase<>)

 public:
  static constexpr const char* DETAILS_PATH = "/store/apps/details?id=";

  engine::Task<> Run() override;

  // The address Run() opens, or empty (with `why` set) when the settings fail their checks.
  static std::string StorePageAddress(std::string* why = nullptr);
};

}  // namespace game
