// Forced into every source of the musl build: libstdc++'s headers, made for
// glibc, ask for glibc's version macro, which musl does not define.
#pragma once
#define __GLIBC_PREREQ(major, minor) 1
