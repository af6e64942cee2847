#include <gtest/gtest.h>

#include "fixed_sequences.h"
#include "mpfr_reference.h"
#include "rounded_math.h"

namespace keldarro::math::testing {
namespace {

// Every result the bits test folds into its digest is the correctly rounded
// one, so the digest stands for correct results on every build.
TEST(FixedSequences, EveryResultMatchesMpfr) {
  Comparison c("fixed sequences");
  forEachSequenceArgument([&](Function f, double x, double y) {
    switch (f) {
      case Function::Cube:
        c.check(cube(x), mpfrCube(x), "cube(" + hex(x) + ")");
        break;
      case Function::Power:
        c.check(power(x, y), mpfrPower(x, y), "power(" + hex(x) + ", " + hex(y) + ")");
        break;
      case Function::Tangent:
        c.check(tangent(x), mpfrTangent(x), "tangent(" + hex(x) + ")");
        break;
      case Function::CurveReach:
        c.check(curveReach(x), expectedCurveReach(x), "curveReach(" + hex(x) + ")");
        break;
    }
  });
}

}  // namespace
}  // namespace keldarro::math::testing
