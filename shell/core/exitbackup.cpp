#include "shell/core/exitbackup.h"

#include "books/core/context.h"
#include "books/core/fileops.h"
#include "maintenance/core/backup.h"

#include <QDir>
#include <QFileInfo>

namespace sora {

// Ends the session before anything is copied. In per-day mode it checks for a folder named by
// today's date before backing up.
bool AutoBackupOnExit(AppContext& ctx, const QDateTime& now) {
    ctx.books.endSession();
    if (!ctx.Seti.AutoBackupOn || ctx.Seti.PeriodStart == 0)
        return true;
    const QString root = ctx.path(files::AutoBackupFolder);
    if (ctx.Seti.AutoBackupPerDay) {
        const QString today = QDir(BackupSetFolder(root, ctx.Seti.DataSetName))
                                  .filePath(now.toString(QStringLiteral("yyyyMMdd")));
        // The folder name is `now` formatted as yyyyMMdd, inside the data set's backup set folder.
        if (QFileInfo::exists(today)) {
            switch (ctx.prompter().ask(QStringLiteral("同じ日付がありますが、上書きしますか"),
                                       QStringLiteral("確認"), Buttons::YesNoCancel)) {
            case Answer::Cancel:
                // Cancel reopens the session ended above, because the main window stays open.
                ctx.books.ensureActive();
                return false;
            case Answer::Yes:
                DeleteFiles(today);
                break;
            // No, or any other answer, closes without a backup.
            default:
                return true;
            }
        }
    }
    BackupDataSet(ctx, root, false, now);
    return true;
}

} // namespace sora
