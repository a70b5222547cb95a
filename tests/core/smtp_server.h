#pragma once
// A local SMTP server for the mail tests: Debian's aiosmtpd on 127.0.0.1 with the handler
// tests/core/smtp_sink.py, which stores each message it receives (raw, and decoded by Python's
// email package) in a temporary folder.
//
//   soratest::LocalSmtpServer smtp;          // started on a free port
//   ... send to 127.0.0.1:smtp.port() ...
//   QJsonObject m = smtp.message(1);          // waits for the first message

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace soratest {

// A TCP socket of 127.0.0.1: bound to `port` (0: any free one), listening when asked.
class LocalSocket {
public:
    explicit LocalSocket(int port = 0, bool listening = false) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            (listening && ::listen(fd_, 8) != 0) ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("no local socket");
        port_ = ntohs(a.sin_port);
    }
    ~LocalSocket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LocalSocket(const LocalSocket&) = delete;
    LocalSocket& operator=(const LocalSocket&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A free TCP port of 127.0.0.1 (free when asked; nothing holds it afterwards).
inline int FreeLocalPort() {
    return LocalSocket().port();
}

// A server that takes connections (the system queues them) and never says a word.
class SilentServer : public LocalSocket {
public:
    SilentServer() : LocalSocket(0, true) {}
};

// Whether something accepts connections on 127.0.0.1:port.
inline bool LocalPortAnswers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// The decoded text of a received text part, with LF line ends.
inline QString PartText(const QJsonValue& part) {
    return part.toObject()[QStringLiteral("text")].toString().replace(QStringLiteral("\r\n"),
                                                                      QStringLiteral("\n"));
}

class LocalSmtpServer {
public:
    LocalSmtpServer() : port_(FreeLocalPort()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PYTHONPATH"), QStringLiteral(SORAMAME_SOURCE_DIR "/tests/core"));
        proc_.setProcessEnvironment(env);
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"),
                     QStringLiteral("-l"), QStringLiteral("127.0.0.1:%1").arg(port_),
                     QStringLiteral("-c"), QStringLiteral("smtp_sink.Sink"), store_.path()});
        if (!proc_.waitForStarted(10000))
            throw std::runtime_error("aiosmtpd did not start");
        for (int i = 0; i < 200; ++i) {
            if (LocalPortAnswers(port_))
                return;
            if (proc_.state() != QProcess::Running)
                break;
            QThread::msleep(50);
        }
        throw std::runtime_error("aiosmtpd does not listen");
    }
    ~LocalSmtpServer() {
        proc_.terminate();
        if (!proc_.waitForFinished(5000))
            proc_.kill();
        proc_.waitForFinished(5000);
    }
    LocalSmtpServer(const LocalSmtpServer&) = delete;
    LocalSmtpServer& operator=(const LocalSmtpServer&) = delete;

    int port() const { return port_; }
    QString folder() const { return store_.path(); }
    bool has(int n) const { return QFile::exists(jsonPath(n)); }

    // The n-th message received (from 1), decoded; waits up to 10 s for it. Empty when none came.
    QJsonObject message(int n) const {
        for (int i = 0; i < 200 && !has(n); ++i)
            QThread::msleep(50);
        QFile f(jsonPath(n));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    QByteArray raw(int n) const {
        QFile f(QDir(store_.path()).filePath(QString::number(n) + QStringLiteral(".eml")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QString jsonPath(int n) const {
        return QDir(store_.path()).filePath(QString::number(n) + QStringLiteral(".json"));
    }
    QTemporaryDir store_;
    int port_;
    QProcess proc_;
};

} // namespace soratest
