/*
 * Runs a countdown as a named routine that sets the flags for a count before raising it, so
 * listeners read dataTimer already up to date. SetSecondsTimer stores the length, and StarTimer
 * must follow it to load that length and start counting. Stopping or pausing ends the routine but
 * leaves countDownValue.
 */
#include "flow/timer_controller.h"

#include <cstdio>

namespace durak {

void TimerController::ClearEndFlags() {
  dataTimer.flagEndTimer = false;
  dataTimer.flagEndTenSecond = false;
  dataTimer.flagEndDelayTimer = false;
}

void TimerController::SetSecondsTimer(int32_t _countDownValue) {
  dataTimer.setingtimer = _countDownValue;
  dataTimer.timestream = 0;
  ClearEndFlags();
}

void TimerController::StarTimer() {
  dataTimer.isTimer = true;
  countDownValue = dataTimer.setingtimer;
  // A length of zero or less announces no counts, though isTimer is still set.
  if (dataTimer.setingtimer > 0) StartRoutine(kCountdown, Countdown());
  ClearEndFlags();
  dataTimer.timestream = 0;
}

void TimerController::StopTimer() {
  StopRoutine(kCountdown);
  dataTimer.isTimer = false;
}

void TimerController::PauseTimer() {
  dataTimer.isTimer = false;
  StopRoutine(kCountdown);
}

void TimerController::ResumeTimer() {
  dataTimer.isTimer = true;
  // Paused in the second after 7, the new routine announces 7 again, since the value drops only
  // after the full wait.
  StartRoutine(kCountdown, Countdown());
}

TimerController::DataTimer& TimerController::SetFlagsAtTimer(int32_t _timer) {
  ClearEndFlags();
  // A count of -1 matches no branch: no flag is set and timestream keeps its value.
  if (_timer == -2) {
    dataTimer.flagEndDelayTimer = true;
  } else if (_timer == 0) {
    dataTimer.flagEndTimer = true;
    dataTimer.timestream = 0;
  } else if (_timer >= 1 && _timer <= 9) {
    dataTimer.flagEndTenSecond = true;
    dataTimer.timestream = _timer;
  } else if (_timer >= 10) {
    dataTimer.timestream = _timer;
  }
  return dataTimer;
}

std::string TimerController::GetTimeFormat(int32_t second) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", second / 60, second % 60);
  return text;
}

Routine TimerController::Countdown() {
  // The first count is the full length; the counts then run down to -2, one second apart.
  for (;;) {
    const int32_t count = countDownValue;
    SetFlagsAtTimer(count);
    TimerControllerLocalData.Raise(count);
    // A length of 3 gives 3, 2, 1, 0, -1, -2.
    if (count <= -2) co_return;
    co_await Wait(1.0);
    countDownValue -= 1;
  }
}

} // namespace durak
