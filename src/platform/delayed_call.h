#pragma once
// A call to a member of a routine owner at a moment of game time: delayed work that is one call,
// on the loop's schedule like a routine's wait (the same order among them), with no coroutine
// frame to make and free.
//
//   DelayedCall<&GameController::SendTurn> send_{*this};
//   send_.Start(speednext);
//
// It belongs to the owner as its routines do: it starts only while the owner may start routines,
// and StopAllRoutines stops it. A member of the owner, so it goes with it.

#include "platform/loop.h"
#include "platform/routine.h"

namespace durak {

class DelayedCallBase : private LoopWaiter {
public:
  DelayedCallBase(const DelayedCallBase&) = delete;
  DelayedCallBase& operator=(const DelayedCallBase&) = delete;

  // Calls in the first frame whose Time() is at least now + seconds, and never in this frame. A
  // call still pending is moved; nothing happens while the owner refuses new routines.
  void Start(double seconds);
  void Stop();
  bool Pending() const { return Scheduled(); }

protected:
  DelayedCallBase(RoutineOwner& owner, void (*call)(RoutineOwner&));
  ~DelayedCallBase();

private:
  friend class RoutineOwner;

  RoutineOwner& owner_;
  void (*call_)(RoutineOwner&);
  DelayedCallBase* next_; // the owner's calls
};

template <auto Member> class DelayedCall;

template <class Owner, void (Owner::*Member)()> class DelayedCall<Member> : public DelayedCallBase {
public:
  explicit DelayedCall(Owner& owner)
      : DelayedCallBase(owner, [](RoutineOwner& o) { (static_cast<Owner&>(o).*Member)(); }) {}
};

} // namespace durak
