#pragma once

#include <cstdint>
#include <memory>

namespace kelo::gl {

// How a value keeper reads and stores a GL parameter.
enum class kept_value_kind {
    none,         // not supported
    floats,       // glGetFloatv
    integers,     // glGetIntegerv
    booleans,     // glGetBooleanv
    tex_integer,  // glGetTexParameteriv of GL_TEXTURE_2D
};

struct kept_value_shape {
    kept_value_kind kind = kept_value_kind::none;
    int count = 0;
};

// The shape of a parameter's saved values; kind none for one the keepers
// cannot save.
kept_value_shape get_kept_value_shape(std::uint32_t parameter);

// Saves whether a GL capability is enabled and restores it on destruction,
// calling GL only when it changed.
class state_keeper {
public:
    explicit state_keeper(std::uint32_t capability);
    ~state_keeper();

    state_keeper(const state_keeper&) = delete;
    state_keeper& operator=(const state_keeper&) = delete;

private:
    std::uint32_t capability_ = 0;
    bool enabled_ = false;
};

// Saves the values of one GL parameter and restores them on release or
// destruction.
class value_keeper {
public:
    value_keeper() = default;
    explicit value_keeper(std::uint32_t parameter) { keep(parameter); }
    ~value_keeper() { release(); }

    value_keeper(const value_keeper&) = delete;
    value_keeper& operator=(const value_keeper&) = delete;

    // Reads the parameter's current values; a parameter already held is
    // restored first. An unsupported parameter is held without values.
    void keep(std::uint32_t parameter);
    // Restores the saved values and becomes empty.
    void release();

    std::uint32_t get_parameter() const { return parameter_; }

private:
    struct values {
        float floats[16] = {};
        std::int32_t integers[4] = {};
        std::uint8_t booleans[4] = {};
    };

    void restore(const values& saved) const;

    std::uint32_t parameter_ = 0;
    std::unique_ptr<values> parameter_values_;
};

// Keeps one piece of GL state, named by a number of the graphic-state table
// (engine::translate_graphic_state_to_gl), for the scope of the object:
// states 2 to 14 as capabilities, any other as values.
class graphic_state_keeper {
public:
    explicit graphic_state_keeper(int state);
    ~graphic_state_keeper();

    graphic_state_keeper(const graphic_state_keeper&) = delete;
    graphic_state_keeper& operator=(const graphic_state_keeper&) = delete;

private:
    std::unique_ptr<state_keeper> capability_;
    std::unique_ptr<value_keeper> value_;
};

}  // namespace kelo::gl
