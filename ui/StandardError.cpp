/*
 * Turns an escaped exception into the error box's text and shows it through the prompts, with
 * every message passing through WithFullStop.
 */
#include "ui/StandardError.h"

#include "platform/codepage/Utf.h"
#include "platform/error/UserFacingError.h"
#include "ui/Prompts.h"

namespace quillora {

QString StandardErrorText(const std::exception_ptr& error) {
  std::u16string message;
  try {
    // Rethrowing sorts the error by type: a UserFacingError gives its own UTF-16 message, another
    // std::exception its what() decoded from UTF-8, and anything else a fixed text.
    std::rethrow_exception(error);
  } catch (const UserFacingError& userFacing) {
    message = userFacing.message();
  } catch (const std::exception& other) {
    message = FromUtf8(other.what());
  } catch (...) {
    message = u"Unknown error";
  }
  return QString::fromStdU16String(WithFullStop(std::move(message)));
}

void ShowStandardError(Prompts& prompts, QWidget* owner) {
  // Reads the exception being handled, so it is only called from a catch block.
  prompts.ShowError(owner, StandardErrorText(std::current_exception()));
}

void ShowStandardError(Prompts& prompts, QWidget* owner, std::u16string message) {
  prompts.ShowError(owner, QString::fromStdU16String(WithFullStop(std::move(message))));
}

}  // namespace quillora
