#pragma once

#include "kelo/gl/context_data.h"

#include <cstdint>

namespace kelo::gl {

// A GL query object (timestamps for GPU timing) usable from any context: each
// context that uses it gets a GL query of its own, made on first use and
// deleted with that context current.
class query {
public:
    query();
    // Deletes the GL query of the context current here at once; those of
    // other contexts at their next make_current, release_current or swap.
    ~query();

    query(const query&) = delete;
    query& operator=(const query&) = delete;

    // Writes the GPU counter (GL_TIMESTAMP) into the query.
    void query_counter(std::uint32_t target);
    // Reads a result (GL_QUERY_RESULT waits, GL_QUERY_RESULT_NO_WAIT does
    // not and leaves the result alone when it is not there yet). Without a
    // current context the result is untouched.
    void get_result(std::uint32_t parameter, std::uint64_t* result);
    // True when the current context's GL query exists.
    bool is_query();

    // The current context's GL name, 0 before the first use.
    std::uint32_t get_name();
    bool has_context(gl_context* context) const { return owner_.has_context(context); }
    std::size_t get_context_count() const { return owner_.get_context_count(); }

    // Where the report of a use without a context reads the time (ms); null
    // for the system clock. The next query operation starts the first
    // second without reports again.
    static void set_clock(std::int64_t (*clock)());

private:
    class record;
    record* find_record();

    context_data_owner owner_;
};

}  // namespace kelo::gl
