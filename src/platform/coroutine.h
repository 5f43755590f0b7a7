/*
 * Where the header is lacking, supplies the names in namespace std that the compiler looks up when
 * it builds a coroutine. A handle is a bare frame pointer whose operations go to the builtins; a
 * typed handle also converts between the frame and the promise inside it. Handles do not own the
 * frame: copies share it, and after destroy() through one of them the rest dangle.
 */
#pragma once
// <coroutine>, or, where the standard library lacks it (the libc++ of the WebAssembly toolchain),
// the part of it the runtime uses, written over the compiler's coroutine builtins.

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <cstddef>
#include <memory>

namespace std {

template <class Result, class... Args> struct coroutine_traits {
  using promise_type = typename Result::promise_type;
};

template <class Promise = void> struct coroutine_handle;

template <> struct coroutine_handle<void> {
  constexpr coroutine_handle() noexcept = default;
  constexpr coroutine_handle(nullptr_t) noexcept {}
  static coroutine_handle from_address(void* address) noexcept {
    coroutine_handle handle;
    handle.frame_ = address;
    return handle;
  }
  constexpr void* address() const noexcept { return frame_; }
  constexpr explicit operator bool() const noexcept { return frame_ != nullptr; }
  // Like resume and destroy, this needs a non-null handle to a suspended coroutine; nothing here
  // checks that.
  bool done() const { return __builtin_coro_done(frame_); }
  void operator()() const { resume(); }
  void resume() const { __builtin_coro_resume(frame_); }
  void destroy() const { __builtin_coro_destroy(frame_); }
  friend constexpr bool operator==(coroutine_handle a, coroutine_handle b) noexcept {
    return a.frame_ == b.frame_;
  }

protected:
  void* frame_ = nullptr;
};

template <class Promise> struct coroutine_handle : coroutine_handle<> {
  constexpr coroutine_handle() noexcept = default;
  constexpr coroutine_handle(nullptr_t) noexcept {}
  static coroutine_handle from_promise(Promise& promise) noexcept {
    coroutine_handle handle;
    // The last argument sets the direction: true goes from promise to frame, false in promise()
    // goes back. Both pass the same alignment, from which the promise's offset in the frame
    // follows.
    handle.frame_ =
        __builtin_coro_promise(std::addressof(promise), alignof(Promise), /*from-promise=*/true);
    return handle;
  }
  static coroutine_handle from_address(void* address) noexcept {
    coroutine_handle handle;
    handle.frame_ = address;
    return handle;
  }
  Promise& promise() const {
    return *static_cast<Promise*>(__builtin_coro_promise(frame_, alignof(Promise), false));
  }
};

struct noop_coroutine_promise {};

template <> struct coroutine_handle<noop_coroutine_promise> : coroutine_handle<> {
  // These hide the base's versions, so a call through this type does nothing and needs no builtin.
  constexpr bool done() const noexcept { return false; }
  constexpr void resume() const noexcept {}
  constexpr void destroy() const noexcept {}

private:
  friend coroutine_handle noop_coroutine() noexcept;
  coroutine_handle() noexcept { frame_ = __builtin_coro_noop(); }
};

using noop_coroutine_handle = coroutine_handle<noop_coroutine_promise>;

inline noop_coroutine_handle noop_coroutine() noexcept {
  return {};
}

struct suspend_never {
  // Being ready, co_await carries straight on and await_suspend is not called.
  constexpr bool await_ready() const noexcept { return true; }
  constexpr void await_suspend(coroutine_handle<>) const noexcept {}
  constexpr void await_resume() const noexcept {}
};

struct suspend_always {
  constexpr bool await_ready() const noexcept { return false; }
  // Returning void leaves the coroutine suspended and hands control back to whoever resumed it.
  constexpr void await_suspend(coroutine_handle<>) const noexcept {}
  constexpr void await_resume() const noexcept {}
};

} // namespace std
#endif
