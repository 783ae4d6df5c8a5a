// The device process's commands: starting and stopping the phone and asking what is on it.
//   start [--screen WxH] [--headless]
//                        start the device process in the background (one per device; a second start
//                        says that one runs and succeeds); --screen sets the phone's screen size
//   serve                run the device process in the foreground (what start runs)
//   stop                 close every program on the phone and end the device process
//   status               whether the device process runs, its programs and their windows
//   windows              every top-level window, topmost first
//   tap X Y              the pen down and up at a point on the screen
//   press X Y MS         the pen held down for MS milliseconds
//   drag X1 Y1 X2 Y2 [MS]  the pen down at one point, moved to the other over MS (200) and up
//   text STRING          each letter, digit, '*' or '#' pressed and released
//   launch NAME [ARGS]   start a phone program by name, its arguments joined into its command line
//   log [PROGRAM]        the device process's log, or its lines about one program
//   sync [--timeout S]   wait (10 s at most) until every program has handled its input and posted
//                        messages and painted; timers still running do not count
//   key NAME [--down|--up]  a key pressed and released (or one half): left, right (the soft
//                        keys), talk, end, up, down, enter, escape, a letter, a digit, * or #
#pragma once

#include <ostream>
#include <string>
#include <vector>

// The exit code: 0 done, 1 failed or no device process, 2 bad usage.
int RunDeviceCommand(const std::string& command, const std::vector<std::string>& args, const std::string& self,
                     std::ostream& out, std::ostream& err);
