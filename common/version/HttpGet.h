#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

// A small, blocking HTTP/1.0 client for one document, bounded in every direction so that a
// dead or hostile server can neither hang the caller nor fill its memory. It runs no event loop
// and needs no application object: the caller's thread simply waits, at most `timeout`.
struct HttpLimits {
    std::chrono::milliseconds timeout{5000};  // overall: name lookup, redirects and all
    std::size_t maxBodyBytes = 64 * 1024;     // a larger document is a failed fetch
    int maxRedirects = 5;
};

// The body of a 200 answer to GET `url` ("http://host[:port]/path"), following redirects;
// nothing for any failure (bad address, refusal, time-out, other status, oversized body).
std::optional<std::string> httpGet(const std::string& url, const HttpLimits& limits = {});
