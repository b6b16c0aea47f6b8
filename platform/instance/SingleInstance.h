// One running copy of the program per user.
#pragma once

#include <filesystem>
#include <string_view>

namespace quillora {

enum class InstanceClaim { First, AlreadyRunning };

// Claims the name for the rest of the process's life. The claim is never given
// back by hand: the system releases it when the process ends, killed or not.
// On Windows a named mutex; elsewhere an exclusive lock on a file of that name
// in the user's runtime folder. Throws UserFacingError saying what is wrong
// when the claim can be made neither way.
InstanceClaim ClaimSingleInstance(std::u16string_view name);

// The same, with the lock file in the given folder (tests).
InstanceClaim ClaimSingleInstanceIn(const std::filesystem::path& folder, std::u16string_view name);

// /run/user/<uid>, else a folder under /tmp named by the uid, made when
// missing, used only when it is the user's own and 0700; otherwise throws
// UserFacingError naming it.
std::filesystem::path UserRuntimeFolder();

}  // namespace quillora
