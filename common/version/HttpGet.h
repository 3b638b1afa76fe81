#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

// One blocking GET of a small document over http or https (libcurl), bounded in every
// direction so that a dead or hostile server can neither hang the caller nor fill its memory.
// It runs no event loop and needs no application object: the caller's thread simply waits, at
// most `timeout`.
struct HttpLimits {
    std::chrono::milliseconds timeout{5000};  // overall: name lookup, TLS, redirects and all
    std::size_t maxBodyBytes = 64 * 1024;     // a larger document is a failed fetch
    int maxRedirects = 5;
};

struct HttpResult {
    std::optional<std::string> body;  // the document of a 200 answer
    std::string failure;              // otherwise why there is none, in one line
};

// GET `url` (http:// or https://), following redirects (never from https down to http).
// Certificates are checked against the system store, or $SSL_CERT_FILE / $SSL_CERT_DIR when
// set; the proxy variables apply as libcurl reads them.
HttpResult httpGet(const std::string& url, const HttpLimits& limits = {});

// `url` as it may be shown: without a password it may carry.
std::string displayedURL(const std::string& url);
