// The test program started again as a second process.
#pragma once

namespace quillora {

inline constexpr char kClaimInstanceFlag[] = "--claim-instance";

// Runs this executable with the one argument and waits for it; its exit code,
// or -1 when it cannot be started.
int RunSelfWith(const char* argument);

}  // namespace quillora
