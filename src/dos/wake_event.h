#pragma once
// A descriptor that worker threads make readable to wake a thread waiting in poll(2) (the
// console's wait for a key, the command line's wait for hits), and that the woken thread makes
// quiet again before it looks at what is new. Signalling a second time before the clearing costs
// nothing and wakes once.

namespace newskit::dos {

class WakeEvent {
 public:
  WakeEvent();
  ~WakeEvent();
  WakeEvent(const WakeEvent&) = delete;
  WakeEvent& operator=(const WakeEvent&) = delete;

  // False when the system gave no descriptor (out of descriptors); Signal and Clear then do
  // nothing and Descriptor() is -1.
  bool Valid() const { return fd_ >= 0; }
  // Readable (POLLIN) from a Signal until the next Clear.
  int Descriptor() const { return fd_; }
  // Safe from any thread; never blocks.
  void Signal() const;
  void Clear() const;

 private:
  int fd_;
};

// The processors this process may run on (its CPU affinity, as taskset sets it), at least 1.
int UsableProcessors();

}  // namespace newskit::dos
