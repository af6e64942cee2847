// Arguments from the engine's domains where the C libraries of the three
// builds (glibc, the 64-bit and the 32-bit MinGW runtime) return different
// doubles, with the correctly rounded result. At least one of the three is
// wrong on every row; the MPFR tests confirm the expected values.
#pragma once

namespace keldarro::math::testing {

// One row for a function of a single argument, shared by the cube and tangent tables. The rows are
// filled by position, argument first, and both members are doubles, so a swapped pair would still
// compile and only show up as a failed comparison. The first cube row reads as about 0.882 giving
// about 0.686, and the last tangent row as about 1.408 giving about 6.10, a quick way to see which
// number is which.
struct UnaryCase {
  // The result belongs to exactly this double x, not to a nearby decimal, so a row has to be
  // changed as a pair. The hexadecimal literals give the significand bit for bit: 13 digits after
  // the point are the 52 fraction bits of a double, and a literal with 12 digits merely ends in a
  // zero digit. Writing them as shortened decimals could move x to a neighbouring double, where
  // the libraries may well agree and the row would no longer test anything.
  double x, expected;
};

// One row for a power, x raised to y, used for both the reach and the rate tables. The exponent is
// stored although each table derives it from x, so that a row does not depend on how a reader of
// the table would recompute it. In the first reach row x is about 0.3524 and y about 2.837, its
// reciprocal as a double, and the result is about 0.0519.
struct BinaryCase {
  // The result is for the stored y, rounding included, not for the exact 1/h or rate formula. This
  // matters because an error in y is multiplied by y · ln x: in the reach row ending near 2^-1017
  // that factor is about -700, so one rounding of y moves the result by many units in the last
  // place. The sign of y counts too: in the second rate row x is about 21.85, so y = 0.5 − 20.85 ·
  // 0.0375, about -0.282, and the result falls to about 0.419.
  double x, y, expected;
};

// x³ for curve parameters in [0, 1].
inline constexpr UnaryCase kCubeDisagreements[] = {
    {0x1.c38ba2dfe2dbep-1, 0x1.5f3544d8aa691p-1}, {0x1.f93cb3683d4e4p-2, 0x1.ebfa67c418517p-4},
    {0x1.9b4e751f8687p-3, 0x1.096f2136dcd13p-7},  {0x1.d3ff2803489d8p-2, 0x1.8702b2a014e12p-4},
    {0x1.3b796ee24c71p-4, 0x1.df15a956f05d8p-12}, {0x1.76d5258bcfa3p-5, 0x1.91caf5330a46ep-14},
    {0x1.93e40942207b9p-1, 0x1.f6ab30310ad01p-2}, {0x1.6017fc884de5p-2, 0x1.4d040acd50aaap-5},
    {0x1.6a6fe6b3943c8p-1, 0x1.6b3c3d89a5556p-2}, {0x1.b07d3c3614994p-2, 0x1.3497c5e9dfc4dp-4},
    {0x1.6414d5f0fa298p-3, 0x1.587594011d814p-8}, {0x1.b0667a6f44954p-1, 0x1.346711ec93e92p-1},
    {0x1.8ef58d8ebd13ap-1, 0x1.e47ac74e27207p-2}, {0x1.8f2fcde3e047dp-1, 0x1.e54f1d1018462p-2},
    {0x1.83f8e71c317cap-1, 0x1.bd8bac0750245p-2}, {0x1.5603d485053fcp-2, 0x1.313a8d0eb9986p-5},
    {0x1.7143c705ff8a5p-1, 0x1.80270963adba4p-2}, {0x1.e6657a917d821p-1, 0x1.b6f75ca05f48ep-1},
    {0x1.b6ade5c33016ap-2, 0x1.4208a787ef604p-4}, {0x1.cc6089a761cd4p-2, 0x1.7438a6e994114p-4},
    {0x1.01c9d9b52b4adp-1, 0x1.05672b690921bp-3}, {0x1.dc9699b0e00e9p-1, 0x1.9cf16ba5338f5p-1},
    {0x1.c63594713782ap-1, 0x1.6575e767a46c1p-1},
};

// tan x for x = F · π, F up to 0.5, among them the prewarping of the stage
// corner at integer sample rates.
inline constexpr UnaryCase kTangentDisagreements[] = {
    {0x1.8ce4c59e4caep-2, 0x1.a20a3cabf7427p-2},  {0x1.d7c381ba0ed32p-4, 0x1.d9dc64e0ad91bp-4},
    {0x1.91b4acf41a969p-2, 0x1.a7aa39964544dp-2}, {0x1.6f7a3cd228d55p-1, 0x1.bf018e8b59b85p-1},
    {0x1.9a0c09ebfdf92p-4, 0x1.9b6c1f06fcf3fp-4}, {0x1.a5486b5ac5612p-4, 0x1.a6c65485b7afbp-4},
    {0x1.63e9f4f5ad3b7p-4, 0x1.64cff799a81bfp-4}, {0x1.6b181b34121f2p-3, 0x1.6ef269fc4e0e2p-3},
    {0x1.0558cfa3a367bp-4, 0x1.05b3c07c1417fp-4}, {0x1.f4c9c9441a4d6p-5, 0x1.f569b95128d6cp-5},
    {0x1.595b1bf4bd7d4p-1, 0x1.996acf4f51709p-1}, {0x1.06fe2dabf4e6p+0, 0x1.a7b8b2d969aeap+0},
    {0x1.9f722fce8a797p-1, 0x1.0dae66b59a26bp+0}, {0x1.d56154a952fc9p-1, 0x1.4df1a28056781p+0},
    {0x1.d55ae2ae568ep-1, 0x1.4de8edd1db152p+0},  {0x1.3a14614574d0bp-1, 0x1.6878d07363c79p-1},
    {0x1.4f4df97dbf627p-1, 0x1.8931030117089p-1}, {0x1.5889f6b053435p-1, 0x1.98145dfd04768p-1},
    {0x1.9adf1709802ep-2, 0x1.b2709474ee8a1p-2},  {0x1.67fce477b40e7p-1, 0x1.b1f91f86e0813p-1},
    {0x1.c39bd646830e3p-1, 0x1.36f809a4edb0ep+0}, {0x1.f5732cd354213p-1, 0x1.7d2fa118b0ef8p+0},
    {0x1.2b91ac9a2b052p+0, 0x1.2e3d1ddacea63p+1}, {0x1.c97909d202e28p-1, 0x1.3e547cb53a3dfp+0},
    {0x1.0cf65caaf51d5p+0, 0x1.bef1f9165b046p+0}, {0x1.43ed4cc29a1e4p+0, 0x1.95ee1aa4aec55p+1},
    {0x1.4dd000010da1bp+0, 0x1.d43f0eaba0c1fp+1}, {0x1.9324a253a6c98p-1, 0x1.0105726329e17p+0},
    {0x1.de489b57f743p-1, 0x1.5a404fb902eb8p+0},  {0x1.688d765e347a6p+0, 0x1.86a5df8b3a401p+2},
};

// h^(1/h), h in [0.00005, 0.5], the exponent being the double 1.0 / h.
inline constexpr BinaryCase kReachDisagreements[] = {
    {0x1.68e620cc7e11fp-2, 0x1.6b2e97e61ca67p+1, 0x1.a8ec034ab3699p-5},
    {0x1.545ec239d8f17p-4, 0x1.81162e7349eeep+3, 0x1.c0b6d6ae01acbp-44},
    {0x1.88cf0da28f9e7p-5, 0x1.4dadcae7fabd1p+4, 0x1.85efc51c35791p-92},
    {0x1.fd677b843f01cp-2, 0x1.014df3ac4d7dfp+1, 0x1.f73a58042008bp-3},
    {0x1.cd171f6000a27p-8, 0x1.1c43edb4ee1bep+7, 0x1.82e7a68484c23p-1017},
    {0x1.7547c0cc71ebbp-2, 0x1.5f22b7329ade1p+1, 0x1.0117ef94940cbp-4},
    {0x1.c12264fa2eabap-4, 0x1.23d51e8d1befbp+3, 0x1.e36870c6f2c88p-30},
    {0x1.783441b20fe47p-4, 0x1.5c6816c5dc9cbp+3, 0x1.6902f231e7215p-38},
    {0x1.c61b436868713p-3, 0x1.20a31b83c5da9p+2, 0x1.25ef8c1814d82p-10},
    {0x1.dc9230f0f577bp-2, 0x1.1308090e3a96bp+1, 0x1.8be91ab8596f9p-3},
    {0x1.8558d7e95401cp-5, 0x1.50a54b305ef8ap+4, 0x1.7092b42faa595p-93},
    {0x1.586adf3273f14p-7, 0x1.7c8fb912bb3cep+6, 0x1.ab4293d1f0afap-626},
    {0x1.98d332aad136cp-5, 0x1.409b4ba36366ap+4, 0x1.44ab51600b208p-87},
    {0x1.1e19d4363679bp-6, 0x1.ca21d07ec36ffp+5, 0x1.801a4fd8ba285p-335},
    {0x1.ea154543194c7p-6, 0x1.0b72d2a99fc71p+5, 0x1.a9f6bd5318365p-170},
    {0x1.0e3db12fb48acp-6, 0x1.e504da364c14dp+5, 0x1.f5ca9cda53b51p-360},
    {0x1.0c0413631455ap-5, 0x1.e90baac6de6f1p+4, 0x1.253c521dfae18p-151},
    {0x1.82e5641699f95p-4, 0x1.52c74089a2588p+3, 0x1.f21fc62fd9d19p-37},
    {0x1.f972ec2f1da04p-3, 0x1.0351682d08981p+2, 0x1.c444b5ae1ae85p-9},
    {0x1.96203fa191499p-6, 0x1.42bcbfcd7c5efp+5, 0x1.bfa1c5bdf4872p-216},
    {0x1.62b44634518b9p-7, 0x1.718659d0b3212p+6, 0x1.bbff796be4ebep-604},
    {0x1.1a06aa0db3bcap-5, 0x1.d0c05d4b868afp+4, 0x1.c4c1a9af98b43p-142},
    {0x1.43c95a1f9badp-7, 0x1.94cf56f0d5413p+6, 0x1.d72922792db0dp-675},
    {0x1.19e37f961a074p-2, 0x1.d0fa57b6916f9p+1, 0x1.2e3f935257fe9p-7},
    {0x1.11ef6b2ce2dd8p-7, 0x1.de7a62dc0b6ep+6, 0x1.46170cba17391p-826},
    {0x1.615bf4eb510c4p-7, 0x1.72ee6b9a23caap+6, 0x1.fc85eb9338f93p-607},
    {0x1.87e75faec6fc8p-5, 0x1.4e730d365f818p+4, 0x1.41036750b6ee5p-92},
    {0x1.81fa6ef7cea6fp-2, 0x1.53957a3ba2d69p+1, 0x1.33bdc2c98f201p-4},
    {0x1.f11e5f55a32cdp-2, 0x1.07a9d5b73ba1ap+1, 0x1.ce3b7fe0b7a81p-3},
    {0x1.268e51b81c7a4p-4, 0x1.bcfb50974c249p+3, 0x1.2464afa550922p-53},
};

// s^e of the rate law: s = rate · 2.2675736961451248e-05, e = 0.5 − (s − 1) · 0.0375.
inline constexpr BinaryCase kRateDisagreements[] = {
    {0x1.75b236911fed7p+3, 0x1.97dbc6e100594p-4, 0x1.46fb3b683e6a5p+0},
    {0x1.5d9a107c757e3p+4, -0x1.20a4f45de6c86p-2, 0x1.ad46706980d88p-2},
    {0x1.5fc9c218794d1p+0, 0x1.f1a1bc7c54347p-2, 0x1.2ac2c53e79bd6p+0},
    {0x1.72c7759bec07ep+1, 0x1.b72a8fead2ca7p-2, 0x1.93f5dea71d6fp+0},
    {0x1.2259dc79354a3p+2, 0x1.78307bb7466d2p-2, 0x1.be2de4be5a6cdp+0},
    {0x1.4b799a57d15fdp+3, 0x1.31428d93a31a2p-3, 0x1.6ab8b517a02ep+0},
    {0x1.38ef897c3ffe8p+4, -0x1.914a93edfff8cp-3, 0x1.1deb113a8e919p-1},
    {0x1.006d3a06d3a07p+4, -0x1.04189374bc6a8p-4, 0x1.ad4d2fda9d0edp-1},
    {0x1.04766bf908b52p+4, -0x1.2ad73fbd20648p-4, 0x1.a1b4bf9008217p-1},
    {0x1.7979a63b4dc38p+0, 0x1.edc75a43e7891p-2, 0x1.34b80a1100f4ap+0},
    {0x1.4158366d75784p+4, -0x1.b9a76ba700a78p-3, 0x1.0c1b6d2910f2dp-1},
    {0x1.1da84667249e3p+4, -0x1.0e5aeb88afc4p-3, 0x1.5df841467c929p-1},
    {0x1.5ab869b27de61p-1, 0x1.0632af3c81adcp-1, 0x1.a3594569b7641p-1},
};

}  // namespace keldarro::math::testing
