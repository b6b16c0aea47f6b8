// Windows keeps the authorities it trusts in its certificate store, not in
// files OpenSSL could read.
#pragma once

#include <openssl/ssl.h>

namespace quillora::http {

// Adds every certificate of the user's and the machine's "ROOT" store to the
// context's trust. False when the store cannot be opened.
bool AddWindowsRootStore(SSL_CTX* context);

}  // namespace quillora::http
