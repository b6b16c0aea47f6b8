// What the window needs from the world, handed in whole: production values from
// the build settings, or fakes in tests.
#pragma once

#include <QString>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>

#include "ui/Prompts.h"

namespace quillora {

struct Services {
  std::filesystem::path programFolder;  // with a trailing separator
  QString supportContact;
  QString updatePage;
  QString makerWeb;
  std::shared_ptr<Prompts> prompts;
  // Opens an address in the user's default browser; the outcome is not examined.
  std::function<void(const QUrl&)> openAddress;
};

}  // namespace quillora
