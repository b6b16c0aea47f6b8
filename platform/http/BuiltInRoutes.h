// The routes to the service's two endpoints, as the build settings make them.
// Inline, so that each program takes the settings it is built with (a test
// copy's are loopback ports).
#pragma once

#include "BuildSettings.h"
#include "platform/http/Sender.h"

namespace quillora::http {

struct ServiceRoutes {
  Route synthesis;
  Route token;
};

// Both requests take Timeouts' defaults: a connect time-out, one for each
// wait for the reply, and a deadline over the whole request.
inline ServiceRoutes BuiltInRoutes() {
  const TlsSettings trust{build::kTrustedCaFile};
  return {{{build::kSynthesisHost, build::kSynthesisPort}, trust, {}},
          {{build::kOAuthHost, build::kOAuthPort}, trust, {}}};
}

}  // namespace quillora::http
