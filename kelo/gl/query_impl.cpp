/*
 * Keeps one GL query name per context and routes each operation to the record of the context
 * current at the call. Operations first go through find_record, which also limits how often a use
 * without a context is reported. Writing and reading then check the timer query feature and call
 * prepare, which makes the name on first use. The clock and the time of the last report are shared
 * by all query objects and are atomic.
 */
#include "kelo/gl/query.h"

#include "kelo/gl/gl.h"
#include "kelo/gl/gl_context.h"
#include "kelo/gl/gl_features.h"
#include "kelo/kelo_assert.h"
#include "kelo/timing/time.h"

#include <atomic>
#include <limits>

namespace kelo::gl {

namespace {

constexpr std::int64_t query_report_interval_ms = 1000;
// The lowest value, so that a clock starting at 0 is not taken for unset.
constexpr std::int64_t not_yet = std::numeric_limits<std::int64_t>::min();

std::atomic<std::int64_t (*)()> clock_source{nullptr};
// Set by the first query operation: no report in the first second.
std::atomic<std::int64_t> last_report_ms{not_yet};

std::int64_t now_ms()
{
    if (auto clock = clock_source.load())
        return clock();
    return static_cast<std::int64_t>(get_system_time_ms());
}

}  // namespace

// The GL query of one context.
class query::record : public context_record {
public:
    using context_record::context_record;

    ~record() override
    {
        // GL deletes names in the current context, so this record's own context must be current
        // here.
        const bool current = KELO_ASSERT(context_ == gl_context::get_current_context(),
                                         "gl_context instance is not current when deleting a query");
        // Another context's name would delete that context's query.
        if (current && name != 0 && has_feature(gl_feature::timer_queries)) {
            const GLuint gl_name = name;
            glDeleteQueries(1, &gl_name);
        }
        name = 0;
        issued = false;
    }

    // The context must be current here; the name is made on first use.
    bool prepare(const char* not_current_message)
    {
        // Callers check the timer query feature first, as glGenQueries is called here without a
        // test.
        if (!KELO_ASSERT(context_ == gl_context::get_current_context(), not_current_message))
            return false;
        if (name == 0) {
            GLuint gl_name = 0;
            glGenQueries(1, &gl_name);
            name = gl_name;
        }
        return true;
    }

    bool issued = false;  // a counter was written since the name was made
    std::uint32_t name = 0;
};

query::query() : owner_(context_data_kind::query, this) {}

query::~query() = default;

void query::set_clock(std::int64_t (*clock)())
{
    clock_source = clock;
    // A time of the old clock means nothing on the new one.
    last_report_ms = not_yet;
}

query::record* query::find_record()
{
    const std::int64_t now = now_ms();
    std::int64_t last = last_report_ms.load();
    // If another thread sets the start first, the failed exchange loads its time into last.
    if (last == not_yet && last_report_ms.compare_exchange_strong(last, now))
        last = now;

    gl_context* context = gl_context::get_current_context();
    if (context == nullptr) {
        // With a start at 5000, a use at 6000 is silent and one at 6001 reports. The exchange lets
        // one of several competing threads report.
        if (now - last > query_report_interval_ms && last_report_ms.compare_exchange_strong(last, now))
            KELO_ASSERT(context, "Attempted to retrieve a query context data with no valid OpenGL context.");
        return nullptr;
    }
    return static_cast<record*>(owner_.get_record(
        context, [](gl_context* owner_context, std::shared_ptr<context_owner_state> state) {
            return std::make_unique<record>(owner_context, std::move(state));
        }));
}

void query::query_counter(std::uint32_t target)
{
    record* found = find_record();
    if (found == nullptr || !require_feature(gl_feature::timer_queries, "query::query_counter()"))
        return;
    if (!found->prepare("gl_context instance is not current when generating a query"))
        return;
    glQueryCounter(found->name, target);
    found->issued = true;
}

void query::get_result(std::uint32_t parameter, std::uint64_t* result)
{
    record* found = find_record();
    if (found == nullptr || result == nullptr || !require_feature(gl_feature::timer_queries, "query::get_result()"))
        return;
    if (!found->prepare("gl_context instance is not current when generating a query"))
        return;
    // Starting from the caller's value keeps it unchanged when GL writes nothing.
    GLuint64 value = *result;
    glGetQueryObjectui64v(found->name, parameter, &value);
    *result = value;
}

bool query::is_query()
{
    record* found = find_record();
    if (found == nullptr || !require_feature(gl_feature::timer_queries, "query::is_query()"))
        return false;
    // A generated name is no query object to GL until it is first used, so this stays false before
    // query_counter.
    return found->name != 0 && glIsQuery(found->name) != GL_FALSE;
}

std::uint32_t query::get_name()
{
    record* found = find_record();
    // Does not call prepare, so asking for the name never creates one.
    return found != nullptr ? found->name : 0;
}

}  // namespace kelo::gl
