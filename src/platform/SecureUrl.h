#pragma once
// Which addresses the game trusts to set its remote values and to receive its analytics: https
// only, so that nobody on the way can change what the game does; plain http only to this machine
// (127.0.0.0/8, ::1, localhost), where the test and development servers run.

#include <string_view>

namespace vx {

/// True for an https:// URL, and for an http:// URL whose host is a loopback address.
/// Scheme and host compare without regard to case.
bool IsSecureOrLoopbackUrl(std::string_view url);

}  // namespace vx
