#include "online/core/smtp.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace sora {

namespace {

struct Upload {
    const QByteArray* data = nullptr;
    qsizetype pos = 0;
    const std::atomic<bool>* cancel = nullptr;
};

// This is libcurl's read callback: it copies at most size*count bytes from pos and moves pos
// forward, and a return of 0 ends the upload. For example, a 10000-byte message with a 4096-byte
// buffer goes out as 4096, 4096, 1808, then 0.
size_t ReadMessage(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    const qsizetype room = static_cast<qsizetype>(size * count);
    const qsizetype n = qMin(room, up->data->size() - up->pos);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, up->data->constData() + up->pos, static_cast<size_t>(n));
    up->pos += n;
    return static_cast<size_t>(n);
}

// A nonzero return makes libcurl abort the transfer with CURLE_ABORTED_BY_CALLBACK, which SendSmtp
// reports as cancelled.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* up = static_cast<const Upload*>(user);
    return up->cancel && up->cancel->load() ? 1 : 0;
}

// curl_global_init is not thread-safe, so the first sends from several worker threads all go
// through this one call_once.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QByteArray Angle(const QString& address) {
    return "<" + address.trimmed().toUtf8() + ">";
}

} // namespace

SmtpResult SendSmtp(const SmtpServer& server, const QString& from, const QStringList& to,
                    const QByteArray& message, const std::atomic<bool>* cancel) {
    SmtpResult result;
    InitCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = QStringLiteral("the SMTP client could not be started");
        return result;
    }
    const QByteArray url =
        "smtp://" + server.host.trimmed().toUtf8() + ":" + QByteArray::number(server.port) + "/";
    const QByteArray mailFrom = Angle(from);
    curl_slist* rcpt = nullptr;
    for (const QString& r : to)
        rcpt = curl_slist_append(rcpt, Angle(r).constData());
    Upload up{&message, 0, cancel};
    char errbuf[CURL_ERROR_SIZE] = {0};
    // A time-out of zero or below falls back to 15 seconds for the connect, for each server answer
    // and for the stall limit.
    const long timeout = server.timeoutSeconds > 0 ? server.timeoutSeconds : 15;

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &up);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &up);
    // libcurl raises no signals here because the send runs off the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    // an upload that stalls (below 1 byte a second for the time-out) is given up as well
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);

    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        result.sent = true;
    } else {
        result.cancelled = rc == CURLE_ABORTED_BY_CALLBACK;
        result.error = QString::fromUtf8(curl_easy_strerror(rc));
        const QString detail = QString::fromUtf8(errbuf).trimmed();
        if (!detail.isEmpty() && detail != result.error)
            result.error += QStringLiteral(" (") + detail + QLatin1Char(')');
    }
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    return result;
}

} // namespace sora
