#pragma once
// Sending a composed message to an SMTP server through libcurl. STARTTLS is used whenever the
// server offers it (plain SMTP otherwise); a server that does not answer is given up after the
// time-out; a running send stops when the cancel flag is raised. Nothing of the message, the
// addresses or any credential is logged. Safe to call from a worker thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>

namespace sora {

struct SmtpServer {
    QString host;
    int port = 587;
    int timeoutSeconds = 15; // connect, each server answer, and a stalled upload
};

struct SmtpResult {
    bool sent = false;
    bool cancelled = false; // the cancel flag stopped the send
    QString error;          // the SMTP client's message when not sent
};

SmtpResult SendSmtp(const SmtpServer& server, const QString& from, const QStringList& to,
                    const QByteArray& message, const std::atomic<bool>* cancel = nullptr);

} // namespace sora
