#pragma once

#include <cstdio>
#include <cstdlib>

// An invariant of the code under test; a violation is a finding, so it aborts like a crash.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "invariant violated: %s (%s:%d)\n", #condition, __FILE__, __LINE__);        \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
