#!/bin/sh
# Runs a command, and everything it starts (the Xvfb, Wine's server and the
# program), at nice -20 where this user may take it (as root): the native
# programs' workers run at that priority, and a test that must see a Windows
# program's screen on time beside the other tests needs it too. Elsewhere the
# command runs at the priority it was given.
#
#   highest_priority.sh COMMAND [ARGUMENT...]
[ "$(id -u)" -ne 0 ] || renice -n -20 -p $$ >/dev/null
exec "$@"
