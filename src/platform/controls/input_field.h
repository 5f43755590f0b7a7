#pragma once
// A one-line text entry. A click gives it the keyboard focus; typed text goes in at the caret;
// Enter, or a press anywhere else, ends the edit (onEndEdit). The text shows in the Text at
// textPath with a blinking caret while focused; the element at placeholderPath shows while the
// text is empty.

#include "base/notification.h"
#include "platform/controls/selectable.h"
#include "platform/input.h"

#include <cstddef>
#include <string>

namespace durak {

class Text;

class InputField : public Cloneable<InputField, Selectable>, public TextInputHandler {
public:
  static constexpr double kCaretBlink = 0.5; // seconds shown, then as long hidden

  InputField() = default;
  // Settings and text; no listeners, no focus.
  InputField(const InputField& other)
      : Cloneable(other), TextInputHandler(), textPath(other.textPath),
        placeholderPath(other.placeholderPath), characterLimit(other.characterLimit),
        text_(other.text_), caret_(other.caret_) {}

  std::string textPath = "Text";
  std::string placeholderPath = "Placeholder";
  // In code points; 0 for none.
  size_t characterLimit = 0;

  // Raised on every change the user makes, and by SetText.
  Notification<const std::string&> onValueChanged;
  // Raised when the focus goes (Enter, a press elsewhere, another field taking it).
  Notification<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  // Cut to the limit; the caret goes to the end.
  void SetText(std::string text) { Assign(std::move(text), true); }
  void SetTextWithoutNotify(std::string text) { Assign(std::move(text), false); }
  // A byte offset into text(), on a code point boundary.
  size_t caret() const { return caret_; }
  void SetCaret(size_t caret);

  bool isFocused() const { return focused_; }
  void Focus();
  void EndEdit();

  // What the Text shows now, caret included.
  std::string DisplayedText() const;

  void OnTextInput(const TextInputEvent& event) override;
  void OnFocusLost() override;

protected:
  void Update() override;
  void OnDisable() override;
  void Activate() override { Focus(); }

private:
  void Assign(std::string text, bool notify);
  void Insert(std::string_view characters);
  void Changed();
  void Show();

  std::string text_;
  size_t caret_ = 0;
  bool focused_ = false;
  double focusTime_ = 0;
};

// UTF-8 helpers the field edits with.
size_t CodePointCount(std::string_view utf8);
// The boundary before / after a byte offset.
size_t PreviousCodePoint(std::string_view utf8, size_t offset);
size_t NextCodePoint(std::string_view utf8, size_t offset);

} // namespace durak
