// How loud Keldarro's output can ever be, derived from the chain rather than
// measured. The soft clipper maps everything to at most 1 − 0.1768 = 0.8232
// in magnitude (it clamps to ±1 first and is monotonic there), so stage B,
// a fixed linear filter, gives at most 0.8232 times the L1 norm of its
// impulse response; the output gain scales that, and in the 32-bit path the
// dither adds under one float ulp and the rounding half of one more.
#pragma once

namespace keldarro::reliability {

struct OutputBound {
  double clipperLimit;  // the largest magnitude leaving the soft clipper
  double stageBL1;      // the L1 norm of stage B's impulse response
  double largestGain;   // the largest output gain magnitude the run sets
  double doublePath;    // bound on |output| of processDoubleReplacing
  double floatPath;     // bound on |output| of processReplacing
};

// The bound at `sampleRate` for output gains of magnitude up to `largestGain`,
// from the stage design the engine uses at that rate.
OutputBound outputBound(float sampleRate, double largestGain);

// Σ|h[n]| of stage B at `sampleRate`, summed until the response has died
// away below anything a double can add to the sum.
double stageBImpulseL1(float sampleRate);

}  // namespace keldarro::reliability
