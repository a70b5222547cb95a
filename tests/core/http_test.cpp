/*
 * Tests the HTTP text fetch and the file download against a local Python server, a socket that
 * never answers and a closed port. Each case checks the status, the fixed error text, and the body
 * or file left behind. The fixture serves a Shift-JIS set.ini and a 300000-byte binary from one
 * temporary folder and downloads into another. A finished download can therefore be compared byte
 * for byte with the served file.
 */
#include "core/http_server.h"
#include "online/core/http.h"

#include "books/core/textfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using namespace sora;
using Status = HttpResult::Status;

namespace {

// Returns a marker instead of failing when the file is absent, so a failed comparison shows that
// the file was missing.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE in a void helper only returns from the helper, so the calling test goes on without
// the file.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct HttpTest : ::testing::Test {
    QTemporaryDir served;
    QTemporaryDir local;
    std::unique_ptr<soratest::LocalHttpServer> web;
    void SetUp() override {
        // "[DODar]\r\nVer=2083\r\n; ソラマメ" in Shift-JIS
        Write(served.filePath("set.ini"),
              EncodeCp932(QStringLiteral("[DODar]\r\nVer=2083\r\n; ソラマメ\r\n"), "set.ini"));
        // The bytes follow i*7 mod 251 (for example i=36 gives 252 mod 251 = 1), so a truncated or
        // shifted download cannot match the served file.
        QByteArray big;
        for (int i = 0; i < 300000; ++i)
            big.append(static_cast<char>(i * 7 % 251));
        Write(served.filePath("big.bin"), big);
        web = std::make_unique<soratest::LocalHttpServer>(served.path());
    }
};

} // namespace

TEST_F(HttpTest, TextFetchDecodesTheBodyAndFailuresGiveTheirMessage) {
    soratest::SilentServer silent;
    struct Case {
        QString url;
        Status status;
        QString error;
    } cases[] = {
        {web->url("set.ini"), Status::Ok, QString()},
        {web->url("missing.ini"), Status::OpenFailed, kHttpOpenError},
        {QStringLiteral("http://127.0.0.1:%1/set.ini").arg(soratest::ClosedPort()),
         Status::OpenFailed, kHttpOpenError},
        {QStringLiteral("not a url"), Status::OpenFailed, kHttpOpenError},
        {QStringLiteral("file:///etc/passwd"), Status::OpenFailed, kHttpOpenError},
        {web->url("broken"), Status::ReadFailed, kHttpReadError},
        {web->url("redirect?to=" + web->url("set.ini")), Status::Ok, QString()},
        {web->url("redirect?to=") +
             QStringLiteral("http://127.0.0.1:%1/set.ini").arg(soratest::ClosedPort()),
         Status::OpenFailed, kHttpOpenError},
        {silent.url("set.ini"), Status::OpenFailed, kHttpOpenError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // The second argument is a time-out in seconds, as the timing test below shows; 1 keeps
        // the silent-server case short.
        const HttpTextResult r = HttpGetText(c.url, 1);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.error, c.error);
        // On any failure the text must be empty, so a partial body from /broken is never handed
        // back.
        if (c.status == Status::Ok)
            EXPECT_EQ(r.text, QStringLiteral("[DODar]\r\nVer=2083\r\n; ソラマメ\r\n"));
        else
            EXPECT_TRUE(r.text.isEmpty());
    }
}

TEST_F(HttpTest, ASilentServerIsGivenUpAfterTheTimeOut) {
    soratest::SilentServer silent;
    QElapsedTimer clock;
    clock.start();
    const HttpTextResult r = HttpGetText(silent.url("set.ini"), 2);
    EXPECT_EQ(r.error, kHttpOpenError);
    // given up after about the two seconds configured, not libcurl's own minutes
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_LT(clock.elapsed(), 8000);
}

TEST_F(HttpTest, EveryRequestAsksTheServerItselfNotACache) {
    // No time-out is passed here, so the function's default applies.
    const HttpTextResult r = HttpGetText(web->url("echo-headers"));
    // detail carries more than the fixed error and is printed only if the request fails.
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    EXPECT_TRUE(r.text.contains("Cache-Control: no-cache", Qt::CaseInsensitive))
        << r.text.toStdString();
    EXPECT_TRUE(r.text.contains("Pragma: no-cache", Qt::CaseInsensitive));
}

TEST_F(HttpTest, DownloadReplacesTheFileOnlyWhenTheWholeBodyCame) {
    const QString target = local.filePath("got.bin");
    struct Case {
        QString path;
        bool cancel;
        Status status;
    } cases[] = {
        {"broken", false, Status::ReadFailed},
        {"missing.bin", false, Status::OpenFailed},
        {"big.bin", true, Status::Cancelled},
        {"big.bin", false, Status::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The target is refilled in every round, so each case starts from the old content that a
        // failed or cancelled download must leave untouched.
        Write(target, "old content");
        qint64 lastDone = -1, lastTotal = 0;
        const HttpResult r = DownloadFile(
            web->url(c.path), target,
            [&](qint64 done, qint64 total) {
                lastDone = done;
                lastTotal = total;
                // Returning false asks the download to stop; in the cancel case this happens on
                // the first callback that reports received bytes.
                return !(c.cancel && done > 0);
            },
            2);
        EXPECT_EQ(r.status, c.status);
        // Cancellation is a status without an error message, unlike open and read failures.
        EXPECT_EQ(r.error.isEmpty(), c.status == Status::Ok || c.status == Status::Cancelled);
        EXPECT_EQ(ReadAll(target),
                  c.status == Status::Ok ? ReadAll(served.filePath("big.bin")) : "old content");
        // no temporary file is left beside the target
        EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"got.bin"});
        if (c.status == Status::Ok) {
            // The last progress call reports the whole size, 300000 bytes, as both done and total.
            EXPECT_EQ(lastDone, 300000);
            EXPECT_EQ(lastTotal, 300000);
        }
    }
}

TEST_F(HttpTest, ADownloadIntoAFolderThatCannotBeWrittenIsAReadError) {
    // The missing folder fails on the local side, yet it is reported as a read failure with the
    // read message, not as an open failure.
    const HttpResult r = DownloadFile(web->url("big.bin"), local.filePath("no/such/folder/x.bin"));
    EXPECT_EQ(r.status, Status::ReadFailed);
    EXPECT_EQ(r.error, kHttpReadError);
}
