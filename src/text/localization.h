#pragma once
// The language switch: the current language of one app and the notification that relabels every
// registered label and drop-down when it changes. Each app (or test) owns its Localization; the
// components hold on to it, so it must outlive the canvases whose components use it.

#include "base/notification.h"
#include "platform/component.h"
#include "text/localization_text.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace durak {

class Localization {
public:
  static constexpr int32_t kRussian = 0;
  static constexpr int32_t kEnglish = 1;

  Localization() = default;
  // Components point at it.
  Localization(const Localization&) = delete;
  Localization& operator=(const Localization&) = delete;

  int32_t selectlang() const { return selectlang_; }
  // Notifies nobody: the caller stores the choice and raises GlobalChangeLang itself. Only 0 and
  // 1 are languages; anything else changes nothing.
  void Selectlang(int32_t select) {
    if (select == kRussian || select == kEnglish) selectlang_ = select;
  }
  std::string_view localization(const TextPair& text) const { return text.In(selectlang_); }

  // Raised after a change of language; every registered label and drop-down has relabelled
  // itself by the time it returns.
  Notification<> GlobalChangeLang;

private:
  int32_t selectlang_ = kRussian;
};

// A component's place in GlobalChangeLang. A copy (a template instance) points at the same
// Localization but is not registered until it registers itself.
class LanguageRegistration {
public:
  explicit LanguageRegistration(Localization& localization) : localization_(&localization) {}
  LanguageRegistration(const LanguageRegistration& other) : localization_(other.localization_) {}
  LanguageRegistration& operator=(const LanguageRegistration&) = delete;
  ~LanguageRegistration() { Unregister(); }

  Localization& localization() const { return *localization_; }
  bool registered() const { return id_ != 0; }
  // Once; later calls keep the first handler.
  void Register(Notification<>::Handler refresh) {
    if (id_ == 0) id_ = localization_->GlobalChangeLang.Add(std::move(refresh));
  }
  void Unregister() {
    localization_->GlobalChangeLang.Remove(id_);
    id_ = 0;
  }

private:
  Localization* localization_;
  Notification<>::Id id_ = 0;
};

// A label whose text pair comes from the layout. On its first activation it registers with
// GlobalChangeLang; it relabels then and on every activation, and, registered, on every change
// of language even while inactive, until it is destroyed. The label is the Text component on the
// same element; without one it does nothing.
class LocalizationController : public Cloneable<LocalizationController> {
public:
  LocalizationController(Localization& localization, TextPair local)
      : local(local), registration_(localization) {}

  TextPair local;

  // Shows local in the current language.
  void GlobalChangeLang();
  bool registered() const { return registration_.registered(); }

protected:
  void OnEnable() override;

private:
  // Leaves GlobalChangeLang with the component.
  LanguageRegistration registration_;
};

// The drop-down counterpart of LocalizationController: relabels the options of the Dropdown on
// the same element, and its caption after the selected option, leaving the selection alone and
// raising no selection event. Options the layout gave no pair for keep their text.
class LocalizationDrop : public Cloneable<LocalizationDrop> {
public:
  struct Local {
    TextPair text;
  };

  LocalizationDrop(Localization& localization, std::vector<Local> locals)
      : locals(std::move(locals)), registration_(localization) {}

  // One per option, in option order.
  std::vector<Local> locals;

  void GlobalChangeLang();
  bool registered() const { return registration_.registered(); }

protected:
  void OnEnable() override;

private:
  // Leaves GlobalChangeLang with the component.
  LanguageRegistration registration_;
};

} // namespace durak
