#pragma once

// Invariant checks of the rules core. They stay on in every build: a broken
// invariant is a programming error, and the program stops naming the condition.
[[noreturn]] void KelmiraAssertFail(const char* condition, const char* file, int line);

#define CC_ASSERT(cond) ((cond) ? static_cast<void>(0) : KelmiraAssertFail(#cond, __FILE__, __LINE__))
