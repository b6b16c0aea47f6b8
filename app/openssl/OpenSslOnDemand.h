// The program's side of the OpenSSL module: the services that need OpenSSL,
// bound to the module, which is loaded when one of them is first used.
#pragma once

#include <QString>
#include <filesystem>

#include "ui/Services.h"

namespace quillora {

// Sets services.sendRequest and services.protector (on keyFile). When the
// module cannot be loaded, a request fails as a network failure, protecting
// throws PlatformError and a protected value reads as empty.
void UseOpenSslModule(Services& services, const QString& modulePath, std::filesystem::path keyFile);

// Where the program's module is: in the program's folder.
QString OpenSslModulePath(const std::filesystem::path& programFolder);

}  // namespace quillora
