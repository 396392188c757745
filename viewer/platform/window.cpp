#include "viewer/platform/driver.h"

namespace plat {
namespace {

class Window final : public Driver {
 public:
  bool open(const std::string&) override { return false; }
  bool key_ready() override { return false; }
  int read_key() override { return 3; }
  bool wait_key(std::uint32_t) override { return false; }
  void sleep_until(std::uint32_t) override {}
  std::uint32_t ticks() override { return 0; }
  void tone(int, int) override {}
  void present(bool) override {}
  void progress() override {}
};

}  // namespace

std::unique_ptr<Driver> make_window_driver() { return std::make_unique<Window>(); }

}  // namespace plat
