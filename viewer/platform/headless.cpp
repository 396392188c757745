// The headless backend: the frame buffer only in memory, keys from the key
// script, a virtual clock that moves only when the program waits or beeps.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "viewer/platform/driver.h"
#include "viewer/platform/keyscript.h"
#include "viewer/platform/platform.h"

namespace plat {
namespace {

class Headless final : public Driver {
 public:
  // A run that ends before its script has run out (the quit button, a
  // fatal message) has not taken the pictures still ahead: say so.
  ~Headless() override {
    for (; next_ < steps_.size(); ++next_)
      if (steps_[next_].kind == ScriptStep::Kind::Shot) report_picture_not_taken(steps_[next_].path);
    if (!finished_ && !options().final_picture.empty())
      report_picture_not_taken(options().final_picture);
  }

  bool open(const std::string&) override {
    std::string error;
    if (!parse_key_script(options().key_script, steps_, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return false;
    }
    return true;
  }

  bool key_ready() override { return !queue_.empty(); }

  // Waits as long as the script makes it wait, then takes the key.
  int read_key() override {
    while (queue_.empty()) wait_key(UINT32_MAX);
    const int code = queue_.front();
    queue_.pop_front();
    return code;
  }

  // A key wait hands out the next scripted key (or mouse step) at once;
  // only a wait step lets virtual time pass here, up to the deadline.
  bool wait_key(std::uint32_t deadline) override {
    drawn_ = 0;
    if (queue_.empty()) next_key(deadline);
    return !queue_.empty();
  }

  void sleep_until(std::uint32_t deadline) override {
    if (queue_.empty() && deadline > clock_) clock_ = deadline;
  }

  std::uint32_t ticks() override { return clock_; }

  void tone(int, int ms) override { clock_ += static_cast<std::uint32_t>((ms + 9) / 10); }

  void present(bool) override {}

  // Counts the units of the drawing under way; a step "@K:KEY" makes its
  // key ready after the K-th one.
  void progress() override {
    ++drawn_;
    if (next_ < steps_.size() && steps_[next_].kind == ScriptStep::Kind::KeyAfterProgress &&
        drawn_ >= steps_[next_].progress && queue_.empty()) {
      queue_.push_back(static_cast<std::uint8_t>(steps_[next_++].code));
    }
  }

 private:
  // Takes the pictures that are due and lets the time of wait steps pass
  // (not beyond the deadline), then queues the next key; when the script
  // has run out, acknowledges a waiting message with Esc, or else writes the
  // final picture (once) and queues Ctrl-C.
  void next_key(std::uint32_t deadline) {
    for (;;) {
      while (next_ < steps_.size() && steps_[next_].kind == ScriptStep::Kind::Shot)
        shot(steps_[next_++].path);
      if (next_ >= steps_.size() || steps_[next_].kind != ScriptStep::Kind::Wait) break;
      if (!waiting_) {
        waiting_ = true;
        wait_end_ = clock_ + static_cast<std::uint32_t>(steps_[next_].progress);
      }
      if (clock_ < wait_end_) {
        if (deadline > clock_) clock_ = std::min(deadline, wait_end_);
        if (clock_ < wait_end_) return;
      }
      waiting_ = false;
      ++next_;
    }
    if (next_ < steps_.size() && steps_[next_].kind == ScriptStep::Kind::Mouse) {
      for (const MouseEvent& e : steps_[next_++].mouse) mouse.push_back(e);
      return;
    }
    if (next_ < steps_.size()) {
      queue_.push_back(static_cast<std::uint8_t>(steps_[next_++].code));
      return;
    }
    if (!finished_ && acknowledgement_wait()) {
      queue_.push_back(27);
      return;
    }
    if (!finished_ && !options().final_picture.empty()) shot(options().final_picture);
    finished_ = true;
    queue_.push_back(3);
  }

  static void shot(const std::string& path) {
    if (!save_png(path)) report_picture_failure(path, errno);
  }

  std::vector<ScriptStep> steps_;
  std::size_t next_ = 0;
  KeyQueue queue_;
  std::uint32_t clock_ = 0;
  int drawn_ = 0;
  bool finished_ = false;
  bool waiting_ = false;       // a wait step has begun
  std::uint32_t wait_end_ = 0;  // the clock at which it ends
};

}  // namespace

std::unique_ptr<Driver> make_headless_driver() { return std::make_unique<Headless>(); }

}  // namespace plat
