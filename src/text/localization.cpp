/*
 * Relabels a text or a drop-down in the current language, on activation and whenever the language
 * notification is raised.
 */
#include "text/localization.h"

#include "platform/controls/dropdown.h"
#include "platform/element.h"
#include "platform/text.h"

#include <algorithm>
#include <cstddef>

namespace durak {

void LocalizationController::GlobalChangeLang() {
  if (Text* label = element().GetComponent<Text>())
    label->text = std::string(registration_.localization().localization(local));
}

void LocalizationController::OnEnable() {
  // Registering again on a later activation does nothing, so the direct call below is what
  // refreshes the label then.
  registration_.Register([this] { GlobalChangeLang(); });
  GlobalChangeLang();
}

void LocalizationDrop::GlobalChangeLang() {
  Dropdown* dropdown = element().GetComponent<Dropdown>();
  if (!dropdown) return;
  const Localization& localization = registration_.localization();
  // The shorter list sets the limit, so surplus options or pairs are left alone.
  const size_t count = std::min(dropdown->options.size(), locals.size());
  for (size_t i = 0; i < count; ++i)
    dropdown->options[i] = std::string(localization.localization(locals[i].text));
  // The caption is a separate copy of the chosen option's text and must be refreshed too.
  dropdown->RefreshShownValue();
}

void LocalizationDrop::OnEnable() {
  registration_.Register([this] { GlobalChangeLang(); });
  GlobalChangeLang();
}

} // namespace durak
