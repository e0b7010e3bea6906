#pragma once

namespace marvolt {

// The program's look, for every window it opens: Fusion in light grey.
void ApplyLook();

}  // namespace marvolt
