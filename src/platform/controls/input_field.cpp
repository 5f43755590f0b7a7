/*
 * Edits one line of UTF-8 text at a byte caret that moves by whole code points. Focus registers
 * the field with the canvas's InputSystem, after which OnTextInput applies keys and typed
 * characters. User edits end in Changed and assigned text goes through Assign; both refresh the
 * display through Show before raising onValueChanged. Losing the focus raises onEndEdit, except
 * when the field is disabled.
 */
#include "platform/controls/input_field.h"

#include "platform/canvas.h"
#include "platform/element.h"
#include "platform/text.h"

#include <cmath>

namespace durak {

namespace {

bool Continuation(char c) {
  // Bytes after the first in a UTF-8 sequence have the form 10xxxxxx: in é, C3 A9, only A9
  // matches.
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

size_t CodePointCount(std::string_view utf8) {
  size_t count = 0;
  for (char c : utf8)
    count += Continuation(c) ? 0 : 1;
  return count;
}

size_t PreviousCodePoint(std::string_view utf8, size_t offset) {
  if (offset > utf8.size()) offset = utf8.size();
  if (offset == 0) return 0;
  --offset;
  // From offset 3 in "aé", byte 2 is a continuation, so the result is 1.
  while (offset > 0 && Continuation(utf8[offset]))
    --offset;
  return offset;
}

size_t NextCodePoint(std::string_view utf8, size_t offset) {
  if (offset >= utf8.size()) return utf8.size();
  ++offset;
  while (offset < utf8.size() && Continuation(utf8[offset]))
    ++offset;
  return offset;
}

void InputField::SetCaret(size_t caret) {
  // Stepping back from one past the offset rounds down to a boundary: in "aé", 2 becomes 1 and 1
  // stays 1. The size check also keeps caret + 1 from overflowing.
  caret_ = caret >= text_.size() ? text_.size() : PreviousCodePoint(text_, caret + 1);
  Show();
}

void InputField::Focus() {
  if (!Usable() || focused_) return;
  InputSystem::Of(canvas()).SetFocus(this);
  focused_ = true;
  focusTime_ = canvas().loop().Time();
  caret_ = text_.size();
  Show();
}

void InputField::EndEdit() {
  // focused_ stays set here, since OnFocusLost needs it to raise onEndEdit.
  if (focused_) InputSystem::Of(canvas()).SetFocus(nullptr);
}

void InputField::OnFocusLost() {
  if (!focused_) return;
  focused_ = false;
  Show();
  onEndEdit.Raise(text_);
}

void InputField::OnDisable() {
  // Quietly: listeners may be going away with this field. Never adds an input system: the
  // canvas itself may be going.
  if (auto* input = canvas().GetComponent<InputSystem>(); input && focused_)
    input->ClearFocus(this);
  focused_ = false;
  Selectable::OnDisable();
  // Update stops while inactive, so the caret is taken out of the shown text now.
  Show();
}

void InputField::OnTextInput(const TextInputEvent& event) {
  if (!focused_) return;
  focusTime_ = canvas().loop().Time(); // the caret stays visible while typing
  switch (event.kind) {
  case TextInputKind::Characters:
    Insert(event.characters);
    return;
  case TextInputKind::Backspace:
    if (caret_ == 0) return;
    {
      const size_t from = PreviousCodePoint(text_, caret_);
      text_.erase(from, caret_ - from);
      caret_ = from;
    }
    Changed();
    return;
  case TextInputKind::Delete:
    if (caret_ == text_.size()) return;
    text_.erase(caret_, NextCodePoint(text_, caret_) - caret_);
    Changed();
    return;
  case TextInputKind::Left:
    caret_ = PreviousCodePoint(text_, caret_);
    break;
  case TextInputKind::Right:
    caret_ = NextCodePoint(text_, caret_);
    break;
  case TextInputKind::Home:
    caret_ = 0;
    break;
  case TextInputKind::End:
    caret_ = text_.size();
    break;
  case TextInputKind::Enter:
    EndEdit();
    return;
  }
  // Only caret moves get here; edits have already refreshed through Changed.
  Show();
}

void InputField::Insert(std::string_view characters) {
  size_t count = CodePointCount(text_);
  std::string accepted;
  for (size_t i = 0; i < characters.size();) {
    const size_t next = NextCodePoint(characters, i);
    const auto first = static_cast<unsigned char>(characters[i]);
    // One line: control characters, line breaks included, are dropped.
    const bool control = first < 0x20 || first == 0x7F;
    // Characters past the limit are dropped one by one: with a limit of 5 and "abc" present,
    // typing "xyz" adds "xy".
    if (!control && (characterLimit == 0 || count < characterLimit)) {
      accepted.append(characters.substr(i, next - i));
      ++count;
    }
    i = next;
  }
  if (accepted.empty()) return;
  text_.insert(caret_, accepted);
  caret_ += accepted.size();
  Changed();
}

void InputField::Assign(std::string text, bool notify) {
  if (characterLimit > 0 && CodePointCount(text) > characterLimit) {
    size_t end = 0;
    // Counts code points but cuts bytes: a limit of 2 on "aéb" moves end from 1 to 3, leaving "aé"
    // whole.
    for (size_t i = 0; i < characterLimit; ++i)
      end = NextCodePoint(text, end);
    text.resize(end);
  }
  // Compared after the cut, so a longer text that shortens to the current one raises nothing.
  const bool changed = text != text_;
  text_ = std::move(text);
  caret_ = text_.size();
  Show();
  if (changed && notify) onValueChanged.Raise(text_);
}

void InputField::Changed() {
  Show();
  onValueChanged.Raise(text_);
}

std::string InputField::DisplayedText() const {
  if (!focused_) return text_;
  // One cycle lasts a second: 0.3 s after focusTime_ the caret shows, at 0.7 s it is hidden, and
  // at 1.2 s the phase is 0.2 and it shows again.
  const double phase = std::fmod(canvas().loop().Time() - focusTime_, 2 * kCaretBlink);
  if (phase >= kCaretBlink) return text_;
  std::string shown = text_;
  shown.insert(caret_, "|");
  return shown;
}

void InputField::Update() {
  Selectable::Update();
  // Refreshed every frame because the caret blinks with time, not with input.
  Show();
}

void InputField::Show() {
  if (Element* shown = element().Find(textPath)) {
    if (auto* label = shown->GetComponent<Text>()) label->text = DisplayedText();
  }
  if (Element* placeholder = placeholderPath.empty() ? nullptr : element().Find(placeholderPath))
    placeholder->SetActive(text_.empty());
}

} // namespace durak
