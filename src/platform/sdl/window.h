#pragma once
// The app's window: resizable, portrait, the canvas's design frame letter-boxed into it by the
// Renderer. Its event pump turns SDL events into the canvas's input: the left mouse button and
// touches become pointer events in canvas pixels (the letter-box offset taken off, the scale the
// renderer uses set on the canvas), the wheel goes to whatever scrolls under the mouse, typing
// and the editing keys go to the focused text field. RunApp is the main loop around it.

#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/input.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_handles.h"

#include <SDL.h>

#include <optional>
#include <string>

namespace durak {
class Canvas;
class Loop;
} // namespace durak

namespace durak::sdl {

class Window final : public FrameHost {
public:
  static constexpr int kDefaultWidth = 450;
  static constexpr int kDefaultHeight = 800;

  // Initialises SDL's video itself; ok() tells whether a window and renderer could be had.
  // `extraFlags` are SDL window flags a platform adds (the browser's high-density canvas).
  Window(const std::string& title, PictureStore& pictures, FontSet& fonts,
         int width = kDefaultWidth, int height = kDefaultHeight, Uint32 extraFlags = 0);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool ok() const { return window_ && renderer_; }
  SDL_Window* handle() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_.get(); }
  bool vsync() const { return vsync_; }

  // The frame and screen settings the app applies once at start. Without vsync the main loop
  // paces itself by sleeping. With multi-touch off one finger at a time is a pointer; other
  // fingers are ignored until it lifts. Keeping the screen on turns the screen saver off.
  void SetVSync(bool enabled);
  void SetMultiTouch(bool enabled) { multiTouch_ = enabled; }
  void SetKeepScreenOn(bool keepOn);

  // Handles every waiting event; false once the window has been asked to close.
  bool PumpEvents(Canvas& canvas);
  bool PumpEvents(Canvas& canvas, bool& any) override;
  void HandleEvent(const SDL_Event& event, Canvas& canvas);
  bool quitRequested() const { return quit_; }

  // Draws and shows a frame.
  void Present(Canvas& canvas) override;
  // Renderer::Prepare on the window's renderer; false without one.
  bool PreparePicture(const Picture& picture) { return drawing_ && drawing_->Prepare(picture); }

  double Now() override;
  void Sleep(double seconds) override;
  void WaitForEvent(double seconds) override;
  bool PacedByDisplay() const override { return vsync_; }

  // Where the frame sits in the renderer's output now, and a window position (SDL's mouse
  // coordinates) in canvas pixels.
  LetterBox CurrentLetterBox(const Canvas& canvas) const;
  Vec2 ToCanvasPixels(const Canvas& canvas, Vec2 windowPosition) const;

private:
  void Pointer(Canvas& canvas, PointerPhase phase, Vec2 windowPosition, int32_t pointerId);
  // Text input is on only while a field has the focus, so the platform's input method opens
  // only then.
  void SyncTextInput(InputSystem& input);

  bool videoReady_ = false;
  SDL_Window* window_ = nullptr;
  RendererPtr renderer_;
  std::optional<Renderer> drawing_;
  bool vsync_ = false;
  bool multiTouch_ = true;
  std::optional<SDL_FingerID> finger_;
  bool quit_ = false;
  bool textInput_ = false;
  Vec2 mouse_;
};

// The main loop (RunFrames) on this window. Returns when SDL_QUIT comes.
void RunApp(Window& window, Loop& loop, Canvas& canvas);

} // namespace durak::sdl
