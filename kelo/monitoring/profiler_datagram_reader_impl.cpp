/*
 * Turns datagram texts into profiler messages and limits what is logged about the ones it refuses.
 * read() decodes a text and then checks an accepted message against the host name its source is
 * known by; a null result means there is nothing to use. Rejected and failed texts go to
 * report_failure(), which keeps a record per sender address in senders_ and counts, rather than
 * logs, what comes too soon after the last report. The clock now_, in milliseconds, times both
 * these reports and the warnings about wrong host names.
 */
#include "kelo/monitoring/profiler_datagram_reader.h"

#include "kelo/date_time.h"
#include "kelo/log_manager.h"
#include "kelo/monitoring/profiler_message_decoding.h"
#include "kelo/timing/time.h"

namespace kelo::monitoring {

namespace {

// The sender of a refused text, as a report names it: 127.0.0.2 (host "B").
std::string describe_sender(const network::datagram_source& source)
{
    std::string text = outside_text(source.address).quoted();
    if (!source.host_name.empty())
        text += " (host \"" + source.host_name.quoted() + "\")";
    return text;
}

}  // namespace

profiler_datagram_reader::profiler_datagram_reader(clock now) : now_(std::move(now))
{
    if (!now_)
        now_ = [] { return static_cast<std::int64_t>(get_system_time_ms()); };
}

std::shared_ptr<profiler_message> profiler_datagram_reader::read(std::string_view text,
                                                                  const network::datagram_source& source)
{
    auto message = std::make_shared<profiler_message>();
    const decode_result result = decode_message(text, *message);
    switch (result.outcome) {
    case decode_outcome::accepted:
        if (!is_from_its_host(*message, source))
            return nullptr;
        return message;
    case decode_outcome::ignored: return nullptr;
    case decode_outcome::too_deep:
    // Both readers fill message->host before they return one of these two outcomes, so the report
    // can name the host although the message itself is discarded.
    case decode_outcome::too_many: report_failure(describe_rejection(result.outcome, message->host), source); break;
    case decode_outcome::failed: report_failure(describe_failure(result), source); break;
    }
    return nullptr;
}

void profiler_datagram_reader::report_failure(const std::string& text, const network::datagram_source& source)
{
    const std::int64_t now_ms = now_();
    sender_reports& reports = reports_of(source.address, now_ms);
    // Held back texts leave last_report_ms alone. A steady stream of bad texts therefore still
    // gets a report once per interval, instead of pushing the next one off forever.
    if (reports.reported && now_ms - reports.last_report_ms < failure_report_interval_ms) {
        ++reports.held_back;
        return;
    }
    std::string report = text + "\n sender: " + describe_sender(source);
    if (reports.held_back > 0)
        report += "\n not reported since the last report from this sender: " + std::to_string(reports.held_back);
    reports.reported = true;
    reports.last_report_ms = now_ms;
    reports.held_back = 0;
    if (log_manager* manager = log_manager::instance())
        manager->log(report, log_level::error, std::string(), date_time::now(), std::string());
}

profiler_datagram_reader::sender_reports& profiler_datagram_reader::reports_of(const std::string& address,
                                                                               std::int64_t now_ms)
{
    // Known senders are looked up before the bound is checked, so a full table does not move them
    // to the shared entry.
    if (const auto found = senders_.find(address); found != senders_.end())
        return found->second;
    if (senders_.size() >= max_senders) {
        // Senders quiet for a whole interval would be reported at once anyway.
        std::erase_if(senders_, [now_ms](const auto& entry) {
            // The shared entry is kept, and its count with it. The table thus holds at most
            // max_senders entries plus that one.
            return entry.first.empty() ? false : now_ms - entry.second.last_report_ms >= failure_report_interval_ms;
        });
    }
    // Beyond the bound, the newcomers share one entry.
    return senders_[senders_.size() >= max_senders ? std::string() : address];
}

bool profiler_datagram_reader::is_from_its_host(const profiler_message& message,
                                                const network::datagram_source& source)
{
    // A mesh without a host table knows no sender by name: the message's
    // own host is all there is.
    if (source.host_name.empty() || message.host == source.host_name.raw())
        return true;
    // Senders share the one limiter forged_hosts_ here, apart from the records per address in
    // senders_.
    log_rate_limited(forged_hosts_, log_level::warning,
                     "Profiler: message from " + describe_sender(source) + " names the host \"" +
                         outside_text(message.host).quoted() + "\" - Dropped.",
                     now_());
    return false;
}

}  // namespace kelo::monitoring
