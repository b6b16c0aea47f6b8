// A process's resident memory as the kernel counts it.
#pragma once

#include <sys/types.h>

namespace quillora::bench {

// VmRSS in KiB; -1 when the process's status cannot be read.
long ResidentKiB(pid_t pid);

}  // namespace quillora::bench
