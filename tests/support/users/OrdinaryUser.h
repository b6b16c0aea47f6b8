// Checks that only mean something for a user whom permissions bind: root
// passes every permission check, so a suite run as root runs them in a child
// that has given root up, as `setpriv --reuid --regid --clear-groups` would.
#pragma once

#include <functional>
#include <string>

namespace quillora {

// Runs the check as an ordinary user and returns what it returned: directly
// when the process is one already; as root, in a forked child running as the
// user "nobody". A child that cannot give root up returns a text saying so,
// which no check expects.
std::string AsOrdinaryUser(const std::function<std::string()>& check);

}  // namespace quillora
