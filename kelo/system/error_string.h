#pragma once

#include "kelo/outside_text.h"

namespace kelo::platform {

// The system's word on an error number: "err=<code> (0x<CODE>) " followed by
// the system's text for it. The system chooses that text (in the user's
// language, from its own catalogues), so it comes as outside text: shown and
// logged only quoted, as every such text is.
outside_text error_string(int code);
// error_string of the calling thread's last error (errno).
outside_text last_error_string();

}  // namespace kelo::platform
