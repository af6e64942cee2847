#include "approximations.h"
#include "double_double.h"
#include "lane_pair.h"
#include "lane_quad.h"
#include "rounded_math.h"
#include "rounding.h"

namespace keldarro::math {

namespace detail {

namespace {

// ln x = e · ln 2 − ln r + ln(1 + z) with z = r · m − 1: the reciprocal r of
// the centre of m's interval (20 significant bits, so r · m splits into exact
// products) and −ln r in four doubles. Entry i covers m in [1, 2) within 1/256
// of 1 + i/128; from i = 53 on, m is halved into [0.705, 1) and e raised by
// one, so that ln x never sums two large opposite terms. |z| ≤ 2^-8.
struct LogEntry {
  double r;
  double minusLogR[4];
};

// clang-format off
constexpr LogEntry kLog[129] = {
    {0x1p+0, {0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0}},
    {0x1.fc08p-1, {0x1.fdfaa6b126789p-8, -0x1.ce682ce31a038p-65, -0x1.70e5be71ece9p-120, 0x1.23e26a5b09269p-175}},
    {0x1.f81f8p-1, {0x1.fc0b0b0fc07e4p-7, -0x1.82f3d703fed4cp-62, 0x1.91ce31c70dc4dp-122, 0x1.8b249067a79aep-180}},
    {0x1.f4466p-1, {0x1.7b90e87d5c4a3p-6, -0x1.5c02ed7767837p-60, 0x1.096efda4c2b24p-115, -0x1.f9dc14745f2fep-170}},
    {0x1.f07c2p-1, {0x1.f82990e78338p-6, 0x1.33e345a474878p-60, -0x1.5fb2a92c49977p-117, -0x1.343f6262b244ep-171}},
    {0x1.ecc08p-1, {0x1.39e82b9fec3ap-5, -0x1.5c243e29b1a65p-59, -0x1.ed4fece858c82p-113, 0x1.74f60083787d1p-167}},
    {0x1.e9132p-1, {0x1.774537632e48cp-5, 0x1.189c5532d6361p-59, -0x1.67c53670c005ap-113, 0x1.e69b336770709p-168}},
    {0x1.e573ap-1, {0x1.b42eab1199da3p-5, -0x1.e5888c4dc1676p-60, 0x1.b8b5f3b52d492p-115, 0x1.9acf34f814d28p-170}},
    {0x1.e1e1ep-1, {0x1.f0a32c01163a6p-5, 0x1.85f5d07068577p-59, 0x1.9c42b7a000cd5p-113, 0x1.0ceb12e94a9b8p-168}},
    {0x1.de5d6p-1, {0x1.1653e8ea397f3p-4, -0x1.709ddbaca6cd7p-60, -0x1.3795e34881acep-114, -0x1.7653a5f871864p-168}},
    {0x1.dae6p-1, {0x1.341db961bd9d1p-4, -0x1.b5449cd169766p-58, 0x1.97243edb97317p-112, -0x1.96942f6e9a03cp-166}},
    {0x1.d77b6p-1, {0x1.51b0a1f061c61p-4, 0x1.a4bde8f74265bp-58, -0x1.2b1617517878cp-112, -0x1.f895feed651bep-169}},
    {0x1.d41d4p-1, {0x1.6f0d38ae56bccp-4, -0x1.906c43c2f543dp-58, -0x1.a6a49ad5759f1p-114, -0x1.42db00385a576p-171}},
    {0x1.d0cb6p-1, {0x1.8c341f631a2a3p-4, -0x1.4cd620018bdf8p-61, -0x1.610b27c905f81p-116, 0x1.c467e96dc2923p-171}},
    {0x1.cd856p-1, {0x1.a9271fa4ae0abp-4, 0x1.94be2e01c350fp-58, 0x1.19ded57030f18p-121, -0x1.09a4ef753668fp-175}},
    {0x1.ca4b4p-1, {0x1.c5e4bcf5bed8bp-4, 0x1.4f6c94a902b1fp-60, -0x1.18e6c042086cbp-114, 0x1.8e60868b14d8cp-168}},
    {0x1.c71c8p-1, {0x1.e26ff6e2b12e6p-4, -0x1.6c022a6c8ac26p-60, -0x1.772f02570f5e5p-115, -0x1.4e65178962fafp-169}},
    {0x1.c3f9p-1, {0x1.fec8831dc133bp-4, -0x1.5b12b97e7a378p-58, 0x1.a331f13634742p-116, 0x1.abbe6e817667ap-170}},
    {0x1.c0e08p-1, {0x1.0d779fcd0a299p-3, 0x1.9877c5f5d38a6p-57, -0x1.0583261a59acep-112, 0x1.708e1fbe7fa2dp-166}},
    {0x1.bdd2cp-1, {0x1.1b728b52f6c24p-3, 0x1.47c9c89dc86d9p-58, -0x1.4183f09511ba6p-112, -0x1.17b960dc694f5p-169}},
    {0x1.bacfap-1, {0x1.2954eb8200733p-3, 0x1.2e7e07238f39p-57, -0x1.9732cb9aa3e5ap-111, -0x1.d8988d8ae8afcp-165}},
    {0x1.b7d6cp-1, {0x1.371fd401e90b8p-3, 0x1.de7be62b0b2bp-58, -0x1.8beb3320a49aap-113, -0x1.10a96d56991e1p-169}},
    {0x1.b4e82p-1, {0x1.44d2a0ccb7f02p-3, 0x1.9f4187eea93bap-57, 0x1.4e6393ca2fbf8p-112, -0x1.58990a152d6a8p-169}},
    {0x1.b2036p-1, {0x1.526e713a1b5a1p-3, -0x1.74670a4f0b95cp-57, 0x1.03bf9594cc011p-111, -0x1.309754a3ea36ep-165}},
    {0x1.af286p-1, {0x1.5ff33f0a7a014p-3, -0x1.ba979a5110a16p-58, 0x1.ecb8ddb05b87fp-112, 0x1.5952dc22df7f4p-166}},
    {0x1.ac57p-1, {0x1.6d6106719d25dp-3, -0x1.caad7be421ecep-57, -0x1.8e407570a1acap-111, 0x1.03e46ac653334p-168}},
    {0x1.a98fp-1, {0x1.7ab860210e209p-3, 0x1.bbf6b2e0c0605p-59, -0x1.a8c62a82879ap-118, 0x1.5d3c94ceba0aap-173}},
    {0x1.a6d02p-1, {0x1.87f9eb520cbeap-3, -0x1.bf997cf9c7fa2p-57, 0x1.4f0896971d506p-111, -0x1.41836a1b49e7bp-165}},
    {0x1.a41a4p-1, {0x1.9525b1cf456f4p-3, 0x1.d9056c7f8e0dp-57, 0x1.20ea94a3c3815p-111, 0x1.338bb0e2e8078p-166}},
    {0x1.a16d4p-1, {0x1.a23bbffe2b567p-3, 0x1.9371105cfef01p-59, 0x1.f4e5029571edep-113, -0x1.bab48926a93f1p-168}},
    {0x1.9ec8ep-1, {0x1.af3cc2e80c837p-3, -0x1.388f848751cc9p-58, -0x1.a9a95b5d38a4fp-113, 0x1.06e342532c1f7p-169}},
    {0x1.9c2d2p-1, {0x1.bc283042d98a7p-3, 0x1.4e1d2fa680548p-58, 0x1.194d4bcd7d335p-112, -0x1.01cb243574982p-166}},
    {0x1.9999ap-1, {0x1.c8ff5c79a9e22p-3, -0x1.4f934a2e5eabcp-57, -0x1.6ec62c08c6864p-111, -0x1.4b7bdd532825ep-165}},
    {0x1.970e4p-1, {0x1.d5c264b4fd355p-3, 0x1.70ae1da98b451p-57, -0x1.24183b22cd799p-111, -0x1.70f6f426f5917p-170}},
    {0x1.948bp-1, {0x1.e270c6e2b0be6p-3, -0x1.56ecd5091569p-59, -0x1.7fb2b409c6cddp-114, 0x1.a65b1c7340da9p-172}},
    {0x1.920fcp-1, {0x1.ef0aa2bdc665ap-3, 0x1.47656c00ec33dp-57, 0x1.d935e5b7129cfp-112, -0x1.69269a3934e6cp-166}},
    {0x1.8f9c2p-1, {0x1.fb9162d5e433bp-3, -0x1.cae7a64e54a4bp-57, -0x1.ee7e10531612cp-111, -0x1.cb84a331b834dp-165}},
    {0x1.8d302p-1, {0x1.040246cb4d2edp-2, 0x1.6b68f5189fa7bp-56, -0x1.36d20e5bb68e6p-111, 0x1.c27063baa62c3p-172}},
    {0x1.8acbap-1, {0x1.0a32272739cc5p-2, 0x1.7c9aea8934f83p-56, -0x1.f9acf1d9c46fap-111, 0x1.dc061232f887fp-166}},
    {0x1.886e6p-1, {0x1.1058bd1ae4ae2p-2, -0x1.9d819228227f2p-56, 0x1.45f9571b24937p-111, 0x1.ccd5ac704a413p-165}},
    {0x1.86186p-1, {0x1.1675cebaba62ep-2, 0x1.ce6e9563361c2p-61, -0x1.41c387d241448p-115, -0x1.1c8a9d88e34eap-169}},
    {0x1.83c98p-1, {0x1.1c89761699dc3p-2, -0x1.11d3b7f6fad9ep-60, 0x1.fd52ad15b3164p-114, 0x1.a0093b2194f9bp-168}},
    {0x1.81818p-1, {0x1.229423bcf7986p-2, -0x1.76f595b40cf5ap-56, 0x1.095b919af56d6p-111, -0x1.5154cee9710c2p-166}},
    {0x1.7f406p-1, {0x1.2895a0bde86a4p-2, -0x1.0a5b682d74d38p-57, -0x1.1f501c65e17afp-112, -0x1.ee1b77b50c635p-170}},
    {0x1.7d06p-1, {0x1.2e8e0bae12531p-2, -0x1.8ff7863c968a5p-56, -0x1.d432087b0b9e7p-110, 0x1.14c98beace148p-166}},
    {0x1.7ad22p-1, {0x1.347ddb2987d59p-2, 0x1.5915a1bfb7318p-56, 0x1.f7289d78d272p-110, -0x1.5dc2631cb9b81p-165}},
    {0x1.78a4cp-1, {0x1.3a64db56949b2p-2, -0x1.c61766e7eb65p-57, -0x1.9f54dbb6e8289p-111, 0x1.3b9996e036682p-167}},
    {0x1.767dcp-1, {0x1.40432f686b3c6p-2, -0x1.0a9ac1ff59ae5p-56, -0x1.a4afc55ad3d9ap-112, -0x1.4c090af236ba6p-167}},
    {0x1.745d2p-1, {0x1.4618a421c6342p-2, 0x1.f3e5ece010f1cp-56, 0x1.bf49177e7c3c3p-110, -0x1.ec7338d69c834p-164}},
    {0x1.72428p-1, {0x1.4be60f5777c69p-2, -0x1.252c4b03d3e12p-57, 0x1.31502a1cf3313p-111, 0x1.9eaafcc2126fep-168}},
    {0x1.702ep-1, {0x1.51aae872dfa2dp-2, 0x1.39d256c6a008ep-59, 0x1.17303acdf1b7ap-114, -0x1.bf3c5901bbd65p-169}},
    {0x1.6e1f8p-1, {0x1.5767577455fb4p-2, 0x1.520f507f49fa1p-56, -0x1.ae91a38a5d314p-110, -0x1.d1e8f9e28399cp-164}},
    {0x1.6c16cp-1, {0x1.5d1bdff5809eap-2, 0x1.42368d931d936p-56, 0x1.abdf024f5679dp-110, 0x1.cfc8085c5bf48p-164}},
    {0x1.6a13cp+0, {-0x1.63000bb3aa197p-2, -0x1.da092b9908d6p-57, 0x1.710706e3af1cp-123, -0x1.00a4a08d106c5p-178}},
    {0x1.68168p+0, {-0x1.5d5bd9f595f1p-2, 0x1.654169e2111f8p-56, -0x1.a3fc653eb9dfdp-111, -0x1.34f171a2f596ap-165}},
    {0x1.661ecp+0, {-0x1.57bf623c8cf29p-2, 0x1.0950440b31e96p-57, 0x1.845d5770945a4p-119, 0x1.b7a218e361671p-175}},
    {0x1.642c8p+0, {-0x1.522ad0738a1d8p-2, 0x1.8fa945e3d1424p-57, 0x1.111dc1ba977e2p-112, 0x1.1775dfe483466p-166}},
    {0x1.623fap+0, {-0x1.4c9df4617289fp-2, -0x1.bb3eb76832c12p-56, 0x1.d2b7fb73240c9p-110, 0x1.9f54a56b12dfp-164}},
    {0x1.60582p+0, {-0x1.4718f9271bd89p-2, -0x1.97a52bcbd6569p-60, -0x1.058f385eb160ep-116, 0x1.7a4f05c513cf8p-171}},
    {0x1.5e75cp+0, {-0x1.419b4f3d5e775p-2, -0x1.0dd206e29a1b4p-57, -0x1.05cc7aeb12d71p-111, -0x1.7402715224cc2p-166}},
    {0x1.5c988p+0, {-0x1.3c251f7333104p-2, 0x1.2ad528fb57971p-56, -0x1.48cf34d282db5p-111, 0x1.039abf95e5c65p-169}},
    {0x1.5ac06p+0, {-0x1.36b692ebe0b2ep-2, -0x1.b3d88d866e12p-56, 0x1.fb3aa176590c1p-111, 0x1.758c669d47aa8p-166}},
    {0x1.58ed2p+0, {-0x1.314f151d35c42p-2, 0x1.3d6d5c9e62a6p-56, 0x1.f3daf3c5fb6bcp-110, -0x1.83e5681e02722p-166}},
    {0x1.571eep+0, {-0x1.2bef2c4dc88ebp-2, -0x1.f889b0997d5f7p-58, 0x1.9d8e1529a8688p-113, -0x1.49089078e3de6p-169}},
    {0x1.55556p+0, {-0x1.269641134d392p-2, -0x1.e19a588085ad7p-56, 0x1.4b13a2941e60fp-112, 0x1.0f5b187c3aaf8p-172}},
    {0x1.5390ap+0, {-0x1.21447950eaf88p-2, 0x1.0352d7ae0a4d5p-56, 0x1.c6b9f586e626cp-114, 0x1.b1d9abba15adp-171}},
    {0x1.51d08p+0, {-0x1.1bf99a35a6b75p-2, 0x1.12ae0d979ef79p-57, -0x1.682b54d9596efp-111, 0x1.7c47a561b75a1p-166}},
    {0x1.5015p+0, {-0x1.16b5c8bacfb53p-2, -0x1.66fb7d35eafep-56, 0x1.47ddd7dd17282p-111, 0x1.f19d23b9421d5p-167}},
    {0x1.4e5ep+0, {-0x1.1178c8227dc7cp-2, 0x1.0fb8fb4d71be9p-57, 0x1.1e5b00d37eb19p-111, 0x1.75ef0745e2e03p-166}},
    {0x1.4cab8p+0, {-0x1.0c42bc7615d9bp-2, -0x1.14be4f242d641p-58, -0x1.4c4f24b6b3d2ap-112, -0x1.31b924265d354p-170}},
    {0x1.4afd6p+0, {-0x1.07136704d50ep-2, -0x1.cd16457c0dddep-56, 0x1.adfead2db0d3dp-111, -0x1.f05a5182bf6eap-165}},
    {0x1.4953ap+0, {-0x1.01eaeae26c654p-2, -0x1.dcfbbc5b020adp-56, 0x1.beb4de379ef62p-112, -0x1.18e743f0739d7p-166}},
    {0x1.47ae2p+0, {-0x1.f9920ecb39f39p-3, -0x1.f84b0662c78a7p-57, -0x1.47a7927b62bc1p-111, -0x1.a0212885de675p-165}},
    {0x1.460ccp+0, {-0x1.ef5af44dcfe02p-3, 0x1.088f7331ff106p-58, -0x1.248b5f0aa376p-112, 0x1.256f32243b8c3p-166}},
    {0x1.446f8p+0, {-0x1.e530c7fe709d2p-3, -0x1.2128aec50baebp-59, -0x1.2f3ae78ef6b5bp-117, -0x1.32157a40977c2p-171}},
    {0x1.42d66p+0, {-0x1.db13cc0d4885fp-3, -0x1.aa090a9f8a6f8p-58, 0x1.f843d9e012ef7p-112, 0x1.ed5df406b19ep-169}},
    {0x1.41414p+0, {-0x1.d103772655e3bp-3, -0x1.6061e7979bef7p-57, -0x1.d143b40121864p-111, -0x1.10fcd5fb4de91p-166}},
    {0x1.3fb02p+0, {-0x1.c700096eff848p-3, 0x1.8c06412b92c3bp-57, -0x1.fe2063dbf2e01p-111, -0x1.11a62d8abe43bp-165}},
    {0x1.3e22cp+0, {-0x1.bd082783bc21dp-3, -0x1.cb58b440627fp-60, -0x1.22fd7e053c5e8p-115, 0x1.6137f51c740abp-170}},
    {0x1.3c996p+0, {-0x1.b31daa75bc8e4p-3, 0x1.6311b6e3fa07p-57, 0x1.64e186489c153p-113, 0x1.b852b47d6d59p-167}},
    {0x1.3b13cp+0, {-0x1.a93f33c8ab5e3p-3, -0x1.c12fa9b61721cp-57, 0x1.ffe755371f9a6p-112, -0x1.2ea41c7a3c264p-166}},
    {0x1.3991cp+0, {-0x1.9f6c2e708952p-3, -0x1.35833605b33cfp-59, -0x1.934a160360143p-114, -0x1.e47854cc311cbp-170}},
    {0x1.38138p+0, {-0x1.95a5a5cf7013fp-3, -0x1.142afb2a614e8p-58, 0x1.25ae15785f251p-112, -0x1.7939cadd8d8acp-168}},
    {0x1.3698ep+0, {-0x1.8beb03b38fe73p-3, -0x1.55aadebeecd25p-58, 0x1.fad9bf54a8b5dp-112, 0x1.c9919aa0c8754p-169}},
    {0x1.3521cp+0, {-0x1.823bae5517982p-3, 0x1.17eb795331a5p-57, 0x1.52dd1ffdf5c3ap-111, 0x1.7b7d817d0d499p-165}},
    {0x1.33ae4p+0, {-0x1.7898b254446cfp-3, -0x1.ef008965a8b9cp-58, 0x1.8fe42b9874a55p-112, -0x1.24bc6d2d5b2b2p-166}},
    {0x1.323e4p+0, {-0x1.6f0174b75542cp-3, 0x1.8baa06dc7498fp-57, 0x1.cee099331fa5ap-111, 0x1.fb2ea25d8ac86p-165}},
    {0x1.30d1ap+0, {-0x1.657556e8be681p-3, 0x1.a17633e4d3c0ep-60, -0x1.e36e4ba022af8p-114, -0x1.415ee43793f08p-173}},
    {0x1.2f684p+0, {-0x1.5bf3b6b5424b2p-3, 0x1.4905f0a40a32ep-61, 0x1.a0cd5dc8e9947p-116, -0x1.6b908762b64f3p-171}},
    {0x1.2e026p+0, {-0x1.527e794a1b2b4p-3, 0x1.700f5827a3b85p-61, -0x1.526086dd57132p-115, -0x1.cf7f207604d9ap-169}},
    {0x1.2c9fcp+0, {-0x1.4914243339ed1p-3, 0x1.08deda083577bp-58, -0x1.15a87c50c9aa9p-115, -0x1.d63f05e487494p-169}},
    {0x1.2b404p+0, {-0x1.3fb4105991368p-3, 0x1.da8e0cee4429p-57, -0x1.8ba5d82f4ec9ap-111, 0x1.8f8f2a40216ecp-165}},
    {0x1.29e42p+0, {-0x1.3660270156f06p-3, -0x1.852cef6c97929p-58, -0x1.1a3646fc6f65ap-112, -0x1.cf53af60d7814p-166}},
    {0x1.288bp+0, {-0x1.2d1608c8680fap-3, 0x1.499b947b05eb5p-58, -0x1.9731012456fa5p-113, -0x1.6241b45b32cd4p-167}},
    {0x1.2735p+0, {-0x1.23d6c2a49a902p-3, 0x1.70d2c0ce8481ep-57, -0x1.152373d4934bbp-111, 0x1.a0b2088d94921p-165}},
    {0x1.25e22p+0, {-0x1.1aa286e23edc9p-3, 0x1.c953defb83259p-59, 0x1.bc935ea4498a2p-115, 0x1.7cab2cdbc8177p-171}},
    {0x1.24924p+0, {-0x1.1178a8227d47cp-3, 0x1.110e50aac7142p-58, -0x1.7f050f6a0f1bap-113, -0x1.f4c2a9f16507fp-169}},
    {0x1.23456p+0, {-0x1.08595659e2f0ep-3, 0x1.de31e33e99cf7p-57, -0x1.852cfba237cbp-111, -0x1.e66c4880928dep-165}},
    {0x1.21fb8p+0, {-0x1.fe89839dbbce6p-4, 0x1.aad5ecca04e3bp-58, -0x1.91f1e66e13c77p-113, -0x1.925c0664e9b3bp-168}},
    {0x1.20b48p+0, {-0x1.ec7470309b6p-4, 0x1.891e9a1afee9p-59, -0x1.f81df3d99e511p-115, 0x1.864c029999083p-169}},
    {0x1.1f704p+0, {-0x1.da72063842e22p-4, -0x1.3e5651b87cacp-58, -0x1.07dfcc43cfd67p-113, 0x1.46d05b4fbbd3cp-172}},
    {0x1.1e2fp+0, {-0x1.c886301bc0ea3p-4, -0x1.aa7b5fcb201dp-58, -0x1.67ba155cb3dc4p-116, 0x1.2d4cf99993b79p-170}},
    {0x1.1cf06p+0, {-0x1.b6abecdad2b94p-4, 0x1.09ff8f18641e2p-59, -0x1.ed04f25df12cfp-113, -0x1.94fab33174c6bp-172}},
    {0x1.1bb4ap+0, {-0x1.a4e72a0b1b5a6p-4, 0x1.5b9c2559e628p-58, -0x1.23258a7ffa3b3p-113, -0x1.49739918d572ap-167}},
    {0x1.1a7bap+0, {-0x1.933675d592109p-4, 0x1.43be8589edcabp-58, 0x1.ab3aaf5af1a66p-113, 0x1.7a5bd45ed8cbep-169}},
    {0x1.19454p+0, {-0x1.819856f40c9a8p-4, -0x1.c1e34a7b6e3bdp-60, 0x1.fa6b9cd7d55b1p-116, 0x1.fe085ab6b2c02p-171}},
    {0x1.18118p+0, {-0x1.700d20aeac061p-4, 0x1.72610cbd807bp-61, -0x1.769cd455e3844p-115, -0x1.055f4e95c4437p-169}},
    {0x1.16e06p+0, {-0x1.5e9526d9772c9p-4, -0x1.f0fc1bb6be604p-58, 0x1.ab41011fbf926p-112, -0x1.b0b4e60b055eap-166}},
    {0x1.15b1ep+0, {-0x1.4d30bdd206f8cp-4, -0x1.75c16d6e9bc76p-58, 0x1.dc99d718e6af2p-112, -0x1.d49662f8bc33dp-167}},
    {0x1.1486p+0, {-0x1.3be03a7d18c64p-4, -0x1.972cc16490a87p-59, 0x1.3d6951e30e759p-114, 0x1.edcda9fdae61cp-168}},
    {0x1.135c8p+0, {-0x1.2aa03a4471725p-4, 0x1.d15e8e285094cp-58, 0x1.ca59e52c0557ap-112, -0x1.07bbd833bafebp-171}},
    {0x1.12358p+0, {-0x1.1972e5145fa47p-4, 0x1.8ef9377de8fa5p-59, -0x1.cb7dde04e8233p-115, -0x1.8b4caee2f2dcdp-170}},
    {0x1.11112p+0, {-0x1.085a6b59dd807p-4, 0x1.cf255f7b9141ep-58, 0x1.fc88b225f46bap-112, 0x1.4777087c3e554p-167}},
    {0x1.0fefp+0, {-0x1.eea2fc006b77cp-5, 0x1.3e5273e628117p-59, -0x1.a85807ae67a61p-115, -0x1.6a3e58c032e5fp-170}},
    {0x1.0ecf6p+0, {-0x1.ccb854ddd663cp-5, 0x1.dd953b288548ap-59, 0x1.b4a178ae2d891p-114, -0x1.f4adeea959535p-168}},
    {0x1.0db2p+0, {-0x1.aaeded0faacfcp-5, -0x1.79a90f5fb5f96p-61, 0x1.7b54795a56cafp-115, 0x1.930e8de1639bcp-169}},
    {0x1.0c972p+0, {-0x1.894bf149f4503p-5, -0x1.c0dc96a81deap-60, -0x1.eb7c0a988e4dfp-114, 0x1.72c9a7fc87999p-169}},
    {0x1.0b7e6p+0, {-0x1.67c78b2d3f3d4p-5, -0x1.cd719cdd6d5f6p-60, -0x1.41ef861a3ee32p-115, -0x1.4cce15493d021p-169}},
    {0x1.0a682p+0, {-0x1.466cc542d0a5ap-5, 0x1.ac69841116b38p-59, -0x1.f19be1ddb2a73p-113, 0x1.bb00a6e057997p-167}},
    {0x1.0954p+0, {-0x1.2530b2f8c883fp-5, 0x1.827f79c8158b5p-59, -0x1.1437aad8da1f5p-113, 0x1.3955bfd7bc65ep-168}},
    {0x1.08422p+0, {-0x1.0417b89e66344p-5, -0x1.e384f04bd174bp-59, 0x1.b8b21d8b5f493p-114, -0x1.6b42e684b7143p-168}},
    {0x1.07326p+0, {-0x1.c63d06c14aa2ap-6, 0x1.ce0457bdc1cap-60, -0x1.c6056239dea62p-115, 0x1.1ae48df7dc5f3p-171}},
    {0x1.0624ep+0, {-0x1.8493028c8bb9fp-6, 0x1.d123e5b7d9bfcp-60, 0x1.9e5bc1e350097p-117, 0x1.cceb4d967d393p-171}},
    {0x1.05198p+0, {-0x1.432ab25980c41p-6, 0x1.8cda48e559ae8p-60, -0x1.407c947350292p-114, 0x1.42ecc192c9d6ep-172}},
    {0x1.04104p+0, {-0x1.0205258935647p-6, -0x1.27c392ec151cap-60, 0x1.9c7b2ccdd1911p-114, -0x1.df23b99af3e72p-168}},
    {0x1.03092p+0, {-0x1.8246da3884d1ap-7, -0x1.0cefebc602541p-62, -0x1.295835d497571p-116, -0x1.086ac8b0fcc1dp-170}},
    {0x1.0204p+0, {-0x1.00fd57587de71p-7, -0x1.1bbb8196d23bfp-62, 0x1.2debf5fd9fd6ap-119, -0x1.50f5564a8f7dep-175}},
    {0x1.0101p+0, {-0x1.007f559588335p-8, -0x1.f950e379fe121p-62, -0x1.df1a09c589873p-116, 0x1.a739660ee63eap-170}},
    {0x1p+0, {0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0}},
};
// clang-format on

constexpr int kFoldIndex = 53;

// 2^(j/128) in four doubles.
// clang-format off
constexpr double kExp2[128][4] = {
    {0x1p+0, 0x0p+0, 0x0p+0, 0x0p+0},
    {0x1.0163da9fb3335p+0, 0x1.b61299ab8cdb7p-54, 0x1.bf48007d80987p-109, -0x1.f41dbfbf87955p-164},
    {0x1.02c9a3e778061p+0, -0x1.19083535b085dp-56, -0x1.9085b0a3d74d5p-110, -0x1.d1a3b22f7f8a5p-167},
    {0x1.04315e86e7f85p+0, -0x1.0a31c1977c96ep-54, -0x1.912fbf44b404p-112, 0x1.6bd9157a6e913p-166},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55, 0x1.05ff94f8d257ep-110, -0x1.05a283dafd0ebp-167},
    {0x1.0706b29ddf6dep+0, -0x1.c91dfe2b13c27p-55, 0x1.fb41f2e2c24abp-110, 0x1.d78c45d4b1abcp-166},
    {0x1.0874518759bc8p+0, 0x1.186be4bb284ffp-57, 0x1.15820d96b414fp-111, -0x1.d9b17cbfca113p-166},
    {0x1.09e3ecac6f383p+0, 0x1.1487818316136p-54, -0x1.48b45d1fdc259p-108, 0x1.873fe65bab5e1p-163},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54, -0x1.67c9bd6ebf74cp-108, -0x1.8a7aeaea2bd4dp-163},
    {0x1.0cc922b7247f7p+0, 0x1.01edc16e24f71p-54, 0x1.e8aac564e6fe3p-108, -0x1.0e2bce026a817p-164},
    {0x1.0e3ec32d3d1a2p+0, 0x1.03a1727c57b53p-59, -0x1.5aa76994e9ddbp-113, 0x1.e9f966a4534e7p-168},
    {0x1.0fb66affed31bp+0, -0x1.b9bedc44ebd7bp-57, -0x1.aeb1f49d84259p-112, -0x1.ad6ffd7659f8bp-166},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54, 0x1.9d58b988f562dp-109, -0x1.11a8bd8e8794fp-164},
    {0x1.12abdc06c31ccp+0, -0x1.1b514b36ca5c7p-58, -0x1.08d8f4208312p-112, -0x1.ac538d1f9f14cp-166},
    {0x1.1429aaea92dep+0, -0x1.32fbf9af1369ep-54, -0x1.2fe7bb4c76416p-108, 0x1.ebb748874e197p-162},
    {0x1.15a98c8a58e51p+0, 0x1.2406ab9eeab0ap-55, -0x1.01b575279c474p-110, 0x1.b376c26892895p-164},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55, 0x1.4f2406aa13ffp-109, -0x1.453cb606e1ecap-163},
    {0x1.18af9388c8deap+0, -0x1.11023d1970f6cp-54, 0x1.725f0040b97c5p-110, -0x1.ee6be2d7bf769p-164},
    {0x1.1a35beb6fcb75p+0, 0x1.e5b4c7b4968e4p-55, 0x1.ad36183926ae8p-111, -0x1.47391ec6daf4dp-166},
    {0x1.1bbe084045cd4p+0, -0x1.95386352ef607p-54, -0x1.40ca69503718ep-109, 0x1.5519a1b448ba6p-164},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54, 0x1.ea62d0881b918p-110, 0x1.66cf051d7219cp-164},
    {0x1.1ed5022fcd91dp+0, -0x1.1df98027bb78cp-54, 0x1.e504d36c47475p-108, -0x1.b2410cfccb25ep-163},
    {0x1.2063b88628cd6p+0, 0x1.dc775814a8495p-55, -0x1.781dbc16f1ea4p-111, 0x1.001099379cc7p-166},
    {0x1.21f49917ddc96p+0, 0x1.2a97e9494a5eep-55, -0x1.693c2b3b7106bp-109, 0x1.0ee7411dce4f2p-163},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54, -0x1.4d89f9af532ep-109, 0x1.6fb4f26f1203dp-163},
    {0x1.251ce4fb2a63fp+0, 0x1.ac155bef4f4a4p-55, 0x1.1a9c8afdcf797p-112, -0x1.b2d0e6b4b585ap-166},
    {0x1.26b4565e27cddp+0, 0x1.2bd339940e9d9p-55, 0x1.277393a461b77p-110, 0x1.5ff44e6b07d57p-164},
    {0x1.284dfe1f56381p+0, -0x1.a4c3a8c3f0d7ep-54, 0x1.67fdaa2e52d7dp-108, -0x1.fbe4347674cc1p-162},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55, 0x1.de5448560469p-111, 0x1.ff6c05035fb63p-167},
    {0x1.2b87fd0dad99p+0, -0x1.10adcd6381aa4p-59, 0x1.0885fb8796dbdp-113, -0x1.d7374d094dab5p-167},
    {0x1.2d285a6e4030bp+0, 0x1.0024754db41d5p-54, -0x1.ee9d8f8cb9307p-110, 0x1.8a6b1344562a5p-172},
    {0x1.2ecafa93e2f56p+0, 0x1.1ca0f45d52383p-56, 0x1.d7b08dee6d12ap-111, -0x1.d55986c401254p-167},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55, 0x1.7b7b2f09cd0d9p-110, -0x1.60afd0e50e934p-164},
    {0x1.32170fc4cd831p+0, 0x1.a9ce78e18047cp-55, 0x1.b778c882b85e8p-110, 0x1.6d904af8508ebp-170},
    {0x1.33c08b26416ffp+0, 0x1.32721843659a6p-54, -0x1.406a2ea6cfc6bp-108, 0x1.ceca6b31560e5p-163},
    {0x1.356c55f929ff1p+0, -0x1.b5cee5c4e4628p-55, -0x1.8e524e520d5f2p-109, -0x1.b221b61a20663p-163},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54, 0x1.87e3e12516bfap-108, -0x1.cb320de689626p-163},
    {0x1.38cae6d05d866p+0, -0x1.e958d3c9904bdp-54, 0x1.0a77a61404f21p-109, 0x1.31eb2e8f05544p-164},
    {0x1.3a7db34e59ff7p+0, -0x1.5e436d661f5e3p-56, 0x1.9b0b1ff17c296p-111, 0x1.dd62680ce9bf9p-165},
    {0x1.3c32dc313a8e5p+0, -0x1.efff8375d29c3p-54, -0x1.1143f2a93395ap-109, 0x1.fae9fc9ecebcep-172},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55, -0x1.808ba68fa8fb7p-109, -0x1.ecc1d5dde0688p-163},
    {0x1.3fa4504ac801cp+0, -0x1.7d023f956f9f3p-54, -0x1.0473e3724200dp-108, -0x1.db37b0c9cf81dp-163},
    {0x1.4160a21f72e2ap+0, -0x1.ef3691c309278p-58, -0x1.32b43eafc6518p-114, 0x1.58d104f99fbdep-170},
    {0x1.431f5d950a897p+0, -0x1.1c7dde35f7999p-55, 0x1.903c496195fefp-109, -0x1.3f085f6c04737p-163},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80dp-59, -0x1.0ac312de3d922p-114, 0x1.647572d3d3cc9p-170},
    {0x1.46a41ed1d0057p+0, 0x1.c944bd1648a76p-54, 0x1.7df404ff21f3ap-108, -0x1.f2535962c1947p-163},
    {0x1.486a2b5c13cdp+0, 0x1.3c1a3b69062fp-56, 0x1.e1eebae743acp-111, -0x1.0fe3226ce36fap-165},
    {0x1.4a32af0d7d3dep+0, 0x1.9cb62f3d1be56p-54, 0x1.91876c761e2c7p-110, 0x1.148bd3ccb9ef9p-164},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56, 0x1.c06c7745c2b39p-113, -0x1.4303e8da76367p-167},
    {0x1.4dcb299fddd0dp+0, 0x1.8ecdbbc6a7833p-54, 0x1.212c969559b43p-110, -0x1.5053a96e53d3fp-167},
    {0x1.4f9b2769d2ca7p+0, -0x1.4b309d25957e3p-54, -0x1.1aa1fd7b685cdp-112, -0x1.9633309167b63p-166},
    {0x1.516daa2cf6642p+0, -0x1.f768569bd93efp-55, 0x1.90e718226177dp-112, 0x1.d8234800e226fp-166},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55, 0x1.fa733951f214cp-111, 0x1.6c125192e4f11p-170},
    {0x1.551a4ca5d920fp+0, -0x1.d689cefede59bp-55, 0x1.9c991771b0493p-110, 0x1.6619a8757394dp-164},
    {0x1.56f4736b527dap+0, 0x1.9bb2c011d93adp-54, -0x1.ff86852a613ffp-111, -0x1.419c6c698ca83p-167},
    {0x1.58d12d497c7fdp+0, 0x1.295e15b9a1de8p-55, -0x1.a26d92ad1e4c6p-109, -0x1.ecc87fc6855f7p-163},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54, -0x1.744ee506fdafep-109, -0x1.f9604249d341dp-164},
    {0x1.5c9268a5946b7p+0, 0x1.c4b1b816986a2p-60, 0x1.ec2735254978cp-119, -0x1.8639dddd6547cp-174},
    {0x1.5e76f15ad2148p+0, 0x1.ba6f93080e65ep-54, -0x1.95f9ab75fa7d6p-108, -0x1.7ac424d4ae719p-164},
    {0x1.605e1b976dc09p+0, -0x1.3e2429b56de47p-54, -0x1.32c54b92e2588p-110, -0x1.e6118dd8cc352p-166},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54, 0x1.5d8e757cfb991p-111, 0x1.d6e2bbcbe76c5p-166},
    {0x1.6434634ccc32p+0, -0x1.c483c759d8933p-55, 0x1.3904000c1c40fp-110, -0x1.e7308591f84d3p-164},
    {0x1.6623882552225p+0, -0x1.bb60987591c34p-54, 0x1.4a337f4dc0a3bp-108, -0x1.0743c0045e1abp-163},
    {0x1.68155d44ca973p+0, 0x1.038ae44f73e65p-57, -0x1.f2803633b04ffp-113, 0x1.a85dcc663c88p-168},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54, 0x1.57d3e3adec175p-108, 0x1.2775099da2f59p-164},
    {0x1.6c012750bdabfp+0, -0x1.2895667ff0b0dp-56, 0x1.fef5c58766c19p-111, -0x1.df2150986031fp-165},
    {0x1.6dfb23c651a2fp+0, -0x1.bbe3a683c88abp-57, 0x1.a59f88abbe778p-115, -0x1.064f8efbd78c4p-170},
    {0x1.6ff7df9519484p+0, -0x1.83c0f25860ef6p-55, -0x1.001923f4a956ep-110, -0x1.07db5b86422dp-165},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55, -0x1.269796953a4c3p-109, 0x1.4415bb4c8b5e2p-165},
    {0x1.73f9a48a58174p+0, -0x1.0a8d96c65d53cp-54, 0x1.82ae217f3a768p-108, 0x1.759553e8436ddp-164},
    {0x1.75feb564267c9p+0, -0x1.0245957316dd3p-54, -0x1.8f8e7fa19e5e8p-108, -0x1.1aad74949e463p-162},
    {0x1.780694fde5d3fp+0, 0x1.866b80a02162dp-54, -0x1.44d42307932f7p-108, -0x1.ca04fb3f115cdp-164},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55, -0x1.4217a932d10d4p-113, 0x1.4c7a086cd25fp-170},
    {0x1.7c1ed0130c132p+0, 0x1.f124cd1164dd6p-54, -0x1.d4d236cc2bb03p-108, -0x1.f5c40acd8f7b6p-162},
    {0x1.7e2f336cf4e62p+0, 0x1.05d02ba15797ep-56, 0x1.70a1427f8fcdfp-112, 0x1.7ce41841f54acp-166},
    {0x1.80427543e1a12p+0, -0x1.27c86626d972bp-54, 0x1.d4e0d71c9b16ep-109, 0x1.8a672bf7c4a3fp-164},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54, 0x1.0f6ad65cbbac1p-112, -0x1.59a58c8404046p-169},
    {0x1.8471a4623c7adp+0, -0x1.8d684a341cdfbp-55, -0x1.591e15c16efd1p-109, 0x1.14dd78664836p-164},
    {0x1.868d99b4492edp+0, -0x1.fc6f89bd4f6bap-54, -0x1.f16f65181d921p-109, 0x1.abbcb2b5b718dp-163},
    {0x1.88ac7d98a6699p+0, 0x1.994c2f37cb53ap-54, 0x1.d61283ef385dep-108, 0x1.70ab20f965a78p-164},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54, -0x1.30644a7836333p-110, -0x1.f6b9724e25e8p-165},
    {0x1.8cf3216b5448cp+0, -0x1.0d55e32e9e3aap-56, -0x1.3dab3db839dd6p-111, -0x1.30d5cdae77689p-166},
    {0x1.8f1ae99157736p+0, 0x1.5cc13a2e3976cp-55, 0x1.3bf26d2b85163p-114, -0x1.16b9f662b35bbp-168},
    {0x1.9145b0b91ffc6p+0, -0x1.dd6792e582524p-54, 0x1.c03855204534ap-109, -0x1.de7b0ac7385c5p-163},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57, 0x1.697e257ac0db2p-111, -0x1.7cd9101645fb8p-168},
    {0x1.95a44cbc8520fp+0, -0x1.64b7c96a5f039p-56, -0x1.07053c9a98bbbp-113, 0x1.07559656b567dp-167},
    {0x1.97d829fde4e5p+0, -0x1.d185b7c1b85d1p-54, 0x1.7edb9d7144b6fp-108, 0x1.a06021331cd53p-162},
    {0x1.9a0f170ca07bap+0, -0x1.173bd91cee632p-54, -0x1.053987854965fp-110, -0x1.a2c3aa8bd94cdp-164},
    {0x1.9c49182a3f09p+0, 0x1.c7c46b071f2bep-56, 0x1.6376b7943085cp-110, 0x1.86c90b4577a73p-164},
    {0x1.9e86319e32323p+0, 0x1.824ca78e64c6ep-56, 0x1.0f92c082bbaep-116, -0x1.427e8c0b1d16p-170},
    {0x1.a0c667b5de565p+0, -0x1.359495d1cd533p-54, 0x1.354084551b4fbp-109, -0x1.d768929d5ccd9p-163},
    {0x1.a309bec4a2d33p+0, 0x1.6305c7ddc36abp-54, 0x1.547fa22c26d17p-108, -0x1.c562749eae011p-162},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54, -0x1.bfd7adfd63f48p-111, 0x1.f7be57fa7663p-167},
    {0x1.a799e1330b358p+0, 0x1.bcb7ecac563c7p-54, -0x1.678693176f751p-108, -0x1.eb7724d5b0b12p-162},
    {0x1.a9e6b5579fdbfp+0, 0x1.0fac90ef7fd31p-54, 0x1.8b16ae39e8cb9p-109, 0x1.783da5cfa628p-163},
    {0x1.ac36bbfd3f37ap+0, -0x1.f9234cae76cdp-55, -0x1.c60dbfc7696f8p-111, -0x1.e9a15c61562f2p-166},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54, 0x1.a7fbc3ae675eap-108, 0x1.102c58b5ae09dp-162},
    {0x1.b0e07298db666p+0, -0x1.bdef54c80e425p-54, 0x1.41cbb95c556p-109, -0x1.617eaacd29acbp-166},
    {0x1.b33a2b84f15fbp+0, -0x1.2805e3084d708p-57, 0x1.2babc0edda4d9p-111, -0x1.b906f0923cc11p-165},
    {0x1.b59728de5593ap+0, -0x1.c71dfbbba6de3p-54, -0x1.c7470081df7dfp-111, -0x1.283eb35b5ded5p-165},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56, 0x1.aa64481e1ab72p-111, 0x1.6c4b55984ec34p-165},
    {0x1.ba5b030a1064ap+0, -0x1.efcd30e54292ep-54, -0x1.ad1bf91503c67p-113, -0x1.15237453168c4p-168},
    {0x1.bcc1e904bc1d2p+0, 0x1.23dd07a2d9e84p-55, 0x1.9a164050e1258p-109, -0x1.5320da933db6fp-163},
    {0x1.bf2c25bd71e09p+0, -0x1.efdca3f6b9c73p-54, 0x1.27e81cecd59dap-110, -0x1.204a9700c202bp-164},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55, 0x1.99e51125928dap-110, -0x1.9edbffbc68cc6p-164},
    {0x1.c40ab5fffd07ap+0, 0x1.b4537e083c60ap-54, 0x1.4a6cdfa70f4f8p-109, -0x1.155990467ec03p-163},
    {0x1.c67f12e57d14bp+0, 0x1.2884dff483cadp-54, -0x1.fc44c329d5cb2p-109, -0x1.7031515057034p-163},
    {0x1.c8f6d9406e7b5p+0, 0x1.1acbc48805c44p-56, 0x1.6edaac100b8fap-111, -0x1.cc4c35f12ae27p-165},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56, 0x1.d8765566b032ep-110, -0x1.22c12a6620655p-164},
    {0x1.cdf0b555dc3fap+0, -0x1.dd83b53829d72p-55, -0x1.aea073a742049p-112, -0x1.517eb8b8f55bdp-169},
    {0x1.d072d4a07897cp+0, -0x1.cbc3743797a9cp-54, -0x1.e7044039da0f6p-108, -0x1.666b7ef178e6ep-165},
    {0x1.d2f87080d89f2p+0, -0x1.d487b719d8578p-54, 0x1.2da62b2a9fae7p-111, -0x1.1b36db8d71617p-168},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55, -0x1.ab053b05531fcp-111, 0x1.dbfc8e0bec68fp-166},
    {0x1.d80e316c98398p+0, -0x1.11ec18beddfe8p-54, -0x1.ed04e7ac8765ap-110, 0x1.00ddf98d2838dp-164},
    {0x1.da9e603db3285p+0, 0x1.c2300696db532p-54, 0x1.7f6246f0ec615p-108, -0x1.36a366c6e306dp-164},
    {0x1.dd321f301b46p+0, 0x1.2da5778f018c3p-54, -0x1.c6cdead661cf3p-108, 0x1.3edcd40f0d22fp-162},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54, 0x1.b7225a944efd6p-108, -0x1.12ab6d1b636bcp-162},
    {0x1.e264614f5a129p+0, -0x1.7b627817a1496p-54, -0x1.b9818808c409ap-108, -0x1.fb36a1d6378aep-164},
    {0x1.e502ee78b3ff6p+0, 0x1.39e8980a9cc8fp-55, 0x1.1e92cb3c2d278p-109, -0x1.e851e2d07789ep-164},
    {0x1.e7a51fbc74c83p+0, 0x1.2d522ca0c8de2p-54, -0x1.8a757b0b6a9cbp-108, 0x1.18d2905b36468p-162},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54, -0x1.fc0f242bbf3dep-109, -0x1.888f60a4227fdp-163},
    {0x1.ecf482d8e67f1p+0, -0x1.c93f3b411ad8cp-54, -0x1.0b9dfef44b43bp-108, -0x1.8c6ab7f905f8cp-163},
    {0x1.efa1bee615a27p+0, 0x1.dc7f486a4b6bp-54, 0x1.f6dd5d229ff69p-108, -0x1.b90d81c2130d1p-164},
    {0x1.f252b376bba97p+0, 0x1.3a1a5bf0d8e43p-54, 0x1.4c6ad5476b516p-108, 0x1.7a070ecd44112p-163},
    {0x1.f50765b6e454p+0, 0x1.9d3e12dd8a18bp-54, -0x1.4019bffc80ef3p-110, 0x1.2ba29b8908965p-164},
    {0x1.f7bfdad9cbe14p+0, -0x1.dbb12d006350ap-54, 0x1.5c5ce7280fa4dp-108, 0x1.1a251fab0b01ep-163},
    {0x1.fa7c1819e90d8p+0, 0x1.74853f3a5931ep-55, 0x1.dc060c36f7651p-112, -0x1.2cfc37316ebd2p-166},
    {0x1.fd3c22b8f71f1p+0, 0x1.2eb74966579e7p-57, 0x1.2f096934ec56cp-111, -0x1.f2dabbc58add1p-167},
};
// clang-format on

// 2^(i/32) and 2^(i/1024) in two doubles: the fast path's 2^(j/1024) is
// the product of two entries.
// clang-format off
constexpr double kExp2Coarse[32][2] = {
    {0x1p+0, 0x0p+0},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80dp-59},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57},
    {0x1.9c49182a3f09p+0, 0x1.c7c46b071f2bep-56},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
    {0x1.f50765b6e454p+0, 0x1.9d3e12dd8a18bp-54},
};
// clang-format on

// clang-format off
constexpr double kExp2Fine[32][2] = {
    {0x1p+0, 0x0p+0},
    {0x1.002c605e2e8cfp+0, -0x1.d7c96f201bb2fp-55},
    {0x1.0058c86da1c0ap+0, -0x1.5e00e62d6b30dp-56},
    {0x1.0085382faef83p+0, 0x1.da93f90835f75p-56},
    {0x1.00b1afa5abcbfp+0, -0x1.4f6b2a7609f71p-55},
    {0x1.00de2ed0ee0f5p+0, -0x1.406ac4e81a645p-57},
    {0x1.010ab5b2cbd11p+0, 0x1.c1d0660524e08p-54},
    {0x1.0137444c9b5b5p+0, -0x1.2b6aeb6176892p-56},
    {0x1.0163da9fb3335p+0, 0x1.b61299ab8cdb7p-54},
    {0x1.019078ad6a19fp+0, -0x1.008eff5142bf9p-56},
    {0x1.01bd1e77170b4p+0, 0x1.5e7626621eb5bp-56},
    {0x1.01e9cbfe113efp+0, -0x1.c11f5239bf535p-55},
    {0x1.02168143b0281p+0, -0x1.2bf310fc54eb6p-55},
    {0x1.02433e494b755p+0, -0x1.314aa16278aa3p-54},
    {0x1.027003103b10ep+0, -0x1.082ef51b61d7ep-56},
    {0x1.029ccf99d720ap+0, 0x1.64cbba902ca27p-58},
    {0x1.02c9a3e778061p+0, -0x1.19083535b085dp-56},
    {0x1.02f67ffa765e6p+0, -0x1.b8db0e9dbd87ep-55},
    {0x1.032363d42b027p+0, 0x1.fea8d61ed6016p-54},
    {0x1.03504f75ef071p+0, 0x1.bc2ee8e5799acp-54},
    {0x1.037d42e11bbccp+0, 0x1.56811eeade11ap-57},
    {0x1.03aa3e170aafep+0, -0x1.f1a93c1b824d3p-54},
    {0x1.03d7411915a8ap+0, 0x1.b7c00e7b751dap-54},
    {0x1.04044be896ab6p+0, 0x1.9dc3add8f9c02p-54},
    {0x1.04315e86e7f85p+0, -0x1.0a31c1977c96ep-54},
    {0x1.045e78f5640b9p+0, 0x1.35bc86af4ee9ap-56},
    {0x1.048b9b35659d8p+0, 0x1.21cd53d5e8b66p-57},
    {0x1.04b8c54847a28p+0, -0x1.e7992580447bp-56},
    {0x1.04e5f72f654b1p+0, 0x1.4c3793aa0d08dp-55},
    {0x1.051330ec1a03fp+0, 0x1.79a8be239ca45p-54},
    {0x1.0540727fc1762p+0, -0x1.abcae24b819dfp-54},
    {0x1.056dbbebb786bp+0, 0x1.06c87433776c9p-55},
};
// clang-format on

// 1/n for n = 1 to 27, in four doubles.
// clang-format off
constexpr double kInverse[27][4] = {
    {0x1p+0, 0x0p+0, 0x0p+0, 0x0p+0},
    {0x1p-1, 0x0p+0, 0x0p+0, 0x0p+0},
    {0x1.5555555555555p-2, 0x1.5555555555555p-56, 0x1.5555555555555p-110, 0x1.5555555555555p-164},
    {0x1p-2, 0x0p+0, 0x0p+0, 0x0p+0},
    {0x1.999999999999ap-3, -0x1.999999999999ap-57, 0x1.999999999999ap-111, -0x1.999999999999ap-165},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57, 0x1.5555555555555p-111, 0x1.5555555555555p-165},
    {0x1.2492492492492p-3, 0x1.2492492492492p-57, 0x1.2492492492492p-111, 0x1.2492492492492p-165},
    {0x1p-3, 0x0p+0, 0x0p+0, 0x0p+0},
    {0x1.c71c71c71c71cp-4, 0x1.c71c71c71c71cp-58, 0x1.c71c71c71c71cp-112, 0x1.c71c71c71c71cp-166},
    {0x1.999999999999ap-4, -0x1.999999999999ap-58, 0x1.999999999999ap-112, -0x1.999999999999ap-166},
    {0x1.745d1745d1746p-4, -0x1.745d1745d1746p-59, 0x1.745d1745d1746p-114, -0x1.745d1745d1746p-169},
    {0x1.5555555555555p-4, 0x1.5555555555555p-58, 0x1.5555555555555p-112, 0x1.5555555555555p-166},
    {0x1.3b13b13b13b14p-4, -0x1.3b13b13b13b14p-58, 0x1.3b13b13b13b14p-112, -0x1.3b13b13b13b14p-166},
    {0x1.2492492492492p-4, 0x1.2492492492492p-58, 0x1.2492492492492p-112, 0x1.2492492492492p-166},
    {0x1.1111111111111p-4, 0x1.1111111111111p-60, 0x1.1111111111111p-116, 0x1.1111111111111p-172},
    {0x1p-4, 0x0p+0, 0x0p+0, 0x0p+0},
    {0x1.e1e1e1e1e1e1ep-5, 0x1.e1e1e1e1e1e1ep-61, 0x1.e1e1e1e1e1e1ep-117, 0x1.e1e1e1e1e1e1ep-173},
    {0x1.c71c71c71c71cp-5, 0x1.c71c71c71c71cp-59, 0x1.c71c71c71c71cp-113, 0x1.c71c71c71c71cp-167},
    {0x1.af286bca1af28p-5, 0x1.af286bca1af28p-59, 0x1.af286bca1af28p-113, 0x1.af286bca1af28p-167},
    {0x1.999999999999ap-5, -0x1.999999999999ap-59, 0x1.999999999999ap-113, -0x1.999999999999ap-167},
    {0x1.8618618618618p-5, 0x1.8618618618618p-59, 0x1.8618618618618p-113, 0x1.8618618618618p-167},
    {0x1.745d1745d1746p-5, -0x1.745d1745d1746p-60, 0x1.745d1745d1746p-115, -0x1.745d1745d1746p-170},
    {0x1.642c8590b2164p-5, 0x1.642c8590b2164p-60, 0x1.642c8590b2164p-115, 0x1.642c8590b2164p-170},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59, 0x1.5555555555555p-113, 0x1.5555555555555p-167},
    {0x1.47ae147ae147bp-5, -0x1.eb851eb851eb8p-61, -0x1.47ae147ae147bp-115, 0x1.eb851eb851eb8p-171},
    {0x1.3b13b13b13b14p-5, -0x1.3b13b13b13b14p-59, 0x1.3b13b13b13b14p-113, -0x1.3b13b13b13b14p-167},
    {0x1.2f684bda12f68p-5, 0x1.2f684bda12f68p-59, 0x1.2f684bda12f68p-113, 0x1.2f684bda12f68p-167},
};
// clang-format on

// 1/n! for n = 0 to 20, in four doubles.
// clang-format off
constexpr double kInverseFactorial[21][4] = {
    {0x1p+0, 0x0p+0, 0x0p+0, 0x0p+0},
    {0x1p+0, 0x0p+0, 0x0p+0, 0x0p+0},
    {0x1p-1, 0x0p+0, 0x0p+0, 0x0p+0},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57, 0x1.5555555555555p-111, 0x1.5555555555555p-165},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59, 0x1.5555555555555p-113, 0x1.5555555555555p-167},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63, 0x1.1111111111111p-119, 0x1.1111111111111p-175},
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65, -0x1.27d27d27d27d2p-119, -0x1.f49f49f49f49fp-173},
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73, 0x1.a01a01a01a01ap-133, 0x1.a01a01a01a01ap-193},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76, 0x1.a01a01a01a01ap-136, 0x1.a01a01a01a01ap-196},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6cp-73, 0x1.71de3a556c734p-127, -0x1.c154f8ddc6cp-181},
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76, -0x1.c6d278883e8f5p-132, 0x1.95567d3a50ccep-186},
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80, 0x1.c7880adcbc46ep-136, -0x1.5553a6f0fed6p-190},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83, 0x1.2fb0073dd2d9ep-139, 0x1.c71d90b4ab715p-193},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87, -0x1.7b2c4c8a840bcp-141, 0x1.c71cca1034c07p-195},
    {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92, 0x1.3aa3346236a5dp-147, 0x1.d75f096ea801ep-201},
    {0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97, -0x1.6e142a138f825p-157, 0x1.43c0c38ccdcc6p-212},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101, -0x1.6e142a138f825p-161, 0x1.43c0c38ccdcc6p-216},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103, -0x1.588b72e53bc5fp-165, 0x1.7079e8909271ap-221},
    {0x1.6827863b97d97p-53, 0x1.eec01221a8b0bp-107, -0x1.568798662118bp-161, 0x1.f00d8b9e49291p-222},
    {0x1.2f49b46814157p-57, 0x1.2650f61dbdcb4p-112, -0x1.69502917cbf3bp-166, 0x1.e35fbddac4553p-223},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120, -0x1.44020dfd65c8cp-174, -0x1.6e69b50fc88abp-231},
};
// clang-format on

constexpr double kLn2[4] = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56, 0x1.7b57a079a1934p-111,
                            -0x1.ace93a4ebe5d1p-165};
// ln 2 with 42 bits in the high part, so that e · kLn2Hi is exact for any
// exponent e.
constexpr double kLn2Hi = 0x1.62e42fefa38p-1;
constexpr double kLn2Lo = 0x1.ef35793c7673p-45;
// ln 2 / 1024 in three parts, the first two of at most 32 bits so that k
// times them is exact for |k| < 2^21.
constexpr double kLn2By1024Hi = 0x1.62e42ffp-11;
constexpr double kLn2By1024Mid = -0x1.718432a2p-45;
constexpr double kLn2By1024Lo = 0x1.3c7673007e5edp-79;
constexpr double k1024ByLn2 = 0x1.71547652b82fep+10;
constexpr double k128ByLn2 = 0x1.71547652b82fep+7;

// Beyond these, x^y is above the largest double or below half the least
// subnormal by a margin no error of the approximations can cross:
// ln(2^1024) = 709.7827..., ln(2^-1075) = -745.1332...
constexpr double kOverflowLog = 709.79;
constexpr double kUnderflowLog = -745.14;

constexpr double kRoundToInteger = 0x1.8p52;

struct LogArgument {
  int exponent;
  int index;
  DD z;
};

// x positive and finite, subnormals included.
[[gnu::always_inline]] inline LogArgument reduceLogArgument(double x) {
  uint64_t b = bitsOf(x);
  int e = static_cast<int>(b >> 52) - 1023;
  if ((b >> 52) == 0) {
    b = bitsOf(x * 0x1p64);
    e = static_cast<int>(b >> 52) - 1023 - 64;
  }
  const uint64_t fraction = b & 0x000fffffffffffffULL;
  const int i = static_cast<int>(((fraction >> 44) + 1) >> 1);
  uint64_t mb = fraction | 0x3ff0000000000000ULL;
  if (i >= kFoldIndex) {
    mb = fraction | 0x3fe0000000000000ULL;
    ++e;
  }
  const double mHi = fromBits(mb & ~0x7ffffffULL);
  const double mLo = fromBits(mb) - mHi;
  const double r = kLog[i].r;
  // r · mHi has at most 46 bits and lies within 2^-7 of 1, r · mLo at most 47.
  return {e, i, twoSum(r * mHi - 1.0, r * mLo)};
}

}  // namespace

namespace {

// The products of the fast path, exact: Dekker's from splits, or with a fused
// multiply-add on CPUs that have one. Both give the exact low part wherever
// the fast path forms a product (no operand near overflow, no product near
// underflow), so the two fast paths compute the same bits throughout.
struct SplitProducts {
  template <typename V>
  [[gnu::always_inline]] static DDOf<V> twoProd(V a, V b) {
    return detail::twoProd(a, b);
  }
};

struct FusedProducts {
  // Not forced inline: they take the fused instruction only once inlined
  // into code compiled for CPUs that have it (see curveReachFused).
  __attribute__((target("fma"))) static DD twoProd(double a, double b) {
    const double p = a * b;
    return {p, __builtin_fma(a, b, -p)};
  }
  __attribute__((target("fma"))) static DDOf<LanePair> twoProd(LanePair a, LanePair b) {
    const LanePair p = a * b;
    return {p, fusedMultiplySubtract(a, b, p)};
  }
  __attribute__((target("avx2,fma"))) static DDOf<LaneQuad> twoProd(LaneQuad a, LaneQuad b) {
    const LaneQuad p = a * b;
    return {p, fusedMultiplySubtract(a, b, p)};
  }
};

// The fast path's arithmetic, written once for one argument (V = double) and
// for two side by side (V = LanePair). Table entries come in looked up
// already: each lane has its own.

// t = y · ln x = p.hi + tl, the high part exact, from the reduced argument z
// (zh + zl), the exponent ed and the table's −ln r.
template <typename V>
struct LogTimes {
  DDOf<V> p;
  V tl;
};

template <typename V, typename Products>
[[gnu::always_inline]] inline LogTimes<V> logTimes(V zh, V zl, V ed, V minusLogR0, V minusLogR1, V y) {
  // ln(1 + z) = z − w + w · z · H(z) with w = z²/2 in two doubles and
  // H(z) = Σ_{n≥3} (−1)^(n+1) (2/n) z^(n−3) cut after n = 10, in Estrin's
  // order to keep the chain of dependent operations short.
  const DDOf<V> zs = Products::twoProd(zh, zh);
  const V z2 = zs.hi;
  const V wh = z2 * 0.5;
  const V wl = zs.lo * 0.5 + zh * zl;
  const V h =
      (0x1.5555555555555p-1 + zh * -0x1p-1) + z2 * (0x1.999999999999ap-2 + zh * -0x1.5555555555555p-2) +
      (z2 * z2) *
          ((0x1.2492492492492p-2 + zh * -0x1p-2) + z2 * (0x1.c71c71c71c71cp-3 + zh * -0x1.999999999999ap-3));
  const V correction = (wh * zh) * h;

  // ln x = e · ln 2 − ln r + ln(1 + z) = s4.hi + ll, leading terms first;
  // each fastTwoSum has its larger operand first (|−ln r| > |z| whenever
  // −ln r ≠ 0).
  const DDOf<V> s1 = fastTwoSum(ed * kLn2Hi, minusLogR0);
  const DDOf<V> s2 = fastTwoSum(s1.hi, zh);
  const DDOf<V> s3 = fastTwoSum(s2.hi, -wh);
  const DDOf<V> s4 = fastTwoSum(s3.hi, correction);
  const V ll = ((s1.lo + s2.lo) + (s3.lo + minusLogR1)) + (((zl - wl) + ed * kLn2Lo) + s4.lo);

  const DDOf<V> p = Products::twoProd(y, s4.hi);
  return {p, p.lo + y * ll};
}

// t = k · ln2/1024 + r1 + d with |r1| ≤ ln2/2048 + 2^-30 and |d| < 2^-32
// (mostly e · kLn2Lo · y), k = kd. p.hi − k · kLn2By1024Hi is exact: both
// are multiples of the smaller one's ulp and the difference lies in the
// binade of the smaller or below.
template <typename V>
struct ExpArgument {
  V kd, r1, d;
};

template <typename V>
[[gnu::always_inline]] inline ExpArgument<V> reduceExpArgument(const LogTimes<V>& t) {
  const V kd = (t.p.hi * k1024ByLn2 + kRoundToInteger) - kRoundToInteger;
  const DDOf<V> r = twoSum(t.p.hi - kd * kLn2By1024Hi, -kd * kLn2By1024Mid);
  return {kd, r.hi, (r.lo + t.tl) - kd * kLn2By1024Lo};
}

// 2^(j/1024) · e^(r1 + d), j = k mod 1024, from the two table entries of
// 2^(j/1024) (coarse c0 + c1, fine f0 + f1).
template <typename V, typename Products>
[[gnu::always_inline]] inline DDOf<V> expResult(const ExpArgument<V>& e, V c0, V c1, V f0, V f1) {
  // e^(r1 + d) = 1 + ρ, ρ = r1 + P + d (1 + r1 + P + d/2) with
  // P = r1²/2 + r1³/6 + ... + r1^6/720; d³/6 is below 2^-98.
  const V r1 = e.r1, d = e.d;
  const V r2 = r1 * r1;
  const V pr =
      r2 * 0.5 + r2 * (r1 * 0x1.5555555555555p-3 +
                       r2 * (0x1.5555555555555p-5 + r1 * 0x1.1111111111111p-7 + r2 * 0x1.6c16c16c16c17p-10));
  // ρ = ρh + ρl, ρh on the grid of 2^-43 (the ulp of 768), so at most 32
  // bits wide; the additions near 768 cannot leave that binade.
  const V rhoH = ((r1 + 768.0) + pr) - 768.0;
  const V rhoL = ((r1 - rhoH) + pr) + d * (1.0 + (r1 + (pr + d * 0.5)));

  // 2^(j/1024) = T, then T · (1 + ρ) = T + th · ρh + the rest, where th is
  // T.hi to 21 bits so that th · ρh is exact.
  const DDOf<V> tp = Products::twoProd(c0, f0);
  const DDOf<V> tt = fastTwoSum(tp.hi, tp.lo + (c0 * f1 + c1 * f0));
  const V th = (tt.hi + 0x1p33) - 0x1p33;
  const DDOf<V> result = fastTwoSum(tt.hi, th * rhoH);
  return {result.hi, result.lo + (tt.lo + ((tt.hi - th) * rhoH + (tt.hi * rhoL + tt.lo * rhoH)))};
}

// Error of ln x: 2^-67.95 |z| from the correction (five roundings of a term
// below 2^-17.58 |z|) and the sums after it, plus 2^-95 |ln x| and 2^-106
// from ln 2, the table and the low parts. Times |y|, plus 2^-103 |t| from
// forming t, it bounds the error of t and so, relatively, of e^t. e^r adds
// 2^-76: 2^-76.06 from P, 2^-84.4 from (T.hi − th) · ρh, 2^-85 from the
// terms in d, the tables and the rest far less.
template <typename V>
[[gnu::always_inline]] inline V fastPathError(V y, V zh, V tHi) {
  return 0x1p-75 + absOf(y) * (absOf(zh) * 0x1.6a09e667f3bcdp-68 + 0x1p-105) + absOf(tHi) * 0x1p-94;
}

template <typename Products = SplitProducts>
[[gnu::always_inline]] inline Approx powerFastInline(double x, double y) {
  const LogArgument a = reduceLogArgument(x);
  const LogEntry& entry = kLog[a.index];
  const LogTimes<double> t = logTimes<double, Products>(a.z.hi, a.z.lo, static_cast<double>(a.exponent),
                                                        entry.minusLogR[0], entry.minusLogR[1], y);
  if (t.p.hi > kOverflowLog) return {fromBits(0x7ff0000000000000ULL), 0.0, 0, 0.0};
  if (t.p.hi < kUnderflowLog) return {0.0, 0.0, 0, 0.0};

  const ExpArgument<double> e = reduceExpArgument(t);
  const int k = static_cast<int>(e.kd);
  const int j = k & 1023;
  const double* c = kExp2Coarse[j >> 5];
  const double* f = kExp2Fine[j & 31];
  const DD result = expResult<double, Products>(e, c[0], c[1], f[0], f[1]);
  return {result.hi, result.lo, (k - j) / 1024, fastPathError(y, a.z.hi, t.p.hi)};
}


}  // namespace

Approx powerFast(double x, double y) { return powerFastInline(x, y); }

QuadApprox powerAccurate(double x, double y) {
  const LogArgument a = reduceLogArgument(x);

  // ln(1 + z) = z · Σ_{n≥1} (−1)^(n+1) z^(n−1)/n, to n = 26: |z|^26/26 is
  // below 2^-200 |z|.
  const Quad z = quad(a.z);
  constexpr int kLogTerms = 26;
  Quad s = quad(kInverse[kLogTerms - 1]);
  if (kLogTerms % 2 == 0) s = neg(s);
  for (int n = kLogTerms - 1; n >= 1; --n) {
    const Quad c = (n % 2 == 0) ? neg(quad(kInverse[n - 1])) : quad(kInverse[n - 1]);
    s = add(c, mul(s, z));
  }
  const Quad log1p = mul(s, z);

  const Quad lnx =
      add(add(mul(quad(kLn2), static_cast<double>(a.exponent)), quad(kLog[a.index].minusLogR)), log1p);
  const Quad t = mul(lnx, y);

  if (t.c[0] > kOverflowLog) return {quad(fromBits(0x7ff0000000000000ULL)), 0, 0.0};
  if (t.c[0] < kUnderflowLog) return {quad(0.0), 0, 0.0};

  const double kd = (t.c[0] * k128ByLn2 + kRoundToInteger) - kRoundToInteger;
  const int k = static_cast<int>(kd);
  const Quad ln2By128 = {{kLn2[0] * 0x1p-7, kLn2[1] * 0x1p-7, kLn2[2] * 0x1p-7, kLn2[3] * 0x1p-7}};
  const Quad r = add(t, mul(ln2By128, -kd));

  // e^r = Σ r^n/n! to n = 18: |r|^18/18! is below 2^-205.
  constexpr int kExpTerms = 18;
  Quad e = quad(kInverseFactorial[kExpTerms]);
  for (int n = kExpTerms - 1; n >= 0; --n) e = add(quad(kInverseFactorial[n]), mul(e, r));

  // Each operation on four doubles adds about 2^-195 of its operands, which
  // keeps the whole below 2^-185 (the tests measure 2^-204 at worst); the
  // bound claimed leaves a wide margin.
  const int j = k & 127;
  return {mul(quad(kExp2[j]), e), (k - j) / 128, 0x1p-170};
}

namespace {

// The exact value of x^y when it is a double or a midpoint between two, the
// only results no approximation can round. With x = M · 2^ex, M odd:
// for M = 1 the result is 2^(ex·y), exact when ex·y is an integer; otherwise
// M^y must be an odd integer of at most 54 bits, which needs y > 0 and
// y = n/2^f with M a perfect 2^f-th power w^(2^f): w ≥ 3 and 3^(2^f) < 2^53
// give f ≤ 5, and w^n ≤ 2^54 gives n ≤ 34.
bool exactPower(double x, double y, double& out) {
  uint64_t b = bitsOf(x);
  int ex = static_cast<int>(b >> 52) - 1075;
  uint64_t mant = b & 0x000fffffffffffffULL;
  if ((b >> 52) == 0) {
    ex = -1074;
  } else {
    mant |= 0x0010000000000000ULL;
  }
  while ((mant & 1) == 0) {
    mant >>= 1;
    ++ex;
  }

  if (mant == 1) {
    const DD p = twoProd(static_cast<double>(ex), y);
    if (p.lo != 0.0 || absOf(p.hi) > 2000.0) return false;
    if (p.hi != (p.hi + kRoundToInteger) - kRoundToInteger) return false;
    const double one = 1.0;
    return roundSum(&one, 1, static_cast<int>(p.hi), 0.0, out);
  }

  if (!(y > 0.0 && y <= 34.0)) return false;
  const double y32 = y * 32.0;
  if (y32 != (y32 + kRoundToInteger) - kRoundToInteger) return false;
  int n = static_cast<int>(y32);
  int f = 5;
  while (f > 0 && (n & 1) == 0) {
    n >>= 1;
    --f;
  }
  if (n > 34) return false;

  double w = static_cast<double>(mant);
  for (int i = 0; i < f; ++i) {
    const double s = __builtin_sqrt(w);
    if (s != (s + kRoundToInteger) - kRoundToInteger || s * s != w) return false;
    w = s;
  }
  if (ex % (1 << f) != 0) return false;
  const int scale = ex / (1 << f) * n;

  // w^n in at most two doubles; every partial power below the last stays an
  // integer under 2^53, so each product is exact.
  DD power = {w, 0.0};
  for (int i = 1; i < n; ++i) {
    if (power.hi >= 0x1p53) return false;
    power = twoProd(power.hi, w);
  }
  if (power.hi > 0x1p54) return false;

  // Bring the integer to [1, 2) for the rounding.
  const int top = static_cast<int>(bitsOf(power.hi) >> 52) - 1023;
  const double terms[2] = {power.hi * pow2(-top), power.lo * pow2(-top)};
  return roundSum(terms, 2, scale + top, 0.0, out);
}

// Taken after the fast path could not decide: the exact cases first, as the
// accurate path could not decide those either.
[[gnu::noinline]] double powerSlow(double x, double y) {
  double r;
  if (exactPower(x, y, r)) return r;
  const QuadApprox a = powerAccurate(x, y);
  if (a.relError == 0.0) return a.v.c[0];
  if (roundApprox(a, r)) return r;
  // Not reached for any argument tried; the four doubles are then the best
  // value there is.
  roundSum(a.v.c, 4, a.exponent, 0.0, r);
  return r;
}

}  // namespace

}  // namespace detail

namespace {

constexpr uint64_t kMinNormalBits = 0x0010000000000000ULL;
constexpr uint64_t kInfinityBits = 0x7ff0000000000000ULL;
constexpr uint64_t kOneBits = 0x3ff0000000000000ULL;
constexpr uint64_t kAbsMask = 0x7fffffffffffffffULL;
// 2^-80 and 2^64: below the first, |y · ln x| < 2^-70 and x^y rounds to 1;
// above the second, |y · ln x| > 2^11 for every x ≠ 1.
constexpr uint64_t kSmallExponentBits = 0x3af0000000000000ULL;
constexpr uint64_t kLargeExponentBits = 0x43f0000000000000ULL;

[[gnu::noinline]] double powerSpecial(double x, double y) {
  const double inf = detail::fromBits(kInfinityBits);
  if (y == 0.0 || x == 1.0) return 1.0;
  if (x != x || y != y) return x + y;
  if (x < 0.0) return (x - x) / (x - x);
  if (x == 0.0) return y > 0.0 ? 0.0 : inf;
  const double ay = detail::absOf(y);
  if (x == inf) return y > 0.0 ? inf : 0.0;
  if (detail::bitsOf(ay) < kSmallExponentBits) return 1.0;
  if (ay == inf || detail::bitsOf(ay) > kLargeExponentBits) return ((x > 1.0) == (y > 0.0)) ? inf : 0.0;
  // What is left is a subnormal x, which the general path takes.
  const detail::Approx a = detail::powerFast(x, y);
  if (a.relError == 0.0) return a.hi;
  double r;
  if (detail::roundApprox(a, r)) return r;
  return detail::powerSlow(x, y);
}

template <typename Products>
[[gnu::always_inline]] inline double powerInline(double x, double y) {
  const uint64_t bx = detail::bitsOf(x);
  const uint64_t ay = detail::bitsOf(y) & kAbsMask;
  if (bx - kMinNormalBits < kInfinityBits - kMinNormalBits && bx != kOneBits &&
      ay - kSmallExponentBits <= kLargeExponentBits - kSmallExponentBits) {
    const detail::Approx a = detail::powerFastInline<Products>(x, y);
    if (a.relError == 0.0) return a.hi;
    double r;
    if (detail::roundApprox(a, r)) return r;
    return detail::powerSlow(x, y);
  }
  return powerSpecial(x, y);
}

template <typename Products>
[[gnu::always_inline]] inline double curveReachInline(double c) {
  const double h = c * 0.5;
  if (h > 0.0 && h <= kReachSaturation) return 1.0;
  return 1.0 - powerInline<Products>(h, 1.0 / h);
}

// The rounding of one lane's fast-path value, as power does it.
[[gnu::always_inline]] inline double roundedPower(const detail::Approx& a, double x, double y) {
  double r;
  if (detail::roundApprox(a, r)) return r;
  return detail::powerSlow(x, y);
}

// Two reaches side by side where both rates lie above saturation (and at
// most 1): there h is a normal double other than 1 and 1/h lies in [2, 15],
// so power takes its fast path, and t = (1/h) · ln h in [−38, −1] is far from
// overflow and underflow. Each lane goes through the operations of that path
// and its rounding: the values of two calls of curveReach.
template <typename Products>
[[gnu::always_inline]] inline void curveReachPairInline(double c0, double c1, double& reach0, double& reach1) {
  using namespace detail;
  const double h0 = c0 * 0.5, h1 = c1 * 0.5;
  if (!(h0 > kReachSaturation && h0 <= 0.5 && h1 > kReachSaturation && h1 <= 0.5)) {
    reach0 = curveReachInline<Products>(c0);
    reach1 = curveReachInline<Products>(c1);
    return;
  }
  const LanePair y = 1.0 / pairOf(h0, h1);
  const LogArgument a0 = reduceLogArgument(h0), a1 = reduceLogArgument(h1);
  const LogEntry& entry0 = kLog[a0.index];
  const LogEntry& entry1 = kLog[a1.index];
  const LanePair zh = pairOf(a0.z.hi, a1.z.hi);
  const LogTimes<LanePair> t = logTimes<LanePair, Products>(
      zh, pairOf(a0.z.lo, a1.z.lo), pairOf(static_cast<double>(a0.exponent), static_cast<double>(a1.exponent)),
      pairOf(entry0.minusLogR[0], entry1.minusLogR[0]), pairOf(entry0.minusLogR[1], entry1.minusLogR[1]), y);
  const ExpArgument<LanePair> e = reduceExpArgument(t);
  const int k0 = static_cast<int>(firstOf(e.kd)), k1 = static_cast<int>(secondOf(e.kd));
  const int j0 = k0 & 1023, j1 = k1 & 1023;
  const double* coarse0 = kExp2Coarse[j0 >> 5];
  const double* coarse1 = kExp2Coarse[j1 >> 5];
  const double* fine0 = kExp2Fine[j0 & 31];
  const double* fine1 = kExp2Fine[j1 & 31];
  const DDOf<LanePair> result =
      expResult<LanePair, Products>(e, pairOf(coarse0[0], coarse1[0]), pairOf(coarse0[1], coarse1[1]),
                                      pairOf(fine0[0], fine1[0]), pairOf(fine0[1], fine1[1]));
  const LanePair err = fastPathError(y, zh, t.p.hi);
  const Approx first = {firstOf(result.hi), firstOf(result.lo), (k0 - j0) / 1024, firstOf(err)};
  const Approx second = {secondOf(result.hi), secondOf(result.lo), (k1 - j1) / 1024, secondOf(err)};
  reach0 = 1.0 - roundedPower(first, h0, firstOf(y));
  reach1 = 1.0 - roundedPower(second, h1, secondOf(y));
}

// ln x's reduction (reduceLogArgument) of four positive normal doubles at
// once, each lane the same words and operations: the reduced argument, the
// exponent as a double and the table's −ln r.
struct QuadLogArgument {
  LaneQuad zh, zl, exponent, minusLogR0, minusLogR1;
};

static_assert(sizeof(detail::LogEntry) == 5 * sizeof(double), "the gathers step through kLog five doubles an entry");

__attribute__((target("avx2,fma"))) inline QuadLogArgument reduceLogArgumentQuad(LaneQuad x) {
  using namespace detail;
  const QuadWords b = wordsOf(x);
  const QuadWords fraction = b & words(0x000fffffffffffffLL);
  const QuadWords i = ((fraction >> 44) + words(1)) >> 1;
  const QuadWords folds = greaterThan(i, words(kFoldIndex - 1));
  const QuadWords mb = fraction | select(folds, words(0x3fe0000000000000LL), words(0x3ff0000000000000LL));
  // The fold raises the exponent by one: `folds` is −1 there.
  const QuadWords e = ((b >> 52) - words(1023)) - folds;
  const LaneQuad mHi = quadOfWords(mb & words(~0x7ffffffLL));
  const LaneQuad mLo = quadOfWords(mb) - mHi;
  const QuadWords entry = (i << 2) + i;
  const LaneQuad r = gatherFrom(&kLog[0].r, entry);
  const DDOf<LaneQuad> z = twoSum(r * mHi - 1.0, r * mLo);
  // e + 1.5 · 2^52 as a double has e in its low bits; taking 1.5 · 2^52 away
  // again leaves e exactly.
  const LaneQuad ed = quadOfWords(e + wordsOf(quadOf(kRoundToInteger, kRoundToInteger, kRoundToInteger,
                                                     kRoundToInteger))) - kRoundToInteger;
  return {z.hi, z.lo, ed, gatherFrom(&kLog[0].minusLogR[0], entry), gatherFrom(&kLog[0].minusLogR[1], entry)};
}

// Four reaches side by side where all four rates lie above saturation (and
// at most 1), as curveReachPairInline works out two: each lane goes through
// the operations of curveReach's fast path and its rounding. There the result
// h^(1/h) lies in [2^-54, 1/4], far from the subnormals, so the rounding is
// the normal one for all four. Only with fused products: the lanes need AVX2.
__attribute__((target("avx2,fma"))) inline void curveReachQuadFused(const double* c, double* reach) {
  using namespace detail;
  const LaneQuad h = quadAt(c) * 0.5;
  if (!allWithin(h, kReachSaturation, 0.5)) {
    curveReachPairFused(c[0], c[1], reach[0], reach[1]);
    curveReachPairFused(c[2], c[3], reach[2], reach[3]);
    return;
  }
  const LaneQuad y = 1.0 / h;
  const QuadLogArgument a = reduceLogArgumentQuad(h);
  const LogTimes<LaneQuad> t =
      logTimes<LaneQuad, FusedProducts>(a.zh, a.zl, a.exponent, a.minusLogR0, a.minusLogR1, y);
  const ExpArgument<LaneQuad> e = reduceExpArgument(t);
  // k from the bits of kd + 1.5 · 2^52 as above; j = k mod 1024 and the
  // result's scale 2^((k − j)/1024) made from its bit pattern.
  const QuadWords roundBits = wordsOf(quadOf(kRoundToInteger, kRoundToInteger, kRoundToInteger, kRoundToInteger));
  const QuadWords k = wordsOf(e.kd + kRoundToInteger) - roundBits;
  const QuadWords j = k & words(1023);
  const QuadWords coarse = (j >> 5) << 1, fine = (j & words(31)) << 1;
  const DDOf<LaneQuad> result = expResult<LaneQuad, FusedProducts>(
      e, gatherFrom(&kExp2Coarse[0][0], coarse), gatherFrom(&kExp2Coarse[0][1], coarse),
      gatherFrom(&kExp2Fine[0][0], fine), gatherFrom(&kExp2Fine[0][1], fine));
  const LaneQuad scale = quadOfWords(((k - j) << 42) + words(0x3ff0000000000000LL));
  // roundApprox lane by lane: where both ends of the error interval round
  // alike, so does the exact value.
  const LaneQuad err = fastPathError(y, a.zh, t.p.hi) * result.hi;
  const LaneQuad up = result.hi + (result.lo + err);
  const LaneQuad down = result.hi + (result.lo - err);
  storeQuad(reach, 1.0 - up * scale);
  const int decided = equalLanes(up, down);
  if (decided == 0xf) return;
  double hs[4], ys[4];
  storeQuad(hs, h), storeQuad(ys, y);
  for (int i = 0; i < 4; ++i)
    if (!(decided & (1 << i))) reach[i] = 1.0 - powerSlow(hs[i], ys[i]);
}

// A run of reaches two at a time, and a lone last one.
template <typename Products>
[[gnu::always_inline]] inline void curveReachPairs(const double* c, double* reach, int n) {
  int i = 0;
  for (; i + 1 < n; i += 2) curveReachPairInline<Products>(c[i], c[i + 1], reach[i], reach[i + 1]);
  if (i < n) reach[i] = curveReachInline<Products>(c[i]);
}

}  // namespace

double power(double x, double y) { return powerInline<detail::SplitProducts>(x, y); }

double curveReach(double c) { return curveReachInline<detail::SplitProducts>(c); }

__attribute__((target("avx,fma"))) double curveReachFused(double c) {
  return curveReachInline<detail::FusedProducts>(c);
}

void curveReachPair(double c0, double c1, double& reach0, double& reach1) {
  curveReachPairInline<detail::SplitProducts>(c0, c1, reach0, reach1);
}

__attribute__((target("avx,fma"))) void curveReachPairFused(double c0, double c1, double& reach0,
                                                            double& reach1) {
  curveReachPairInline<detail::FusedProducts>(c0, c1, reach0, reach1);
}

void curveReachRun(const double* c, double* reach, int n) { curveReachPairs<detail::SplitProducts>(c, reach, n); }

__attribute__((target("avx2,fma"))) void curveReachRunFused(const double* c, double* reach, int n) {
  int i = 0;
  for (; i + 3 < n; i += 4) {
    // Four frames at or below saturation (where the rate glides below it)
    // cost one comparison.
    if (allWithin(quadAt(c + i) * 0.5, 0.0, kReachSaturation)) {
      storeQuad(reach + i, quadOf(1.0, 1.0, 1.0, 1.0));
      continue;
    }
    curveReachQuadFused(c + i, reach + i);
  }
  curveReachPairs<detail::FusedProducts>(c + i, reach + i, n - i);
}

}  // namespace keldarro::math
