/*
 * Computes tan x in two passes: a cheap one in pairs of doubles, and a slow one in four doubles
 * for the arguments whose rounding the first cannot settle and for those beyond π/2. Both bring
 * the argument into [0, π/4], split it into i/128 + b, take tan(i/128) from a table and tan b from
 * an odd series, and join the two by the addition formula. Above π/4 they work on π/2 − x and swap
 * numerator and denominator. Each pass hands the rounding step a scaled positive value, its
 * exponent and a relative error bound; the sign is put back last. The bounds hold only if the
 * arithmetic runs in the written order, so the code must not be built with options that let the
 * compiler reassociate floating-point operations.
 */
#include "approximations.h"
#include "double_double.h"
#include "rounded_math.h"
#include "rounding.h"

namespace keldarro::math {

namespace detail {

namespace {

// tan(i/128) in four doubles, i = 0 to 101: tan(a + b) = (tan a + tan b) /
// (1 − tan a · tan b) with |b| ≤ 1/256 for every argument up to π/4.
// clang-format off
constexpr double kTan[102][4] = {
    {0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0},
    {0x1.00015557777afp-7, -0x1.12eaf386ee6bap-61, 0x1.6fa3d00b5b804p-115, 0x1.4d277f955b151p-169},
    {0x1.0005557778549p-6, -0x1.4792827ea2e3ep-60, -0x1.17dc7e2305df5p-114, 0x1.a8e98d311f5eap-168},
    {0x1.8012010341f4fp-6, 0x1.22272a5bc5679p-60, -0x1.186f59a977a79p-114, -0x1.46bdba91c69a9p-168},
    {0x1.00155777aec08p-5, 0x1.5f48b25fa0262p-59, -0x1.fd772fb97659ep-113, -0x1.7c28c72512f87p-168},
    {0x1.4029b12e5d036p-5, 0x1.d606e3db20fa3p-60, -0x1.2a67e51b8153p-116, -0x1.fb2af04d2f45ap-172},
    {0x1.80481036e4452p-5, 0x1.3d85e10c65fcep-60, -0x1.9aebab00fe9e6p-114, -0x1.767e325145093p-169},
    {0x1.c0727863ee42dp-5, -0x1.b4e57b2e2af0ap-59, -0x1.a864fe262df06p-113, 0x1.97a434b639f5fp-167},
    {0x1.005577854df01p-4, -0x1.f35b10671bea1p-58, -0x1.e72fda34e81ecp-113, 0x1.aa03937ca70d5p-168},
    {0x1.2079bda1f91bap-4, 0x1.5ac87bc418048p-58, 0x1.fcaea5b51325fp-112, 0x1.02a9ebc9fc80cp-169},
    {0x1.40a71317603a9p-4, 0x1.e341cf23dfe5cp-58, 0x1.4f8cf39f20524p-112, 0x1.c2d66bc60710fp-167},
    {0x1.60de7d99082fep-4, -0x1.0b00eb95c6311p-58, 0x1.e017380cca3d7p-112, -0x1.d834817af55edp-170},
    {0x1.8121042019d39p-4, 0x1.e53de54163d36p-58, 0x1.f0b56c2481309p-113, -0x1.23da253f04553p-168},
    {0x1.a16faf0d40347p-4, 0x1.5a68ce2de7e1bp-58, -0x1.3f93a63f9fa1dp-112, 0x1.5a4bfaafd94bfp-166},
    {0x1.c1cb884ae7ce3p-4, -0x1.91f3cfab70c67p-60, 0x1.e1563b3bc2552p-115, -0x1.a9b35ce794a8p-170},
    {0x1.e2359b6fe83eap-4, 0x1.1322f1cadf7cfp-58, -0x1.e8d07588c9678p-113, -0x1.6edb14731be68p-168},
    {0x1.01577af1511a5p-3, -0x1.fba60a478d2bp-59, -0x1.9604ec8b781c3p-116, -0x1.85d6db899e65ep-174},
    {0x1.119c537e4dc4dp-3, -0x1.86d1b3972f757p-57, -0x1.3ecf27297cee8p-112, -0x1.7448b63e7e4e6p-168},
    {0x1.21e9e01751d9cp-3, -0x1.8f2e9b85cdb48p-60, -0x1.8d9881bfcf63ap-116, 0x1.d3bf185c9e033p-173},
    {0x1.3240aa92c57ddp-3, -0x1.d06af58819344p-57, -0x1.2489e5e119847p-111, 0x1.480f452b71e9ep-166},
    {0x1.42a13df7bb968p-3, -0x1.981948de81acp-57, -0x1.bd38f18a6c952p-111, 0x1.6f45e7eebe4efp-165},
    {0x1.530c2690f05c9p-3, 0x1.7b323bbdd11bcp-57, 0x1.e05c703b2d6f6p-117, 0x1.00ac881541f83p-172},
    {0x1.6381f20021d08p-3, -0x1.9360ee39e7d86p-58, -0x1.343798d9d5b4bp-113, 0x1.6bb8a713dadbfp-168},
    {0x1.74032f51c7e36p-3, 0x1.c407111cded9fp-57, 0x1.892333b69262p-111, -0x1.f8f440252a5f8p-165},
    {0x1.84906f1132568p-3, 0x1.20efcd2f809c3p-60, -0x1.ce9dbe909cae7p-114, 0x1.0e5d958c63f01p-168},
    {0x1.952a435d12828p-3, 0x1.a5f37e2e25488p-61, -0x1.0fb9ac748af58p-118, 0x1.331f0ea4afd36p-174},
    {0x1.a5d13ffc776f5p-3, 0x1.b89182a3a38d7p-57, -0x1.fdf02cfca7f94p-111, -0x1.052d5faed2117p-166},
    {0x1.b685fa7442dcp-3, 0x1.15e2fa0afabd5p-57, -0x1.5aab75cf92c94p-112, -0x1.391404c5c1852p-166},
    {0x1.c7490a1d1e12dp-3, 0x1.d2fc0e48d3694p-58, 0x1.f051a10cf12efp-116, -0x1.7f177452cc38bp-171},
    {0x1.d81b0839f5a64p-3, -0x1.ceb733107c419p-57, -0x1.40efcad6e0cd3p-111, 0x1.4c4e54d8e38fcp-167},
    {0x1.e8fc900f0376bp-3, -0x1.b971a98dc7fbp-57, 0x1.903298d51914cp-111, 0x1.2b7d47bd5ebacp-165},
    {0x1.f9ee3ef96eaa2p-3, -0x1.c70683abde1b8p-58, -0x1.12e286db90ff5p-117, -0x1.a326de530b7c7p-171},
    {0x1.05785a43c4c56p-2, -0x1.9c6bfe7769a3dp-58, -0x1.d0bc01408f58dp-112, 0x1.286c0a10a98a5p-166},
    {0x1.0e024948dac9fp-2, -0x1.51349a0419593p-58, -0x1.1ed8134216b03p-112, 0x1.c49a84e76d422p-166},
    {0x1.16953ea9fb257p-2, 0x1.06b03f377d8fp-59, 0x1.e17439cccdfedp-113, 0x1.3b522d7e80e6dp-167},
    {0x1.1f318dc41deecp-2, 0x1.416ec874dbce6p-56, 0x1.b4d3dd54514f6p-110, 0x1.a948a83d2a5f6p-164},
    {0x1.27d78b40b7704p-2, 0x1.f391de0df335dp-56, 0x1.74195cf573dc6p-110, 0x1.1dd61ffebdf0dp-166},
    {0x1.30878d23a3785p-2, -0x1.4da5be0bf5995p-56, -0x1.a0ee57f8fcb5dp-110, 0x1.8cc44c96e5cbbp-166},
    {0x1.3941ead97b329p-2, -0x1.736dee67c7385p-57, -0x1.8b803a8cfe048p-112, -0x1.bc23f8ce0e28bp-170},
    {0x1.4206fd465adc8p-2, -0x1.1b4ce8080e5e1p-56, 0x1.f424fa2a6fd99p-110, 0x1.13ecc205b54dap-165},
    {0x1.4ad71ed51ce39p-2, -0x1.b8c42b22fff4bp-56, -0x1.507a7eb5ed65cp-112, 0x1.a3729b50c79afp-171},
    {0x1.53b2ab87103e2p-2, -0x1.8f297160606e5p-57, 0x1.237217360b47ep-111, -0x1.0f48a36a8dbe1p-169},
    {0x1.5c9a01043014bp-2, -0x1.8a3aeeb99c243p-57, 0x1.dffed55bbad53p-111, 0x1.07a0e87549551p-165},
    {0x1.658d7eabe319ep-2, -0x1.6b4f98a342f61p-56, -0x1.433c8cb169871p-110, -0x1.e8df6f7aae39cp-169},
    {0x1.6e8d85a6493e1p-2, -0x1.80e8ea578b238p-56, 0x1.1787e5d8a73b7p-110, -0x1.ab59ef3a2254dp-169},
    {0x1.779a78f61ebd5p-2, -0x1.f6b39691799f1p-56, 0x1.b7a5e6eb1f22ep-110, 0x1.1ec220665cd8ap-164},
    {0x1.80b4bd8b3bdd9p-2, 0x1.5a80279094351p-59, -0x1.9861afae4bf77p-114, 0x1.287741f7d1eaep-168},
    {0x1.89dcba55b9103p-2, -0x1.44e7869224429p-56, -0x1.c6730201d0f97p-110, -0x1.35b8d5f4b1b54p-165},
    {0x1.9312d859bf8bp-2, -0x1.de9ddeb7d418p-57, -0x1.e527815e434c4p-112, 0x1.c1ec6121d643p-169},
    {0x1.9c5782c40ed6ep-2, 0x1.59de2842977fcp-56, -0x1.d5693ecf61a5bp-113, -0x1.d2161aea4fb87p-167},
    {0x1.a5ab26ff403edp-2, -0x1.522f5c7d91fa7p-59, 0x1.ee7e9853c5ac9p-114, -0x1.1a4ef2fcabe66p-168},
    {0x1.af0e34c9d1807p-2, -0x1.d0bddceaa69d4p-56, -0x1.cd1ef6d734bebp-110, 0x1.8dfa29f09d1afp-166},
    {0x1.b8811e4d009c3p-2, -0x1.2f8192327ea6bp-58, -0x1.a08ad84b625bp-112, -0x1.98dde496c7597p-166},
    {0x1.c20458348326bp-2, 0x1.bbe1ebd1bdd9bp-60, -0x1.4ae9a26e2fd2fp-114, 0x1.b93f5a6d0e451p-170},
    {0x1.cb9859c724099p-2, -0x1.923f8a8057bf7p-57, -0x1.2844fd68d5f82p-113, -0x1.a0c4dcb5e6b35p-171},
    {0x1.d53d9d0053381p-2, -0x1.95b3890de5b0ep-61, -0x1.e1119149d2dbbp-116, -0x1.1ded3346e00ddp-171},
    {0x1.def49eaab37a1p-2, 0x1.1e48c7a265428p-56, -0x1.30d93407e7d1fp-110, 0x1.168492fe89878p-164},
    {0x1.e8bdde7bb318bp-2, -0x1.551b271b4137p-58, -0x1.ed2b77cfc0704p-112, -0x1.49dc99a1975b5p-166},
    {0x1.f299df303cebbp-2, -0x1.925b4a577d0aap-58, -0x1.60dc1ec246a5p-112, 0x1.d189c30a7c4cp-166},
    {0x1.fc8926aa90063p-2, -0x1.d94cbf8f86866p-56, 0x1.8246129da1d3fp-112, 0x1.1578ca52469f2p-167},
    {0x1.03461f08a685dp-1, -0x1.71d22a449a2eap-55, -0x1.139203b4f13a2p-109, 0x1.cd60c77bcc717p-163},
    {0x1.0851d8f7e487dp-1, 0x1.f53c3fb2b2a2cp-57, -0x1.1c6625460d947p-111, 0x1.c9b918d6754abp-170},
    {0x1.0d68092bdb64ep-1, -0x1.9115b88532a0ap-55, 0x1.6e06e35bf995cp-109, 0x1.f3d164c7339fp-163},
    {0x1.1288f9821bed4p-1, 0x1.63d4764a30292p-55, -0x1.9f32a0c6c33f8p-109, -0x1.687a5ab91dd6ep-163},
    {0x1.17b4f5bf3474ap-1, 0x1.0c5e59201e209p-55, 0x1.13322999dfa8cp-111, -0x1.0a81906fd6f2dp-166},
    {0x1.1cec4ba1be39fp-1, -0x1.27c1889a1ec0ap-55, 0x1.dd7e369ed52cep-109, 0x1.eac6668ac0227p-166},
    {0x1.222f4af63cacdp-1, 0x1.5ffe451c2abd6p-56, -0x1.bbe2838703e21p-112, -0x1.a03a0481194a4p-167},
    {0x1.277e45abd9b2ep-1, -0x1.cf6e2f81355d7p-55, 0x1.d0a8430b34cbdp-112, 0x1.c9513a05891f9p-166},
    {0x1.2cd98fea0ab88p-1, 0x1.bf004c33955cbp-57, -0x1.7e0d3577318e4p-111, -0x1.7b9fc90142a2ap-169},
    {0x1.324180272b11p-1, 0x1.f706216c491cp-55, -0x1.e868f7bf96064p-110, 0x1.dc980732b85ddp-164},
    {0x1.37b66f4018e8ep-1, -0x1.1899339e50c0ep-56, -0x1.2e672ca99aaaep-111, 0x1.589e45cfdaadcp-165},
    {0x1.3d38b890e2df1p-1, -0x1.d545741414cc4p-56, 0x1.3834ecaaf9e02p-110, 0x1.335e80a0d0275p-164},
    {0x1.42c8ba0e9537ap-1, -0x1.1817d3747956ap-56, 0x1.0bed74bec7178p-110, 0x1.060ba8bac800cp-164},
    {0x1.4866d46236872p-1, -0x1.a43cbe9fb246ep-57, -0x1.e2c800fa3aa73p-113, -0x1.5fd428939efd6p-167},
    {0x1.4e136b0504b5fp-1, -0x1.cfa9c233bbb31p-56, -0x1.6b559d21bb496p-111, -0x1.dec5a97eaa553p-165},
    {0x1.53cee45e044bp-1, 0x1.0037473ae19b1p-55, 0x1.1be6ec016eebdp-109, -0x1.f770a19bc5cd4p-164},
    {0x1.5999a9e0f5129p-1, -0x1.ebf504ca1c5d4p-56, -0x1.a4dcbc5d56919p-111, -0x1.5f7271f723bf1p-166},
    {0x1.5f74282ec06e5p-1, -0x1.1a30913359945p-55, 0x1.0581eb9bc3686p-109, 0x1.540d3e3bd3c4ap-165},
    {0x1.655ecf3776ef1p-1, -0x1.a80657cbfeeb6p-55, -0x1.0ba6d11170432p-109, -0x1.23a0060e3c643p-164},
    {0x1.6b5a125df43fap-1, -0x1.daaefef2bf829p-55, 0x1.8609de036314bp-110, 0x1.7357e4a986f5cp-164},
    {0x1.7166689d41efp-1, -0x1.f44ffce65ed2bp-55, -0x1.0d33022df141ep-109, -0x1.1d108ea94cd4cp-163},
    {0x1.77844cafd348cp-1, 0x1.004393bf9e111p-55, -0x1.10eeca7d2f837p-113, -0x1.c4b7b44517b0cp-168},
    {0x1.7db43d38b62cap-1, 0x1.489d3c731da14p-55, -0x1.d398280483c53p-112, -0x1.f46ada8a69b1fp-167},
    {0x1.83f6bceed6b93p-1, -0x1.dd6470b323227p-56, -0x1.440b3a36d0bbcp-115, 0x1.65bb60a6b7ec5p-169},
    {0x1.8a4c52ca75a77p-1, 0x1.4d66e6bea4d61p-55, 0x1.9c6531fb025bp-111, 0x1.1e7e266839612p-166},
    {0x1.90b58a34f3665p-1, 0x1.1b5a65f331655p-55, 0x1.93595b8c5db17p-109, -0x1.57e664023ecbp-164},
    {0x1.9732f33b14612p-1, 0x1.c2d4507fd437ap-57, -0x1.0d826a7603137p-112, 0x1.4cf2afbc30f3ep-167},
    {0x1.9dc522c1e56b5p-1, -0x1.ee4c9de1be6b1p-59, -0x1.3246f7c9b26c6p-113, -0x1.5181754dd0f4ep-167},
    {0x1.a46cb2be6a0b2p-1, -0x1.29a64ecb1df2ep-56, 0x1.5228f66b9e192p-110, -0x1.f31a68e55f17cp-164},
    {0x1.ab2a427041578p-1, 0x1.47f6dc014a039p-57, 0x1.99bfcf09724f2p-111, 0x1.10645b987dd89p-167},
    {0x1.b1fe769f7154ep-1, 0x1.32aa55fd9947dp-56, -0x1.0d65ddbd49d8bp-116, 0x1.a40b61f7030fep-172},
    {0x1.b8e9f9dd8c374p-1, -0x1.33dbd3fadfaccp-55, -0x1.e3054d603556fp-112, -0x1.120b7afeed666p-167},
    {0x1.bfed7cca66b49p-1, 0x1.8d237cd4d9245p-55, 0x1.decabda8f139dp-112, 0x1.60dc1565f6c6ep-168},
    {0x1.c709b65c9aa7bp-1, 0x1.93ec21dbe5824p-55, -0x1.c40c1a94e49a6p-109, 0x1.473ea803257b9p-163},
    {0x1.ce3f642e15af6p-1, -0x1.98cfacf28c6b2p-55, 0x1.711c6bbbd9183p-111, -0x1.7526b40b049b9p-168},
    {0x1.d58f4accf8435p-1, 0x1.c2d4fce764957p-57, 0x1.28be7fec9c16p-112, 0x1.72eb86149d533p-166},
    {0x1.dcfa36110eeecp-1, -0x1.f3cf665127fd2p-57, -0x1.c8e61d292772ap-113, -0x1.4022943f51e17p-168},
    {0x1.e480f97635083p-1, -0x1.e80a8d4caa22ap-56, 0x1.8986336900f41p-112, 0x1.4af0408b6a35ep-167},
    {0x1.ec24707bf6687p-1, 0x1.8cb6d1fadd1dap-55, 0x1.f8824c358509ep-112, -0x1.ebdb41011955ep-166},
    {0x1.f3e57f0acc544p-1, 0x1.59d2c7bcfec07p-55, -0x1.c734c3e0da1cfp-110, -0x1.1ca94af8300f4p-166},
    {0x1.fbc511df5917fp-1, 0x1.4e6ef3dde2f07p-55, -0x1.dddb641d1657fp-109, 0x1.154e94d7e221dp-164},
    {0x1.01e20f7e06e4bp+0, 0x1.01a7dbf5a0245p-54, -0x1.7c613de2a49e3p-108, -0x1.0298822ed8667p-166},
};
// clang-format on

// tan b = Σ c_k b^(2k+1): c_k in four doubles, k = 0 to 15.
// clang-format off
constexpr double kTanSeries[16][4] = {
    {0x1p+0, 0x0p+0, 0x0p+0, 0x0p+0},
    {0x1.5555555555555p-2, 0x1.5555555555555p-56, 0x1.5555555555555p-110, 0x1.5555555555555p-164},
    {0x1.1111111111111p-3, 0x1.1111111111111p-59, 0x1.1111111111111p-115, 0x1.1111111111111p-171},
    {0x1.ba1ba1ba1ba1cp-5, -0x1.7917917917918p-59, 0x1.ba1ba1ba1ba1cp-113, -0x1.7917917917918p-167},
    {0x1.664f4882c10fap-6, -0x1.9a5288b6c44fdp-63, -0x1.9b0b77d3ef061p-118, 0x1.96b5dd24eec0bp-173},
    {0x1.226e355e6c23dp-7, -0x1.c292b8f1a2c13p-61, -0x1.fe26bcaae2fcdp-115, 0x1.00eaf34638024p-169},
    {0x1.d6d3d0e157dep-9, -0x1.280cfc968d971p-63, 0x1.97ef006725a64p-118, -0x1.e1c36eca2559cp-174},
    {0x1.7da36452b75e3p-10, -0x1.25789b285d2edp-64, 0x1.997140674d918p-121, 0x1.5763f9a2e6a03p-178},
    {0x1.3558248036744p-11, 0x1.488d9563f1f23p-65, 0x1.3e84c7b91e9bcp-121, -0x1.290cdeddd508cp-177},
    {0x1.f57d7734d1664p-13, 0x1.0d55a913ccb5p-68, 0x1.4ee33533957a5p-125, 0x1.2d195ce08f89ap-179},
    {0x1.967e18afcafadp-14, -0x1.d7614a42d44e6p-68, -0x1.b3bf566ede631p-125, -0x1.355fa071b8848p-179},
    {0x1.497d8eea25259p-15, 0x1.9f2d02e4d2863p-70, 0x1.0844e6bb6ad9cp-125, 0x1.02ccb01abed98p-179},
    {0x1.0b132d39a605p-16, 0x1.3b274c2c19614p-70, 0x1.7e32925219e46p-129, 0x1.2720fe61a8ecep-183},
    {0x1.b0f72d3ee24e9p-18, 0x1.1688ddd595609p-73, -0x1.d145b50fcf9dbp-130, -0x1.90d1b3d129d4p-184},
    {0x1.5ef2da474e5b7p-19, -0x1.c261d7eba23cfp-74, -0x1.6fe8d6988eb86p-133, -0x1.c837fd6842883p-187},
    {0x1.1c77df95c1c0dp-20, 0x1.6e489cb1078aep-79, -0x1.615d4ec0f96c6p-134, 0x1.24bbcbd3ed212p-189},
};
// clang-format on

// π/2 and π in five doubles, about 270 bits.
constexpr double kHalfPi[5] = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54, -0x1.f1976b7ed8fbcp-110,
                               0x1.4cf98e804177dp-164, 0x1.31d89cd9128a5p-218};
// Each entry is exactly twice its kHalfPi counterpart, so the reduction by k·π and the later π/2 −
// v work from the same approximation of π. Change both tables together.
constexpr double kPi[5] = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53, -0x1.f1976b7ed8fbcp-109,
                           0x1.4cf98e804177dp-163, 0x1.31d89cd9128a5p-217};
// Used only to pick k, so its own rounding error never enters the result: near a half-way point it
// can at worst select the neighbouring k, and the sign handling after π/2 − v absorbs that.
constexpr double kInversePi = 0x1.45f306dc9c883p-2;
// The largest double not above π/4 (the double nearest π is below π).
constexpr double kQuarterPiBelow = 0x1.921fb54442d18p-1;
// 1.5 · 2^52: adding it pushes the fraction bits off the end and subtracting it again leaves the
// nearest integer, ties to even. This needs round-to-nearest mode and an operand well below 2^51
// in size.
constexpr double kRoundToInteger = 0x1.8p52;

// Error bound of tangentFast: 2^-67.8 |b| from the series, which is at most
// 1.01 times |tan a + tan b|, plus 2^-76 from the denominator and 2^-100
// from the table and the arithmetic in two doubles.
constexpr double kFastError = 0x1p-67;
// The four-double arithmetic keeps about 2^-195 per operation, the whole
// below 2^-190 (the tests measure 2^-213 at worst).
constexpr double kAccurateError = 0x1p-170;

// tan v for v = vh + vl in [0, π/4], or 1 / tan v = tan(π/2 − v).
Approx tangentOfReduced(double vh, double vl, bool reciprocal) {
  // Picks the table point nearest to v, which keeps |b| ≤ 1/256. At the upper end v = π/4 gives
  // 100.53, hence 101, the last row of kTan, and b = 0.785398 − 0.789063 = −0.003664.
  const double kd = (vh * 128.0 + kRoundToInteger) - kRoundToInteger;
  // vh must not be negative or much above π/4, since i indexes kTan unchecked; anything below
  // 101.5/128 ≈ 0.793 stays within the table.
  const int i = static_cast<int>(kd);
  // The subtraction is exact: kd/128 has few bits and, for kd ≥ 1, lies within a factor of two of
  // vh. The difference can be smaller than vl, even zero when vh is itself a multiple of 1/128, so
  // the sum needs twoSum, which does not care which operand is larger.
  const DD b = twoSum(vh - kd * 0x1p-7, vl);

  // tan b = b + b³ (c1 + c2 b² + ... + c5 b^8): the rest lies below 2^-90 |b|.
  const double b2 = b.hi * b.hi;
  // The constants are the leading doubles of kTanSeries[1] to [5]. Plain double precision is
  // enough because the whole cubic part is at most about 2^-17 of b, which scales its rounding
  // errors down to about 2^-70 of b.
  const double poly =
      0x1.5555555555555p-2 +
      b2 * (0x1.1111111111111p-3 +
            b2 * (0x1.ba1ba1ba1ba1cp-5 + b2 * (0x1.664f4882c10fap-6 + b2 * 0x1.226e355e6c23dp-7)));
  // b2 · b.lo is the first-order effect of the tail on b³/3, whose derivative is b². The tail's
  // effect on the higher terms is too small to matter at this accuracy.
  const DD t = fastTwoSum(b.hi, b.lo + (b.hi * b2 * poly + b2 * b.lo));

  // Only the first two of the four doubles in a row are used here; tangentAccurate reads all four.
  const double* ta = kTan[i];
  // For i = 0 the table value is 0 and t.hi is the larger operand, so the ordering that fastTwoSum
  // relies on does not hold here.
  const DD n1 = twoSum(ta[0], t.hi);
  const DD num = fastTwoSum(n1.hi, n1.lo + (ta[1] + t.lo));
  // Splits the leading product exactly. Of the cross terms, den takes in the two that matter, and
  // ta[1] · t.lo is dropped as negligible beside 1.
  const DD p = twoProd(ta[0], t.hi);
  // |p.hi| stays below 0.004, so 1.0 is the larger operand, as fastTwoSum requires, and the
  // denominator stays close to 1 and cannot vanish.
  const DD d1 = fastTwoSum(1.0, -p.hi);
  const DD den = fastTwoSum(d1.hi, d1.lo - (p.lo + (ta[0] * t.lo + ta[1] * t.hi)));

  // 1 / tan v is den / num, so exchanging the two costs nothing, while a separate reciprocal would
  // add a second division and its error.
  const DD& top = reciprocal ? den : num;
  const DD& bottom = reciprocal ? num : den;
  const double qh = top.hi / bottom.hi;
  const DD qb = twoProd(qh, bottom.hi);
  // One step of long division: qh · bottom.hi is held exactly in qb, the remainder against top is
  // formed, and dividing it gives the correction to qh. top.hi − qb.hi has to come first, because
  // those two nearly cancel and the small terms would otherwise be lost in rounding.
  const double ql = (((top.hi - qb.hi) - qb.lo) + top.lo - qh * bottom.lo) / bottom.hi;
  const DD q = fastTwoSum(qh, ql);

  // Reads the exponent straight from the bits, which works because q.hi is positive and normal: a
  // sign bit would end up in e. Scaling both parts by 2^-e is exact and puts hi in [1, 2), inside
  // the range Approx asks for. For x = 1.5 the quotient 14.1014 gives e = 3 and hi = 1.7627.
  const int e = static_cast<int>(bitsOf(q.hi) >> 52) - 1023;
  const double s = pow2(-e);
  return {q.hi * s, q.lo * s, e, kFastError};
}

}  // namespace

// Expects 0 < x ≤ kHalfPi[0]; the caller strips the sign, as a negative x would index before the
// table. For x = 1 the second branch takes u = 0.570796, so i = 73 and b = 0.000484, and 1 / tan u
// gives 1.5574.
Approx tangentFast(double x) {
  if (x <= kQuarterPiBelow) return tangentOfReduced(x, 0.0, false);
  // π/2 − x: the first difference is exact, and the tail of π/2 carries the
  // relative accuracy when x is the double next to π/2.
  const DD u = fastTwoSum(kHalfPi[0] - x, kHalfPi[1]);
  // The third piece of π/2 matters when x is kHalfPi[0]: u is then just kHalfPi[1], about 6.1e-17,
  // and leaving the piece out would cause a relative error near 2^-55, far above kFastError.
  return tangentOfReduced(u.hi, u.lo + kHalfPi[2], true);
}

// Returns |tan x| and reports the sign through negative, which is written on every call and which
// the caller must apply. x must be nonzero and below 2^40 in size: the scaling at the end reads
// the exponent of a nonzero quotient.
QuadApprox tangentAccurate(double x, bool& negative) {
  negative = x < 0.0;
  const double ax = absOf(x);
  Quad v;
  if (ax <= kHalfPi[0]) {
    // Up to this limit the argument is used exactly as given, so no reduction error arises on the
    // range where correct rounding is promised.
    v = quad(ax);
  } else {
    // x − k·π, with π to about 270 bits and every product with k exact but
    // the last.
    const double kd = (ax * kInversePi + kRoundToInteger) - kRoundToInteger;
    // k is below 2^39 here, and the error left in the stored π is multiplied by it, so the
    // absolute error of the reduced argument grows with |x|.
    const DD p0 = twoProd(kd, kPi[0]), p1 = twoProd(kd, kPi[1]), p2 = twoProd(kd, kPi[2]),
             p3 = twoProd(kd, kPi[3]);
    // The last slot merges the smallest exact piece with k · kPi[4]; only there does rounding
    // enter, far below the bits that are kept.
    double t[9] = {ax, -p0.hi, -p0.lo, -p1.hi, -p1.lo, -p2.hi, -p2.lo, -p3.hi, -p3.lo - kd * kPi[4]};
    v = distil(t);
    // tan has period π, so removing k·π leaves the sign alone whether k is odd or even; only a
    // negative remainder flips it. For x = 2, k = 1 and v = −1.14159 becomes 1.14159 with negative
    // set; π/2 − v = 0.42920 then yields 2.18504, and the result is −2.18504.
    if (v.c[0] < 0.0) {
      v = neg(v);
      negative = !negative;
    }
  }

  // Comparing the leading component is enough: a v slightly on the wrong side of π/4 still falls
  // on the last table row, and both forms are valid there.
  const bool reciprocal = v.c[0] > kQuarterPiBelow;
  if (reciprocal) {
    // All five pieces of π/2 and all four of v go into one sum. Close to π/2 the leading pieces
    // cancel and use up 50 bits or more, and the later ones supply the digits that the quotient
    // needs.
    double t[9] = {kHalfPi[0], -v.c[0],    kHalfPi[1], -v.c[1],   kHalfPi[2],
                   -v.c[2],    kHalfPi[3], -v.c[3],    kHalfPi[4]};
    v = distil(t);
    // A reduced argument a hair beyond π/2 (k rounded the other way) leaves
    // π/2 − v below zero, where tan v = −1/tan(v − π/2).
    if (v.c[0] < 0.0) {
      // Flips the sign once more, independently of the flip after the reduction; the two cancel
      // when both happen.
      v = neg(v);
      negative = !negative;
    }
  }

  const double kd = (v.c[0] * 128.0 + kRoundToInteger) - kRoundToInteger;
  const int i = static_cast<int>(kd);
  // kd · 2^-7 is exact, so b keeps the full precision of v. The index came from v.c[0] alone,
  // which can move b past 1/256 only by a negligible amount.
  const Quad b = add(v, -kd * 0x1p-7);

  // Through c_12: c_13 b^26 lies below 2^-220 |b|.
  constexpr int kTerms = 13;
  const Quad b2 = mul(b, b);
  // Horner's scheme from c_12 down to c_0 = 1 evaluates tan b / b. Multiplying by b only at the
  // end keeps the relative accuracy even when b is tiny.
  Quad s = quad(kTanSeries[kTerms - 1]);
  for (int k = kTerms - 2; k >= 0; --k) s = add(quad(kTanSeries[k]), mul(s, b2));
  const Quad t = mul(s, b);

  const Quad ta = quad(kTan[i]);
  const Quad num = add(ta, t);
  const Quad den = add(neg(mul(ta, t)), 1.0);
  // As in the fast pass, the reciprocal case only swaps the operands. num is not zero there,
  // because no double is an exact odd multiple of π/2.
  Quad q = reciprocal ? div(den, num) : div(num, den);

  // The exponent is read from the leading component, which must be positive. All four components
  // are then multiplied by the same power of two, so their exact sum changes only in scale.
  const int e = static_cast<int>(bitsOf(q.c[0]) >> 52) - 1023;
  const double sc = pow2(-e);
  for (double& c : q.c) c *= sc;
  return {q, e, kAccurateError};
}

namespace {

// Rounds the four-double value and restores its sign. It is kept out of line so that its code and
// stack use stay out of the common path in tangent.
[[gnu::noinline]] double tangentSlow(double x) {
  bool negative;
  const QuadApprox a = tangentAccurate(x, negative);
  double r;
  // Not reached for any argument tried: no tangent of a nonzero double is a
  // double or a midpoint, so a few more bits always decide.
  if (!roundApprox(a, r)) roundSum(a.v.c, 4, a.exponent, 0.0, r);
  // Negating after rounding equals rounding the signed value, because ties to even treats both
  // signs alike. It also keeps the sum positive, as roundSum requires.
  return negative ? -r : r;
}

}  // namespace

}  // namespace detail

// Sorts the argument by size: tiny values are returned as they are, the range up to π/2 takes the
// fast pass with the slow one as fallback, and larger values go straight to the slow pass. NaN
// fails each "less than" test and so reaches the last check.
double tangent(double x) {
  const double ax = detail::absOf(x);
  // Below 2^-27, x < tan x < x + x³/2 and x³/2 is below half an ulp of x.
  if (ax < 0x1p-27) return x;
  if (ax <= detail::kHalfPi[0]) {
    double r;
    // The fast bound of 2^-67 against a spacing of 2^-52 between doubles leaves roughly one
    // argument in ten thousand undecided, if the trailing bits behave like random ones. The
    // fallback gets ax, not x, so its result is positive and the sign is applied once, below.
    if (!detail::roundApprox(detail::tangentFast(ax), r)) r = detail::tangentSlow(ax);
    return x < 0.0 ? -r : r;
  }
  // Written as a negated comparison so that NaN is caught too. x − x is 0 for finite x and NaN for
  // ±inf or NaN, and the quotient is NaN in each case.
  if (!(ax < 0x1p40)) return (x - x) / (x - x);
  // Passes x with its sign, unlike the fallback above, because tangentAccurate combines that sign
  // with the flips from the reduction.
  return detail::tangentSlow(x);
}

}  // namespace keldarro::math
