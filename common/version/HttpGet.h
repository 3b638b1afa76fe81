#pragma once

#include <saverkit/VersionCheck.h>

#include <optional>
#include <string>

namespace saverkit {

// One blocking GET of a small document over http or https (libcurl), bounded in every
// direction so that a dead or hostile server can neither hang the caller nor fill its memory.
// It runs no event loop and needs no application object: the caller's thread simply waits, at
// most `timeout`.
struct HttpResult {
    std::optional<std::string> body;  // the document of a 200 answer
    std::string failure;              // otherwise why there is none, in one line
};

// GET `url` (http:// or https://), following redirects (never from https down to http).
// Certificates are checked against the system store, or $SSL_CERT_FILE / $SSL_CERT_DIR when
// set; the proxy variables apply as libcurl reads them.
HttpResult httpGet(const std::string& url, const HttpLimits& limits = {});

}  // namespace saverkit
