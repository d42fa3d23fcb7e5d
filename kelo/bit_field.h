/*
 * Keeps flags as the bits of one integer and reads or changes them one at a time. An index outside
 * the width of T is reported, reads as false, and leaves the value unchanged on a write.
 */
#pragma once

#include "kelo/kelo_assert.h"

namespace kelo {

// Flag bits kept in one integer; bit n stands for flag n.
template <class T>
class bit_field {
public:
    using type = T;

    bit_field() = default;
    explicit bit_field(T value) : value_(value) {}

    bool get_bit_value(int bit) const
    {
        if (!KELO_ASSERT(bit < (int)sizeof( type ) * 8, "bit_field::get_bit_value : invalid bit index") ||
            !KELO_ASSERT(bit >= 0, "bit_field::get_bit_value : invalid bit index"))
            return false;
        return (value_ >> bit) & T(1);
    }

    void set_bit_value(int bit, bool on)
    {
        if (!KELO_ASSERT(bit < (int)sizeof( type ) * 8, "bit_field::set_bit_value : invalid bit index") ||
            !KELO_ASSERT(bit >= 0, "bit_field::set_bit_value : invalid bit index"))
            return;
        // With value 5, setting bit 1 gives 7, and clearing bit 0 after that gives 6; the other
        // bits stay.
        if (on)
            value_ = static_cast<T>(value_ | (T(1) << bit));
        else
            value_ = static_cast<T>(value_ & ~(T(1) << bit));
    }

    T get_value() const { return value_; }
    void set_value(T value) { value_ = value; }

private:
    T value_ = 0;
};

}  // namespace kelo
