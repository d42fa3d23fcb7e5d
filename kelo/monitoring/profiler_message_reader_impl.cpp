/*
 * Turns the outcome of decoding one received text into a yes or no for the caller, plus at most
 * one log entry. Both deserialize overloads decode first and pass the result to finish_decode,
 * which picks the log path; the describe functions only build the wording. The overloads differ in
 * who supplies the limiter, the clock and the locking.
 */
#include "kelo/monitoring/profiler_message_reader.h"

#include "kelo/log_stream.h"
#include "kelo/monitoring/profiler_message_decoding.h"
#include "kelo/timing/time.h"

#include <mutex>

namespace kelo::monitoring {

namespace {

// Logs what refused the text; `mutex`, when given, guards the limiter.
bool finish_decode(const decode_result& result, const std::string& host, rate_limiter& rejections, std::mutex* mutex,
                   std::int64_t now_ms)
{
    switch (result.outcome) {
    case decode_outcome::accepted: return true;
    case decode_outcome::ignored: return false;
    case decode_outcome::failed: ERROR << describe_failure(result); return false;
    case decode_outcome::too_deep:
    case decode_outcome::too_many: {
        // Owns nothing until a mutex is given, so a caller with its own limiter must do its own
        // locking. Accepted texts return above without ever contending for the lock.
        std::unique_lock<std::mutex> guard;
        if (mutex)
            guard = std::unique_lock<std::mutex>(*mutex);
        log_rate_limited(rejections, log_level::error, describe_rejection(result.outcome, host), now_ms);
        return false;
    }
    }
    return false;
}

}  // namespace

std::string describe_rejection(decode_outcome outcome, const std::string& host)
{
    // Every outcome except too_deep gets the node wording, so pass only the two bound outcomes;
    // too_deep ends as "is deeper than 128 levels."
    const std::string what = outcome == decode_outcome::too_deep
                                 ? "is deeper than " + std::to_string(max_header_depth) + " levels."
                                 : "has more than " + std::to_string(max_header_nodes) + " nodes.";
    return "Profiler: Header from \"" + outside_text(host).quoted() + "\" dropped: its profiler tree " + what;
}

std::string describe_failure(const decode_result& result)
{
    return "Profiler: Exception raised during server message serialization: " + result.error_text.quoted() +
           "\n exception id: " + std::to_string(result.error_id);
}

bool deserialize(const std::string& text, profiler_message& message, rate_limiter& rejections, std::int64_t now_ms)
{
    // The host goes in by reference and is read only after decoding, so the report shows what the
    // text filled in.
    return finish_decode(decode_message(text, message), message.host, rejections, nullptr, now_ms);
}

bool deserialize(const std::string& text, profiler_message& message)
{
    // Receivers on several threads may share this site's limiter.
    static std::mutex mutex;
    // One limiter serves all callers of this overload, so a report for one host can suppress
    // another's within the same 5000 ms.
    static rate_limiter rejections(header_rejection_interval_ms);
    return finish_decode(decode_message(text, message), message.host, rejections, &mutex,
                         static_cast<std::int64_t>(get_system_time_ms()));
}

}  // namespace kelo::monitoring
