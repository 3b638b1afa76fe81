/*
 * Makes throwaway certificates with openssl and runs an https server in a child process that uses
 * them. TestCertificates runs the script in its own temporary folder and hands out paths into it,
 * so it must outlive their use. LocalHttpsServer picks a loopback port, starts the Python program
 * on it and leaves its constructor only once a TCP connection succeeds, so url() can be used at
 * once.
 */
#include "LocalHttpsServer.h"

#include "LocalHttpServer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// With set -e the first failing command ends the script with a non-zero status, which the
// constructor checks. sign takes a name, a number of days and the alternative names; -1 day puts
// the end of validity in the past. The rehash step adds the hash names by which OpenSSL looks up
// authorities in a folder.
const char* const makeCertificates = R"(set -e
new="-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
openssl req -x509 $new -keyout ca.key -out ca.pem -days 30 -subj "/CN=saverhost test authority"
openssl req $new -keyout server.key -out server.csr -subj /CN=127.0.0.1
sign() {
  echo "subjectAltName=$3" > "$1.ext"
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days "$2" -extfile "$1.ext" -out "$1.pem"
}
sign trusted 30 IP:127.0.0.1,DNS:localhost
sign expired -1 IP:127.0.0.1,DNS:localhost
sign wrong-host 30 DNS:wrong.example
openssl req -x509 -key server.key -days 30 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -out self-signed.pem
mkdir authorities
cp ca.pem authorities/
openssl rehash authorities
)";

bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

ChildProcess launch(const TempDir& folder, int port, const std::string& certificate, const std::string& key,
                    const std::string& mode, const std::string& payload)
{
    std::string argument = payload;
    // A document travels through a file, so its size is not bound by the limit on command-line
    // arguments; a redirect's location is passed as it is.
    if (mode == "document") {
        argument = folder.file("document");
        writeFile(argument, payload);
    }
    return ChildProcess({SAVER_PYTHON3, SAVER_HTTPS_SERVER, std::to_string(port), certificate, key, mode, argument},
                        currentEnvironment());
}

}  // namespace

TestCertificates::TestCertificates()
{
    const ProcessResult made = runShell(makeCertificates, folder_.path());
    if (made.status != 0)
        throw std::runtime_error("openssl could not make the test certificates: " + made.err);
}

// launch() reads folder_ and port_, so both must stay declared before process_ in the class.
LocalHttpsServer::LocalHttpsServer(const std::string& certificate, const std::string& key, const std::string& mode,
                                   const std::string& argument)
    : port_(LocalHttpServer::closedPort()), process_(launch(folder_, port_, certificate, key, mode, argument))
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!accepts(port_)) {
        // A child that has already ended stops the wait early, and its stderr goes into the
        // message.
        if (!process_.running() || std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the https server did not start: " + process_.finish(1000).err);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

LocalHttpsServer LocalHttpsServer::document(const std::string& certificate, const std::string& key,
                                            const std::string& body)
{
    // Built in place in the caller, since ChildProcess can be neither copied nor moved.
    return LocalHttpsServer(certificate, key, "document", body);
}

LocalHttpsServer LocalHttpsServer::redirect(const std::string& certificate, const std::string& key,
                                            const std::string& location)
{
    return LocalHttpsServer(certificate, key, "redirect", location);
}

std::string LocalHttpsServer::url(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}
