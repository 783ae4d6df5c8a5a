// Sound files for tests.
#include "testsounds.h"

#include "sound/tonewave.h"

namespace hostce::test {

std::string ToneWavBytes(int hz, int ms) { return ToneWave({{hz, ms}}); }

}  // namespace hostce::test
