#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelo::wixel {

// Longest part of a screenshot's file name taken from the label.
inline constexpr std::size_t max_screenshot_name = 120;

// path + "_" + the label + ".png", every byte of the label outside letters,
// digits, ".", "_" and "-" made "_", and the label cut to
// max_screenshot_name bytes: a label never leaves the folder.
std::string screenshot_file_name(const std::string& path, const std::string& label);

// Why GL cannot capture a width x height picture with its limits, or "".
std::string screenshot_size_problem(std::int64_t width, std::int64_t height, std::int64_t max_texture,
                                    std::int64_t max_renderbuffer, std::int64_t max_viewport_width,
                                    std::int64_t max_viewport_height);

}  // namespace kelo::wixel
