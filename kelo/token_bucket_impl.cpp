/*
 * Refills lazily: each query first credits the time passed since the last one, then compares the
 * request with tokens_.
 */
#include "kelo/token_bucket.h"

#include <algorithm>

namespace kelo {

token_bucket::token_bucket(double units_per_second, double capacity)
    : units_per_ms_(std::max(units_per_second, 0.0) / 1000.0), capacity_(std::max(capacity, 0.0)),
      tokens_(capacity_)
{
}

bool token_bucket::take(double units, std::uint64_t now_ms)
{
    if (!can_take(units, now_ms))
        return false;
    tokens_ -= units;
    return true;
}

bool token_bucket::can_take(double units, std::uint64_t now_ms)
{
    refill(now_ms);
    // A request above the capacity never succeeds, however long the caller waits.
    return units <= tokens_;
}

void token_bucket::refill(std::uint64_t now_ms)
{
    // At 500 units per second, 20 ms add 10 units, capped at the capacity.
    if (started_ && now_ms > last_ms_)
        tokens_ = std::min(capacity_, tokens_ + static_cast<double>(now_ms - last_ms_) * units_per_ms_);
    if (!started_ || now_ms > last_ms_)
        last_ms_ = now_ms;
    started_ = true;
}

}  // namespace kelo
