#pragma once

#include <vector>

struct _XDisplay;

namespace kelo {

// The root window's first `count` values of a 32-bit CARDINAL property;
// fewer when it holds fewer, none when it is missing or of another type or
// format. The root window's properties are any program's to write.
std::vector<long> read_root_cardinals(_XDisplay* display, const char* name, long count);

}  // namespace kelo
