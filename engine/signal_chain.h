// The per-frame chain, in the order the sound flows: input guard, glide,
// curve resampler, mix, drive, DC blocker, stage A, soft clipper, stage B,
// output gain. Every step is IEEE double with each intermediate rounded, in
// exactly the order written; reordering any sum changes the output bits. Both
// channels run side by side in the lanes of one register (see
// stereo_value.h). Each stage has a file of its own, with its formula, its
// frame form and its run form; they are included here in signal order.
// chain.h composes them into a frame, a run and a call.
#pragma once

#include "engine/chain_state.h"
#include "engine/pass_constants.h"
#include "engine/math_policies.h"
#include "engine/input_guard.h"
#include "engine/control_pass.h"
#include "engine/curve_resampler.h"
#include "engine/mix_and_drive.h"
#include "engine/dc_blocker.h"
#include "engine/biquad_stage.h"
#include "engine/soft_clipper.h"
#include "engine/output_gain.h"
#include "engine/stereo_value.h"
