/*
 * Opens a window with a renderer and feeds SDL's event queue into a canvas's input system.
 * PumpEvents drains the queue through HandleEvent, which turns window positions into canvas pixels
 * before dispatching them, and matches text input to the focus after each event. Present draws a
 * frame, while the clock, sleep and wait functions serve the frame loop that RunApp starts.
 * Construction can fail part way, leaving the window or renderer null, and later methods test for
 * that.
 */
#include "platform/sdl/window.h"

#include "platform/canvas.h"
#include "platform/input.h"
#include "platform/loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace durak::sdl {

namespace {

// Touch fingers come after the mouse, which is pointer 0.
int32_t FingerPointer(SDL_FingerID finger) {
  // The remainder is at most 0x7FFFFFFD, so the result runs from 1 to 0x7FFFFFFE and cannot be the
  // mouse's 0. Id 0 gives 1, and so does id 0x7FFFFFFE.
  return 1 + static_cast<int32_t>(static_cast<uint64_t>(finger) % 0x7FFFFFFEu);
}

std::optional<TextInputKind> EditingKey(SDL_Keycode key) {
  switch (key) {
  case SDLK_BACKSPACE:
    return TextInputKind::Backspace;
  case SDLK_DELETE:
    return TextInputKind::Delete;
  case SDLK_LEFT:
    return TextInputKind::Left;
  case SDLK_RIGHT:
    return TextInputKind::Right;
  case SDLK_HOME:
    return TextInputKind::Home;
  case SDLK_END:
    return TextInputKind::End;
  case SDLK_RETURN:
  case SDLK_KP_ENTER:
    return TextInputKind::Enter;
  default:
    return std::nullopt;
  }
}

} // namespace

Window::Window(const std::string& title, PictureStore& pictures, FontSet& fonts, int width,
               int height, Uint32 extraFlags) {
  videoReady_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!videoReady_) return;
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, SDL_WINDOW_RESIZABLE | extraFlags);
  if (!window_) return;
  renderer_.reset(
      SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_, -1, 0));
  if (!renderer_) return;
  // The fallback renderer is created without asking for vsync, so the flag is read from the
  // renderer obtained rather than assumed.
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_.get(), &info) == 0)
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  drawing_.emplace(renderer_.get(), pictures, fonts);
  // SDL starts text input on its own; it waits for a field to be focused.
  SDL_StopTextInput();
}

void Window::SetVSync(bool enabled) {
  // A refused change leaves vsync_ as it was, since PacedByDisplay reports it to the loop.
  if (renderer_ && SDL_RenderSetVSync(renderer_.get(), enabled ? 1 : 0) == 0) vsync_ = enabled;
}

void Window::SetKeepScreenOn(bool keepOn) {
  if (keepOn) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

Window::~Window() {
  // Order matters: drawing_ holds textures that belong to the renderer, the renderer draws to the
  // window, and the video subsystem must outlast them all.
  drawing_.reset();
  renderer_.reset();
  if (window_) SDL_DestroyWindow(window_);
  if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

LetterBox Window::CurrentLetterBox(const Canvas& canvas) const {
  int width = 0;
  int height = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
  return FitFrame(canvas.size(), {static_cast<float>(width), static_cast<float>(height)});
}

Vec2 Window::ToCanvasPixels(const Canvas& canvas, Vec2 windowPosition) const {
  // With high-density displays the renderer's pixels are finer than the window's coordinates.
  int windowWidth = 0;
  int windowHeight = 0;
  int outputWidth = 0;
  int outputHeight = 0;
  if (window_) SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  if (renderer_) SDL_GetRendererOutputSize(renderer_.get(), &outputWidth, &outputHeight);
  Vec2 ratio{1, 1};
  // While the window size is unknown the ratio stays 1, which avoids dividing by zero. A 450-wide
  // window with 900 output pixels gives 2, so x 100 becomes 200 before the offset comes off.
  if (windowWidth > 0 && windowHeight > 0) {
    ratio = {static_cast<float>(outputWidth) / static_cast<float>(windowWidth),
             static_cast<float>(outputHeight) / static_cast<float>(windowHeight)};
  }
  return windowPosition * ratio - CurrentLetterBox(canvas).offset;
}

void Window::Pointer(Canvas& canvas, PointerPhase phase, Vec2 windowPosition, int32_t pointerId) {
  // Set before dispatching because an event can come ahead of the first draw or just after a
  // resize, when the canvas still holds another scale.
  canvas.SetScaleFactor(CurrentLetterBox(canvas).scale);
  InputSystem::Of(canvas).DispatchPointer(
      {phase, ToCanvasPixels(canvas, windowPosition), pointerId});
}

void Window::HandleEvent(const SDL_Event& event, Canvas& canvas) {
  InputSystem& input = InputSystem::Of(canvas);
  switch (event.type) {
  case SDL_QUIT:
    quit_ = true;
    break;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP: {
    // Recorded even for events dropped below, because wheel events are dispatched at this
    // position.
    mouse_ = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
    // Touches arrive as fingers too; their copies as mouse events are left out.
    if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
    const auto phase = event.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up;
    Pointer(canvas, phase, mouse_, 0);
    break;
  }
  case SDL_MOUSEMOTION:
    mouse_ = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
    if (event.motion.which == SDL_TOUCH_MOUSEID || !(event.motion.state & SDL_BUTTON_LMASK)) break;
    Pointer(canvas, PointerPhase::Drag, mouse_, 0);
    break;
  case SDL_FINGERDOWN:
  case SDL_FINGERMOTION:
  case SDL_FINGERUP: {
    // With multi-touch off, finger_ names the one finger followed. A second finger's down is
    // dropped, as are moves and lifts whose id does not match, also while finger_ is empty. The
    // followed finger's lift clears finger_ but still goes on to be dispatched as Up.
    if (!multiTouch_) {
      const SDL_FingerID id = event.tfinger.fingerId;
      if (event.type == SDL_FINGERDOWN) {
        if (finger_) break;
        finger_ = id;
      } else if (finger_ != id) {
        break;
      }
      if (event.type == SDL_FINGERUP) finger_.reset();
    }
    int width = 0;
    int height = 0;
    if (window_) SDL_GetWindowSize(window_, &width, &height);
    // SDL gives finger positions as fractions of the window: 0.5 across a 450-wide window is 225.
    const Vec2 position{event.tfinger.x * static_cast<float>(width),
                        event.tfinger.y * static_cast<float>(height)};
    const PointerPhase phase = event.type == SDL_FINGERDOWN ? PointerPhase::Down
                               : event.type == SDL_FINGERUP ? PointerPhase::Up
                                                            : PointerPhase::Drag;
    Pointer(canvas, phase, position, FingerPointer(event.tfinger.fingerId));
    break;
  }
  case SDL_MOUSEWHEEL: {
    if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
    const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    canvas.SetScaleFactor(CurrentLetterBox(canvas).scale);
    input.DispatchWheel(
        {ToCanvasPixels(canvas, mouse_), Vec2{event.wheel.preciseX, event.wheel.preciseY} * flip});
    break;
  }
  case SDL_TEXTINPUT:
    input.DispatchText({TextInputKind::Characters, event.text.text});
    break;
  case SDL_KEYDOWN:
    if (const auto kind = EditingKey(event.key.keysym.sym)) input.DispatchText({*kind, {}});
    break;
  default:
    break;
  }
}

void Window::SyncTextInput(InputSystem& input) {
  const bool wanted = input.focus() != nullptr;
  // Calls SDL only when the state changes; textInput_ starts false to match the constructor's
  // SDL_StopTextInput.
  if (wanted == textInput_) return;
  textInput_ = wanted;
  if (wanted)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

bool Window::PumpEvents(Canvas& canvas) {
  bool any = false;
  return PumpEvents(canvas, any);
}

// Sets any but never clears it, so the caller must initialise it. A quit event does not stop the
// draining, and quit_ stays set, so later calls return false too.
bool Window::PumpEvents(Canvas& canvas, bool& any) {
  InputSystem& input = InputSystem::Of(canvas);
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    any = true;
    HandleEvent(event, canvas);
    SyncTextInput(input);
  }
  return !quit_;
}

void Window::Present(Canvas& canvas) {
  if (!ok()) return;
  drawing_->Draw(canvas);
  SDL_RenderPresent(renderer_.get());
}

double Window::Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Window::Sleep(double seconds) {
  // Caps at one second and truncates to whole milliseconds: 0.0167 becomes 16, and anything under
  // 0.001 returns without sleeping.
  const auto ms = static_cast<Uint32>(std::clamp(seconds, 0.0, 1.0) * 1000);
  if (ms > 0) SDL_Delay(ms);
}

void Window::WaitForEvent(double seconds) {
  // SDL counts milliseconds in an int; a day is as good as for ever and comes back to check.
  constexpr double kLongest = 24 * 3600;
  if (!(seconds > 0)) return;
  // Rounding up keeps a wait of 0.0004 s from becoming 0 ms and spinning. The null pointer leaves
  // the event queued for PumpEvents.
  SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(std::min(seconds, kLongest) * 1000)));
}

void RunApp(Window& window, Loop& loop, Canvas& canvas) {
  RunFrames(window, loop, canvas);
}

} // namespace durak::sdl
