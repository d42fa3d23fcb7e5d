#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kelo::gl {

// A GL array buffer shared by shared pointer. Releasing the last holder makes
// no GL call: the name waits in a process-wide list until update() deletes it
// on the GL thread, once per frame.
class gl_vbo {
public:
    // Owns an existing buffer name of size bytes.
    gl_vbo(std::uint32_t name, std::int32_t size) : name_(name), size_(size) {}
    ~gl_vbo();

    gl_vbo(const gl_vbo&) = delete;
    gl_vbo& operator=(const gl_vbo&) = delete;

    // A new buffer of size bytes with the usage, filled from data when given.
    // Empty, with an ERROR, when the driver refuses it.
    static std::shared_ptr<gl_vbo> create(std::int32_t size, std::uint32_t usage, const void* data = nullptr);

    void bind() const;
    void unbind() const;
    // Binds the buffer when another one is bound and maps it; null on failure.
    void* map(std::uint32_t access);
    // Unmaps the bound array buffer and binds none.
    void unmap();

    std::uint32_t get_name() const { return name_; }
    std::int32_t get_size() const { return size_; }

    // GL thread: deletes the names released since the last call, in order.
    static void update();
    // The names waiting for update(), oldest first.
    static std::vector<std::uint32_t> get_pending_deletions();

private:
    std::uint32_t name_ = 0;
    std::int32_t size_ = 0;
};

}  // namespace kelo::gl
