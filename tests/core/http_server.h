#pragma once
// Local servers for the tests of the online functions, on 127.0.0.1 only, started by the tests.
//
//   soratest::LocalHttpServer web(folder);   // serves the folder's files (python3 http.server)
//   web.url("set.ini")                       // http://127.0.0.1:<port>/set.ini
//   soratest::SilentServer silent;           // accepts connections and never answers
//
// The HTTP server also answers /echo-headers (the request's headers as text), /broken (a body
// that breaks off) and /redirect?to=URL; see tests/data/http_test_server.py.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace soratest {

class LocalHttpServer {
public:
    explicit LocalHttpServer(const QString& folder) {
        process_.setProgram(QStringLiteral("python3"));
        process_.setArguments({QStringLiteral(SORAMAME_TEST_DATA "/http_test_server.py"),
                               QStringLiteral("--dir"), folder});
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (!process_.waitForStarted(10000))
            throw std::runtime_error("the test HTTP server did not start");
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(10000))
                throw std::runtime_error("the test HTTP server told no port");
        }
        port_ = QString::fromLatin1(process_.readLine()).trimmed().toInt();
        if (port_ <= 0)
            throw std::runtime_error("the test HTTP server told no port");
    }
    ~LocalHttpServer() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    // The address of a path below the served folder ("" for the folder itself, ending in "/").
    QString url(const QString& path = QString()) const {
        return QStringLiteral("http://127.0.0.1:%1/").arg(port_) + path;
    }

private:
    QProcess process_;
    int port_ = 0;
};

// A listening socket that never accepts: the system completes the connection, and then nothing
// ever comes back, as from a server that hangs.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("no silent server");
        port_ = ntohs(a.sin_port);
    }
    ~SilentServer() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    QString url(const QString& path = QString()) const {
        return QStringLiteral("http://127.0.0.1:%1/").arg(port_) + path;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens (bound for a moment, then released).
inline int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

} // namespace soratest
