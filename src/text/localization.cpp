#include "text/localization.h"

#include "platform/element.h"
#include "platform/text.h"

#include <cstddef>

namespace durak {

void LocalizationController::GlobalChangeLang() {
  if (Text* label = element().GetComponent<Text>())
    label->text = std::string(registration_.localization().localization(local));
}

void LocalizationController::OnEnable() {
  registration_.Register([this] { GlobalChangeLang(); });
  GlobalChangeLang();
}

void LocalizationDrop::GlobalChangeLang() {
  DropdownTarget* dropdown = element().GetComponent<DropdownTarget>();
  if (!dropdown) return;
  const Localization& localization = registration_.localization();
  const auto has = [&](int32_t i) { return i >= 0 && static_cast<size_t>(i) < locals.size(); };
  // Options the layout gave no pair for keep their text.
  for (int32_t i = 0; i < dropdown->OptionCount() && has(i); ++i)
    dropdown->SetOptionText(i, std::string(localization.localization(locals[i].text)));
  if (const int32_t value = dropdown->value(); has(value))
    dropdown->SetCaption(std::string(localization.localization(locals[value].text)));
}

void LocalizationDrop::OnEnable() {
  registration_.Register([this] { GlobalChangeLang(); });
  GlobalChangeLang();
}

} // namespace durak
