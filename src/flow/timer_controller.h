#pragma once
// Counts down the time a player has for one action, once per second of game time, and announces
// every count. It decides nothing: the table's handler acts on the counts.

#include <cstdint>
#include <string>

#include "base/notification.h"
#include "platform/component.h"
#include "platform/routine.h"

namespace durak {

class TimerController : public Component {
public:
  struct DataTimer {
    int32_t setingtimer = 0;
    int32_t timestream = 0;
    bool flagEndTimer = false;      // the last count was 0
    bool flagEndTenSecond = false;  // the last count was 1 to 9
    bool flagEndDelayTimer = false; // the last count was -2
    bool isTimer = false;           // counts are live
  };

  DataTimer dataTimer;
  int32_t countDownValue = 0;
  // Every count, from the full length down to -2.
  Notification<int32_t> TimerControllerLocalData;

  void SetSecondsTimer(int32_t _countDownValue);
  void StarTimer();
  void StopTimer();
  void ReturnTimer() { dataTimer.isTimer = true; }
  void PauseTimer();
  void ResumeTimer();
  DataTimer& SetFlagsAtTimer(int32_t _timer);
  // Minutes and seconds, two digits each: 90 gives "01:30".
  static std::string GetTimeFormat(int32_t second);

private:
  static constexpr const char* kCountdown = "countdown";
  void ClearEndFlags();
  Routine Countdown();
};

} // namespace durak
