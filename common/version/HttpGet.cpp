#include "version/HttpGet.h"

#include <curl/curl.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

namespace saverkit {

namespace {

struct EasyFree {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct UrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlStringFree {
    void operator()(char* text) const { curl_free(text); }
};

// curl_global_init once per process, before the first handle (a function-local static is
// initialised exactly once, whichever thread gets there first).
bool curlReady()
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

struct Download {
    std::string body;
    std::size_t maxBytes;
    bool tooLarge = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* userData)
{
    auto& download = *static_cast<Download*>(userData);
    const std::size_t bytes = size * count;
    if (download.body.size() + bytes > download.maxBytes) {
        download.tooLarge = true;
        return 0;  // makes libcurl abort the transfer
    }
    download.body.append(data, bytes);
    return bytes;
}

bool startsWith(const std::string& url, const char* scheme)
{
    return strncasecmp(url.c_str(), scheme, std::strlen(scheme)) == 0;
}

// "http:///path" names no host; libcurl would take the path's first part for one and look it up.
bool namesNoHost(const std::string& url)
{
    const std::size_t authority = url.find("://");
    return authority != std::string::npos && url.find_first_of("/?#", authority + 3) == authority + 3;
}

const char* environment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Control characters (line breaks, terminal escapes) shown as blanks, trailing ones dropped.
std::string printable(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

HttpResult fetch(const std::string& url, const HttpLimits& limits)
{
    const bool https = startsWith(url, "https://");
    if ((https || startsWith(url, "http://")) && namesNoHost(url))
        return {{}, "the address names no host"};
    if (!curlReady())
        return {{}, "libcurl could not be initialised"};
    const std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
    if (!easy)
        return {{}, "libcurl could not be initialised"};
    CURL* const e = easy.get();
    char error[CURL_ERROR_SIZE] = "";
    Download download{{}, limits.maxBodyBytes};

    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Once a fetch has started encrypted, a redirect may not drop the encryption.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, long(limits.maxRedirects));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(limits.timeout.count()));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(limits.timeout.count()));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBodyBytes));
    // No SIGALRM for time-outs: the caller may be any thread of a program with its own signals.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "saverkit-version-check");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &download);
    // A private certificate authority, the way OpenSSL's own tools are pointed at one.
    if (const char* file = environment("SSL_CERT_FILE"))
        curl_easy_setopt(e, CURLOPT_CAINFO, file);
    if (const char* dir = environment("SSL_CERT_DIR"))
        curl_easy_setopt(e, CURLOPT_CAPATH, dir);

    const CURLcode result = curl_easy_perform(e);
    if (download.tooLarge)
        return {{}, "the document is larger than " + std::to_string(limits.maxBodyBytes / 1024) + " KiB"};
    if (result != CURLE_OK)
        return {{}, printable(*error ? error : curl_easy_strerror(result))};
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200)
        return {{}, "the server answered with status " + std::to_string(status)};
    return {std::move(download.body), {}};
}

std::string withoutPassword(const std::string& url)
{
    const std::unique_ptr<CURLU, UrlFree> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return printable(url);
    char* password = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_PASSWORD, &password, 0) != CURLUE_OK)
        return printable(url);
    curl_free(password);
    char* shown = nullptr;
    if (curl_url_set(parsed.get(), CURLUPART_PASSWORD, "***", 0) != CURLUE_OK
        || curl_url_get(parsed.get(), CURLUPART_URL, &shown, 0) != CURLUE_OK)
        return "(an address with a password)";
    const std::unique_ptr<char, CurlStringFree> owned(shown);
    return shown;
}

}  // namespace

// What the network module (libsaverkit-http.so) exports, for version/HttpModule.cpp.
extern "C" __attribute__((visibility("default"))) void saverkitHttpGet(const std::string& url, const HttpLimits& limits,
                                                                       HttpResult& result)
{
    result = fetch(url, limits);
}

extern "C" __attribute__((visibility("default"))) void saverkitDisplayedUrl(const std::string& url, std::string& shown)
{
    shown = withoutPassword(url);
}

}  // namespace saverkit
