// The client TLS contexts of the process, one per trust setting. Building one
// is the dearest part of a request (loading the system trust store above all),
// so each is built on first use and kept for the life of the process; every
// request still makes its own connection and TLS session.
#pragma once

#include <boost/asio/ssl/context.hpp>
#include <variant>

#include "platform/http/Sender.h"

namespace quillora::http {

// TLS 1.2 only, the peer verified against the setting's authorities. A setting
// that fails to load is not kept, so the next request tries it again.
std::variant<boost::asio::ssl::context*, Failure> ClientTlsContext(const TlsSettings& tls);

}  // namespace quillora::http
