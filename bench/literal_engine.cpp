/*
 * Emits the member functions that the header's extern template leaves undefined.
 */
#include "bench/literal_engine.h"

namespace keldarro::bench {

template class PlainChain<CLibraryMath>;

}  // namespace keldarro::bench
