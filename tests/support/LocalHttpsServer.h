#pragma once

#include "Process.h"
#include "TempDir.h"

#include <string>

// Certificates made by the openssl program for one test suite: a private certificate
// authority and server certificates for 127.0.0.1 that it signed (good, expired, for another
// host), and one that signed itself. All share one key.
class TestCertificates {
public:
    TestCertificates();

    std::string authority() const { return folder_.file("ca.pem"); }
    // A folder holding the authority under its hash name, as SSL_CERT_DIR wants.
    std::string authorityFolder() const { return folder_.file("authorities"); }
    std::string key() const { return folder_.file("server.key"); }
    // "trusted", "expired", "wrong-host" or "self-signed".
    std::string certificate(const std::string& kind) const { return folder_.file(kind + ".pem"); }

private:
    TempDir folder_;
};

// A real https server on 127.0.0.1 (Python's ssl module, in a child process) that answers every
// GET with one document, or with a redirect.
class LocalHttpsServer {
public:
    static LocalHttpsServer document(const std::string& certificate, const std::string& key, const std::string& body);
    static LocalHttpsServer redirect(const std::string& certificate, const std::string& key,
                                     const std::string& location);

    std::string url(const std::string& path = "/saversVersions.plist") const;

private:
    LocalHttpsServer(const std::string& certificate, const std::string& key, const std::string& mode,
                     const std::string& argument);

    TempDir folder_;
    int port_;
    ChildProcess process_;
};
