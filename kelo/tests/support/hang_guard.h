#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace kelo::test {

// Guards a wait that only a fault leaves hanging (a wake-up that never
// comes): while the guard lives past its limit, the process says which wait
// hung and aborts, so the test fails by itself instead of running until the
// test runner's cut. The limit is far above any machine's delay.
class hang_guard {
public:
    explicit hang_guard(std::string what, std::chrono::milliseconds limit = std::chrono::seconds(10))
        : watcher_([this, what = std::move(what), limit] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (ended_.wait_for(lock, limit, [this] { return over_; }))
                  return;
              std::fprintf(stderr, "%s: still waiting after %lld ms; the test fails\n", what.c_str(),
                           static_cast<long long>(limit.count()));
              std::fflush(stderr);
              std::abort();
          })
    {
    }
    ~hang_guard()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            over_ = true;
        }
        ended_.notify_all();
        watcher_.join();
    }
    hang_guard(const hang_guard&) = delete;
    hang_guard& operator=(const hang_guard&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool over_ = false;
    std::thread watcher_;
};

}  // namespace kelo::test
