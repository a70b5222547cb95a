#include "maintenance/core/recovery.h"

#include "books/core/context.h"
#include "books/core/fileops.h"
#include "books/core/textfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace sora {

namespace {

const QString kRestore = QStringLiteral("リストア");
const QString kRenewal = QStringLiteral("年次更新");
const QString kCancel = QStringLiteral("年次更新の取り消し");
const QString kTransfer = QStringLiteral("データ管理のコピー");
const QString kRepair = QStringLiteral("データ最適化の修復");

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

bool exists(const QString& path) {
    return QFileInfo::exists(path);
}

// The data set names "KankyoSet.ini" gives its periods (the key "データ" of the period sections),
// read as plain lines so that settings the start-up would refuse still tell.
QSet<QString> registeredNames(const AppContext& ctx) {
    QSet<QString> out;
    const QString key = QStringLiteral("データ=");
    try {
        for (const QString& line : ReadTextLines(ctx.path(files::KankyoSet)))
            if (line.startsWith(key))
                out.insert(line.mid(key.size()).trimmed());
    } catch (const std::exception&) {
        // Settings that cannot be read register nothing: no cancelled data set goes back.
    }
    return out;
}

class Recovery {
public:
    explicit Recovery(AppContext& ctx) : ctx_(ctx), registered_(registeredNames(ctx)) {}

    QStringList lines;

    // A hidden folder (or file) that belongs to one of the operations, never a registered data
    // set that happens to have such a name.
    bool isLeftover(const QString& name) const { return !registered_.contains(name); }
    bool registered(const QString& name) const { return registered_.contains(name); }

    // An old folder (or file) back into its empty place.
    void putBack(const QString& op, const QString& from, const QString& to) {
        if (QDir().rename(from, to))
            lines << QStringLiteral("前回の%1が途中で止まっていたため、%2 を %3 に戻しました")
                         .arg(op, shown(from), shown(to));
        else
            failed(from, to);
    }
    // An old folder whose place holds newer data, kept below "DataBak/<group>/<stamp>/<leaf>".
    void keepAside(const QString& op, const QString& from, const QString& group,
                   const QString& leaf) {
        const QString stamped = KeepAsideFolder(ctx_, group);
        const QString to = QDir(stamped).filePath(leaf);
        try {
            ForceFolder(stamped);
        } catch (const FileError&) {
        }
        if (QDir().rename(from, to))
            lines << QStringLiteral("前回の%1で置き換えた前のデータ %2 を %3 に移しました")
                         .arg(op, shown(from), shown(to));
        else
            failed(from, to);
    }
    // A new folder whose switch never happened: removed when its place holds the books, else
    // left for the user to look at.
    void dropNew(const QString& op, const QString& folder, const QString& place) {
        if (!exists(place)) {
            lines << QStringLiteral("前回の%1の作りかけのフォルダ %2 は、%3 がないため残しました")
                         .arg(op, shown(folder), shown(place));
            return;
        }
        if (DeleteFiles(folder))
            lines << QStringLiteral("前回の%1の作りかけのフォルダ %2 を削除しました")
                         .arg(op, shown(folder));
        else
            lines << QStringLiteral("前回の%1の作りかけのフォルダ %2 を削除できませんでした")
                         .arg(op, shown(folder));
    }

private:
    void failed(const QString& from, const QString& to) {
        lines << QStringLiteral("%1 を %2 に移せませんでした。フォルダを確かめてください")
                     .arg(shown(from), shown(to));
    }

    AppContext& ctx_;
    QSet<QString> registered_;
};

QString after(const QString& name, const QString& prefix) {
    return name.startsWith(prefix) ? name.mid(prefix.size()) : QString();
}

// A table file a repair renamed aside ("<Table>.damaged-<stamp>") goes back when "<Table>.dat"
// has gone; the rebuilt file ("<Table>.repairing") is made again from it by the next repair.
void recoverRepairs(Recovery& r, const QString& folder) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.repairing")}, QDir::Files)) {
        const QString table = name.chopped(QStringLiteral(".repairing").size());
        const QString file = FindPath(folder, table + QStringLiteral(".dat"));
        if (!exists(file)) {
            QStringList kept =
                dir.entryList({table + QStringLiteral(".damaged-*")}, QDir::Files, QDir::Name);
            kept.removeIf([](const QString& n) { return n.endsWith(QLatin1String("-journal")); });
            if (kept.isEmpty())
                continue; // the rebuilt file may be all there is: left alone
            const QString damaged = dir.filePath(kept.last());
            if (exists(damaged + QStringLiteral("-journal")))
                QFile::rename(damaged + QStringLiteral("-journal"),
                              file + QStringLiteral("-journal"));
            r.putBack(kRepair, damaged, file);
        }
        if (exists(file) && QFile::remove(dir.filePath(name)))
            r.lines << QStringLiteral("前回の%1の作りかけのファイル %2 を削除しました")
                           .arg(kRepair, shown(dir.filePath(name)));
    }
}

} // namespace

QString KeepAsideFolder(const AppContext& ctx, const QString& group) {
    const QString root =
        QDir(ctx.appDir()).filePath(files::DataBakFolder + QLatin1Char('/') + group);
    const QDateTime now = QDateTime::currentDateTime();
    QString stamped = QDir(root).filePath(now.toString(QStringLiteral("yyyyMMddHHmm")));
    if (exists(stamped))
        stamped = QDir(root).filePath(now.toString(QStringLiteral("yyyyMMddHHmmss")));
    for (int n = 2; exists(stamped); ++n)
        stamped = QDir(root).filePath(now.toString(QStringLiteral("yyyyMMddHHmmss")) +
                                      QStringLiteral("_%1").arg(n));
    return stamped;
}

QStringList RecoverInterruptedWork(AppContext& ctx) {
    Recovery r(ctx);
    const QDir app(ctx.appDir());
    const QString dat = app.filePath(files::DatFolder);
    const QString dic = app.filePath(files::DicFolder);
    const auto inApp = [&app](const QString& name) { return app.filePath(name); };

    // 1. The folders moved aside, first those of the whole data folder (the transfer), then the
    // data sets' and the dictionary's: back into an empty place, else kept.
    const struct {
        QString name, place, op, group;
    } whole[] = {
        {QStringLiteral(".transfer-old-dat"), dat, kTransfer, files::DatFolder},
        {QStringLiteral(".transfer-old-dic"), dic, kTransfer, files::DicFolder},
        {QStringLiteral(".restore-old-dic"), dic, kRestore, files::DicFolder},
    };
    for (const auto& w : whole) {
        const QString folder = inApp(w.name);
        if (!QFileInfo(folder).isDir())
            continue;
        if (!exists(w.place))
            r.putBack(w.op, folder, w.place);
        else
            r.keepAside(w.op, folder, w.group, QFileInfo(w.place).fileName());
    }
    const QString restoreOld = QStringLiteral(".restore-old-");
    const QString cancel = QStringLiteral(".cancel-");
    for (const QString& name : ListFolder(dat)) {
        const QString folder = QDir(dat).filePath(name);
        if (!r.isLeftover(name) || !QFileInfo(folder).isDir())
            continue;
        QString set = after(name, restoreOld);
        const bool restored = !set.isEmpty();
        if (!restored)
            set = after(name, cancel);
        if (set.isEmpty() || !IsSafeDataSetName(set))
            continue;
        const QString place = QDir(dat).filePath(set);
        // A cancelled data set goes back only while the settings still name it (the cancel
        // was not recorded); once they do not, it belongs among the kept data.
        if (!exists(place) && (restored || r.registered(set)))
            r.putBack(restored ? kRestore : kCancel, folder, place);
        else
            r.keepAside(restored ? kRestore : kCancel, folder, set, files::DatFolder);
    }

    // 2. The new folders whose switch never happened (copies of what still exists elsewhere).
    const QString restoreNew = QStringLiteral(".restore-");
    const QString staging = QStringLiteral(".new-");
    for (const QString& name : ListFolder(dat)) {
        const QString folder = QDir(dat).filePath(name);
        if (!r.isLeftover(name) || !QFileInfo(folder).isDir() || name.startsWith(restoreOld))
            continue;
        const QString restoredSet = after(name, restoreNew);
        const QString newSet = after(name, staging);
        if (!restoredSet.isEmpty() && IsSafeDataSetName(restoredSet))
            r.dropNew(kRestore, folder, QDir(dat).filePath(restoredSet));
        else if (!newSet.isEmpty() && IsSafeDataSetName(newSet))
            // A data set being made is renamed to its name when complete: one still under
            // this name was never switched in, whatever its place holds.
            r.lines << (DeleteFiles(folder)
                            ? QStringLiteral("前回の%1の作りかけのフォルダ %2 を削除しました")
                            : QStringLiteral(
                                  "前回の%1の作りかけのフォルダ %2 を削除できませんでした"))
                           .arg(kRenewal, shown(folder));
    }
    const struct {
        QString name, place, op;
    } fresh[] = {
        {QStringLiteral(".restore-dic"), dic, kRestore},
        {QStringLiteral(".transfer-dat"), dat, kTransfer},
        {QStringLiteral(".transfer-dic"), dic, kTransfer},
    };
    for (const auto& f : fresh)
        if (QFileInfo(inApp(f.name)).isDir())
            r.dropNew(f.op, inApp(f.name), f.place);

    // 3. The repairs of single table files.
    for (const QString& name : ListFolder(dat)) {
        const QString folder = QDir(dat).filePath(name);
        if (!name.startsWith(QLatin1Char('.')) && QFileInfo(folder).isDir())
            recoverRepairs(r, folder);
    }
    return r.lines;
}

} // namespace sora
