#pragma once
// A console for tests: keys come from a queue, the clock is fake and only Sleep advances it, tones
// are logged. When the queue runs dry the test fails with a dump of the screen instead of hanging.

#include <deque>
#include <string>
#include <vector>

#include "ui/console/console.h"

namespace newskit::test {

// Thrown when a routine asks for a key the test did not script; the failure is already recorded.
struct KeysRanDry {};

struct ToneRecord {
  int frequencyHz;
  int ticks;
  bool operator==(const ToneRecord&) const = default;
};

class ScriptedConsole : public ui::Console {
 public:
  explicit ScriptedConsole(std::vector<std::string> keys = {}, double clock = 36000.0);

  void PushKey(std::string key) { keys_.push_back(std::move(key)); }
  void PushKeys(const std::vector<std::string>& keys);
  std::size_t KeysLeft() const { return keys_.size(); }

  // The next key string of the queue, as the key it stands for.
  ui::Key WaitKey() override;
  void Tone(int frequencyHz, int ticks) override { tones_.push_back({frequencyHz, ticks}); }
  double Clock() override { return clock_; }
  void Sleep(double seconds) override;

  void SetClock(double secondsSinceMidnight) { clock_ = secondsSinceMidnight; }
  const std::vector<ToneRecord>& Tones() const { return tones_; }
  // Number of complete alert sounds (1000, 1500, 600 Hz) in the tone log.
  int AlertCount() const;
  void ClearTones() { tones_.clear(); }
  // Seconds slept in all, by the fake clock.
  double SecondsSlept() const { return slept_; }
  // Number of WaitKey calls answered.
  int KeysRead() const { return keysRead_; }
  // The screen as it stood at each key read and at each sleep, in order: what a user saw.
  const std::vector<ui::ScreenBuffer>& ScreensAtKeys() const { return screensAtKeys_; }
  const std::vector<ui::ScreenBuffer>& ScreensAtSleeps() const { return screensAtSleeps_; }
  // The screen as it stood when the n-th key was read, or at the n-th sleep (both from 1). When
  // there was no such moment the test fails, saying how many there were, and a blank screen is
  // looked at instead.
  const ui::ScreenBuffer& ScreenAtKey(std::size_t n) const;
  const ui::ScreenBuffer& ScreenAtSleep(std::size_t n) const;

 private:
  std::deque<std::string> keys_;
  std::vector<ToneRecord> tones_;
  double clock_;
  double slept_ = 0;
  int keysRead_ = 0;
  std::vector<ui::ScreenBuffer> screensAtKeys_;
  std::vector<ui::ScreenBuffer> screensAtSleeps_;
  ui::ScreenBuffer none_;  // what ScreenAtKey and ScreenAtSleep show for a moment that never came
};

}  // namespace newskit::test
