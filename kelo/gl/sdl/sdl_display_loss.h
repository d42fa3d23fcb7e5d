#pragma once

namespace kelo::gl::sdl {

// A lost connection to the display ends the process with status 1, the log
// saying so, through end_process_now: its end tasks run, and the window
// system and GL are never called again. Going on is not safe: GL and SDL
// would keep calling on the dead connection, and a request that gets no
// answer leaves its results unset (a drawable's size, say), which the
// driver then draws by. Left to Xlib, the loss ends the process at once
// with status 1: no recording closed, no log line, no settings written.

// Before SDL's video opens the display: the loss of any connection of the
// process (SDL keeps more than one), on whichever thread Xlib finds it.
void end_on_display_loss();

// Once SDL's video runs: its connections, found among the process's sockets.
// A library that reads the display's answers without Xlib (the GL driver's)
// does not tell Xlib of the loss; it faults on an answer that never came
// instead. A fault while a connection has hung up is the display's loss
// too: the process ends the same way, with no crash report. A fault in the
// work of that end is a crash, with its report.
void watch_display_connections();

}  // namespace kelo::gl::sdl
