#pragma once

#include <cstdint>

namespace kelo {

// Admits units (messages, bytes) at a sustained rate with bursts up to a
// capacity; it starts full. The caller gives the time, so a test can step it.
// Not locked: its owner serialises the calls.
class token_bucket {
public:
    token_bucket(double units_per_second, double capacity);

    // Takes the units and returns true when that many are left at now_ms;
    // otherwise takes nothing. A clock that steps back refills nothing.
    bool take(double units, std::uint64_t now_ms);
    // Whether take() would succeed, without taking.
    bool can_take(double units, std::uint64_t now_ms);

private:
    void refill(std::uint64_t now_ms);

    double units_per_ms_ = 0.0;
    double capacity_ = 0.0;
    double tokens_ = 0.0;
    std::uint64_t last_ms_ = 0;
    bool started_ = false;
};

}  // namespace kelo
