#pragma once
// HTTP(S) GET for the online functions, through libcurl.
//
// Every request goes to the server itself: no cached copy is accepted ("Cache-Control: no-cache",
// "Pragma: no-cache", a fresh connection). A server that does not connect, or stops sending, for
// `timeoutSeconds` is given up. Redirects are followed (http and https only). Nothing is logged:
// neither the address (which may carry a user name and password) nor the body.
//
// Errors carry the user's message as their text:
//   - kHttpOpenError "URLを開けませんでした。": the address cannot be opened (a bad address, no
//     connection, a time-out before the server answered, an HTTP error status);
//   - kHttpReadError "ダウンロード中にエラーが発生しました。": the server answered but reading the
//     body failed (the connection broke, a time-out in the middle, a local file not writable).
// A cancel through the progress callback is no error: `cancelled` is set, `error` stays empty.
//
// The calls block until the transfer ends; a window runs them off its own thread and shows the
// progress (the callback is called on the calling thread).

#include <QByteArray>
#include <QString>

#include <functional>

namespace sora {

inline const QString kHttpOpenError = QStringLiteral("URLを開けませんでした。");
inline const QString kHttpReadError = QStringLiteral("ダウンロード中にエラーが発生しました。");

// Called while the body comes in: bytes received so far and the whole size (-1 while unknown).
// Returning false cancels the transfer.
using HttpProgress = std::function<bool(qint64 done, qint64 total)>;

struct HttpResult {
    enum class Status { Ok, OpenFailed, ReadFailed, Cancelled };
    Status status = Status::OpenFailed;
    QString error;    // kHttpOpenError or kHttpReadError; empty when ok or cancelled
    QString detail;   // the technical reason (libcurl's or the file's), without the address
    int httpCode = 0; // the server's status code, 0 when none came

    bool ok() const { return status == Status::Ok; }
    bool cancelled() const { return status == Status::Cancelled; }
};

struct HttpTextResult : HttpResult {
    QByteArray body; // the body as received
    QString text;    // the body decoded: UTF-8 when it is valid UTF-8, else Shift-JIS (CP932)
};

// The time-out used when none is given: the default of "CkSet.ini" [オンライン設定] TimeOut.
inline constexpr int kHttpDefaultTimeoutSeconds = 15;

// Fetches `url` and returns its whole body (the text download of the version and help checks).
HttpTextResult HttpGetText(const QString& url, int timeoutSeconds = kHttpDefaultTimeoutSeconds,
                           const HttpProgress& progress = {});

// Fetches `url` into the file `path`. The body goes to a temporary file beside `path` which takes
// its name only when the whole body has arrived and been synced; on an error or a cancel the
// temporary file is removed and an existing file at `path` stays as it was.
HttpResult DownloadFile(const QString& url, const QString& path, const HttpProgress& progress = {},
                        int timeoutSeconds = kHttpDefaultTimeoutSeconds);

} // namespace sora
