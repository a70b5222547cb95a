/*
 * Runs HTTP(S) GET requests through libcurl, both for text and for file downloads. HttpGetText and
 * DownloadFile each fill a Transfer with where the body goes and hand it to Run. Run sets up one
 * easy handle, lets the three callbacks share the Transfer while curl_easy_perform blocks, and
 * then sorts the outcome into ok, cancelled, open failure or read failure. The text fetch decodes
 * the collected bytes afterwards, while the download writes them through a QSaveFile that is
 * committed only when the transfer succeeded.
 */
#include "online/core/http.h"

#include "books/core/textfile.h"

#include <QSaveFile>
#include <QStringDecoder>

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace sora {

namespace {

void GlobalInit() {
    static std::once_flag once;
    // libcurl's global setup runs once per process, even when several threads start transfers at
    // the same time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the callbacks share during one transfer.
struct Transfer {
    const HttpProgress* progress = nullptr;
    QByteArray* body = nullptr; // the text fetch keeps the body in memory
    QSaveFile* file = nullptr;  // the download writes it to the file
    bool answered = false;      // a status line has come from the server
    bool writeFailed = false;
    bool cancelled = false;
    qint64 received = 0;
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // A status line; a redirection is no answer yet, its target answers.
    if (n >= 12 && qstrncmp(data, "HTTP/", 5) == 0) {
        const char* space = static_cast<const char*>(memchr(data, ' ', n));
        t->answered = !(space && space + 1 < data + n && space[1] == '3');
    }
    // Returning anything other than n would make libcurl abort the transfer.
    return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Any body byte counts as an answer, even when no status line was seen.
    t->answered = true;
    if (t->body) {
        t->body->append(data, static_cast<qsizetype>(n));
    } else if (t->file) {
        // A short write is recorded so that Run can report the file's own error text.
        if (t->file->write(data, static_cast<qint64>(n)) != static_cast<qint64>(n)) {
            t->writeFailed = true;
            return 0; // ends the transfer with a write error
        }
    }
    t->received += static_cast<qint64>(n);
    return n;
}

int OnProgress(void* user, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->progress && *t->progress) {
        // libcurl reports a total of 0 while the size is unknown, and it is passed on as -1.
        const qint64 whole = total > 0 ? static_cast<qint64>(total) : -1;
        if (!(*t->progress)(static_cast<qint64>(done), whole)) {
            t->cancelled = true;
            // A nonzero return makes libcurl abort; the flag lets Run report a cancel instead of
            // an error.
            return 1;
        }
    }
    return 0;
}

HttpResult Run(const QString& url, int timeoutSeconds, Transfer& t) {
    GlobalInit();
    HttpResult r;
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = kHttpOpenError;
        r.detail = QStringLiteral("libcurl could not start");
        return r;
    }
    // A time-out of zero or less falls back to the default of 15 seconds.
    const long timeout = timeoutSeconds > 0 ? timeoutSeconds : kHttpDefaultTimeoutSeconds;
    const QByteArray address = url.toUtf8();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");

    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // With this option an HTTP status of 400 or above ends the transfer with
    // CURLE_HTTP_RETURNED_ERROR instead of handing the error page to OnBody.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Soramame");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    // A server that sends nothing for the time-out is given up, whether before its answer or in
    // the middle of the body; a slow but moving download goes on.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    // This is read before cleanup and stays 0 when no response came.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    r.httpCode = static_cast<int>(status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    if (code == CURLE_OK) {
        r.status = HttpResult::Status::Ok;
        return r;
    }
    // Checked before the other failures because an abort from OnProgress also returns an error
    // code.
    if (t.cancelled) {
        r.status = HttpResult::Status::Cancelled;
        return r;
    }
    r.detail = QString::fromUtf8(curl_easy_strerror(code));
    // For a failed local write, the file's reason replaces libcurl's.
    if (t.writeFailed && t.file)
        r.detail = t.file->errorString();
    // An error status, or no answer at all, means the address could not be opened; a failure
    // once the answer had begun is a failure of the reading.
    const bool opened = t.answered && code != CURLE_HTTP_RETURNED_ERROR;
    // A 404 is OpenFailed, and so is a connect time-out, where nothing answered; a connection
    // reset after the first body bytes is ReadFailed.
    r.status = opened ? HttpResult::Status::ReadFailed : HttpResult::Status::OpenFailed;
    r.error = opened ? kHttpReadError : kHttpOpenError;
    return r;
}

QString DecodeBody(const QByteArray& body) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(body);
    // Valid UTF-8 is used, with a leading byte order mark dropped. Otherwise the body is decoded
    // as CP932, and if that throws, as Latin-1, which maps every byte.
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    try {
        return DecodeCp932(body, QString());
    } catch (const FileError&) {
        return QString::fromLatin1(body);
    }
}

} // namespace

HttpTextResult HttpGetText(const QString& url, int timeoutSeconds, const HttpProgress& progress) {
    HttpTextResult r;
    Transfer t;
    t.progress = &progress;
    t.body = &r.body;
    // Only the HttpResult part is assigned, so the body that OnBody filled during Run is kept.
    static_cast<HttpResult&>(r) = Run(url, timeoutSeconds, t);
    if (r.ok())
        r.text = DecodeBody(r.body);
    else
        r.body.clear();
    return r;
}

HttpResult DownloadFile(const QString& url, const QString& path, const HttpProgress& progress,
                        int timeoutSeconds) {
    QSaveFile file(path);
    // A file that cannot be opened is reported as a read failure, like a failed local write.
    if (!file.open(QIODevice::WriteOnly)) {
        HttpResult r;
        r.status = HttpResult::Status::ReadFailed;
        r.error = kHttpReadError;
        r.detail = file.errorString();
        return r;
    }
    Transfer t;
    t.progress = &progress;
    t.file = &file;
    HttpResult r = Run(url, timeoutSeconds, t);
    if (!r.ok()) {
        // Discards the temporary file, which leaves any existing file at `path` untouched.
        file.cancelWriting();
        return r;
    }
    // A failed commit (sync or rename) turns a complete transfer into a read failure.
    if (!file.commit()) {
        r.status = HttpResult::Status::ReadFailed;
        r.error = kHttpReadError;
        r.detail = file.errorString();
    }
    return r;
}

} // namespace sora
