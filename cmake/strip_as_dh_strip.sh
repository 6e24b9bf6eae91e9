#!/bin/sh
# strip for the package's programs as Debian's dh_strip does it: besides the symbols, the
# compilers' .comment and .note sections go, which nothing reads at run time.
exec strip --remove-section=.comment --remove-section=.note "$@"
