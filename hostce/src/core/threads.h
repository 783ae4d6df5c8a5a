// The test hook of thread creation.
#pragma once

namespace hostce {

// The next count thread creations fail with ERROR_NOT_ENOUGH_MEMORY.
void FailNextThreadCreations(int count);

}  // namespace hostce
