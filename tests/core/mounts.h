#pragma once
// Read-only folders and full disks for tests, made with mounts (the tests run as root, and root
// writes into folders whatever their permissions). A test whose mount is refused skips itself:
//
//   soratest::Mount ro = soratest::Mount::readOnlyView(folder);
//   if (!ro.ok()) GTEST_SKIP() << ro.why();
//   … ro.path() is the folder's contents, read-only …
//
// The mount is undone when the object goes.

#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace soratest {

class Mount {
public:
    // A read-only view of an existing folder (a bind mount).
    static Mount readOnlyView(const QString& folder) {
        Mount m;
        m.run({QStringLiteral("--bind"), QStringLiteral("-o"), QStringLiteral("ro"), folder});
        return m;
    }
    // An empty file system of the given size in KiB (a tmpfs), to fill up.
    static Mount smallDisk(int kib) {
        Mount m;
        m.run({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
               QStringLiteral("size=%1k").arg(kib), QStringLiteral("tmpfs")});
        return m;
    }

    Mount(Mount&& other) noexcept
        : target_(std::move(other.target_)), mounted_(other.mounted_), why_(other.why_) {
        other.mounted_ = false;
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;
    Mount& operator=(Mount&&) = delete;
    ~Mount() {
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {target_->path()});
    }

    bool ok() const { return mounted_; }
    QString why() const { return why_; }
    QString path() const { return target_->path(); }

private:
    Mount() : target_(std::make_unique<QTemporaryDir>()) {}

    void run(QStringList args) {
        args << target_->path();
        QProcess p;
        p.start(QStringLiteral("mount"), args);
        if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            why_ = QStringLiteral("mount refused: ") +
                   QString::fromLocal8Bit(p.readAllStandardError());
            return;
        }
        mounted_ = true;
    }

    std::unique_ptr<QTemporaryDir> target_;
    bool mounted_ = false;
    QString why_;
};

} // namespace soratest
