#include "platform/protect/ProgramProtector.h"

#include "platform/error/UserFacingError.h"
#include "platform/protect/UnavailableProtector.h"
#include "platform/protect/UserKeyFile.h"
#include "platform/protect/UserTextProtector.h"

namespace quillora {

std::shared_ptr<const TextProtector> ProgramProtector() {
  try {
    return std::make_shared<UserTextProtector>(UserKeyFile());
  } catch (const UserFacingError& error) {
    return std::make_shared<UnavailableProtector>(error.message());
  }
}

}  // namespace quillora
