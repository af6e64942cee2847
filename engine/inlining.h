// The per-frame chain lives in small functions named after its steps; they
// must melt into one loop body so that the block's state stays in registers.
#pragma once

#define KELDARRO_ALWAYS_INLINE inline __attribute__((always_inline))
#define KELDARRO_ALWAYS_INLINE_LAMBDA __attribute__((always_inline))
