// Mesh network speed on loopback: datagrams per second from one mesh to
// another, and how large the receive buffer must be so that a burst of 100
// full frames survives a receiver that is busy elsewhere.
#include "kelo/network/mesh_network.h"
#include "kelo/network/socket_udp.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace {

using namespace kelo::network;
using namespace std::chrono_literals;

std::uint16_t free_port()
{
    socket_udp probe;
    probe.bind(0, "");
    return probe.get_local_port();
}

// Counts what a mesh delivers, datagrams of a few bytes apart; can hold
// its receiver thread, as a slow listener would.
class counter {
public:
    static constexpr std::int64_t marker_size = 8;

    explicit counter(mesh_network& mesh)
        : connection_(mesh.datagram_received.connect([this](const std::uint8_t*, std::int64_t size,
                                                            const datagram_source&) {
              std::unique_lock<std::mutex> lock(mutex_);
              changed_.wait(lock, [this] { return open_; });
              ++(size == marker_size ? markers_ : count_);
              changed_.notify_all();
          }))
    {
    }

    bool wait_for_marker(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return markers_ > 0; });
    }

    bool wait_for(std::int64_t count, std::chrono::milliseconds limit = 5s)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return count_ >= count; });
    }
    std::int64_t get() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }
    void set_open(bool open)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = open;
        changed_.notify_all();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t count_ = 0;
    std::int64_t markers_ = 0;
    bool open_ = true;
    kelo::connection_ptr connection_;
};

std::vector<server_info> two_hosts()
{
    return {{"A", "127.0.0.1", false}, {"B", "127.0.0.2", false}};
}

// B sends to A, one text per iteration, never more than a window ahead of
// what A has delivered, so that the figure is what arrives, not what is lost.
void mesh_datagrams(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::int64_t window = size > 4096 ? 16 : 256;
    const std::uint16_t port = free_port();
    mesh_network a(port);
    mesh_network b(port);
    for (auto* mesh : {&a, &b}) {
        mesh->set_buffer_size(65536);
        mesh->set_socket_buffer_size(4 << 20);
    }
    a.set_servers("A", two_hosts());
    b.set_servers("B", two_hosts());
    a.set_destination_enabled("B", "A", true);
    b.set_destination_enabled("B", "A", true);
    counter received(a);
    a.start();
    b.start();

    const std::string text(size, 'x');
    std::int64_t sent = 0;
    bool stalled = false;
    for (auto _ : state) {
        if (!received.wait_for(sent - window)) {
            stalled = true;
            break;
        }
        b.send(text.data(), text.size());
        ++sent;
    }
    received.wait_for(sent);
    const std::int64_t lost = sent - received.get();
    state.SetItemsProcessed(received.get());
    state.SetBytesProcessed(received.get() * static_cast<std::int64_t>(size));
    state.counters["lost"] = static_cast<double>(lost);
    if (stalled)
        state.SkipWithError("datagrams stopped arriving");
    b.stop();
    a.stop();
}
BENCHMARK(mesh_datagrams)->Arg(300)->Arg(60 * 1024)->UseRealTime();

// 100 frames of 60 KB reach a mesh whose receiver thread is held until the
// last was sent; how many were kept, for each requested receive buffer.
void burst_of_full_frames(benchmark::State& state)
{
    constexpr int frames = 100;
    const auto requested = static_cast<std::uint64_t>(state.range(0)) * 1024;
    const std::string frame(60 * 1024, 'f');

    socket_udp probe;
    probe.set_receive_buffer_size(static_cast<std::int32_t>(requested));
    const std::int32_t granted = probe.get_receive_buffer_size();

    double kept = 0;
    for (auto _ : state) {
        const std::uint16_t port = free_port();
        mesh_network a(port);
        a.set_buffer_size(65536);
        a.set_socket_buffer_size(requested);
        counter received(a);
        a.start();
        socket_udp sender;
        sender.bind(0, "127.0.0.2");

        // The first frame takes the receiver; the rest wait in the buffer.
        received.set_open(false);
        for (int i = 0; i < frames; ++i)
            sender.send(frame.data(), static_cast<std::int32_t>(frame.size()), port, "127.0.0.1");
        received.set_open(true);
        // A marker queues behind the frames still waiting, unless the buffer
        // is still full: then it is sent again.
        const std::string marker(counter::marker_size, 'm');
        for (int tries = 0; tries < 100; ++tries) {
            sender.send(marker.data(), static_cast<std::int32_t>(marker.size()), port, "127.0.0.1");
            if (received.wait_for_marker(20ms))
                break;
        }
        kept = static_cast<double>(received.get());
        a.stop();
    }
    state.counters["kept_of_100"] = kept;
    state.counters["granted_bytes"] = granted;
}
BENCHMARK(burst_of_full_frames)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(2816)
    ->Arg(3008)
    ->Arg(3072)
    ->Arg(4096)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
