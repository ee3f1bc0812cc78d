#!/bin/sh
# help2man's stand-in for a program: prints the --help that a build step
# took from the real program (run natively, or through a cross build's
# emulator), whatever option help2man passes.
#   help-text.sh FILE --help
exec cat "$1"
