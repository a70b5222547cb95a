// The maintenance form: its pages, the data selection, the manual backup and the restore form,
// driven with scripted answers.

#include "core/fixture.h"
#include "core/two_periods.h"

#include "books/core/ini.h"
#include "books/core/textfile.h"
#include "maintenance/core/backup.h"
#include "maintenance/forms/backup_page.h"
#include "maintenance/forms/dataselect_page.h"
#include "maintenance/forms/maintenance_form.h"
#include "maintenance/forms/restore_form.h"
#include "shell/core/startup.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace sora;

namespace {

// The two fiscal periods of soratest::StartTwoPeriods: 2024 (closed) and 2025 (the newest and
// current), each with one journal row.
struct TwoPeriods {
    // Members are built in declaration order, so the folder and prompter exist before ctx uses
    // them and outlive it when the struct is destroyed.
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    std::unique_ptr<AppContext> ctx;

    TwoPeriods() : ctx(soratest::StartTwoPeriods(dir.path(), prompter, false)) {
        // Set after the start-up; the backup page later shows this name and ends its root folder
        // with it.
        ctx->Seti.OrgName2 = QStringLiteral("そらまめの会");
        // Cleared so that prompts counted in the slots come from the forms alone.
        prompter.clear();
    }
    // Counts journal rows with PASSWORDCHK 0; the backup slot uses it to see the delete take
    // effect and the restore bring the single row back.
    qint64 rows() {
        return ctx->books.db().count(
            QStringLiteral("SELECT 1 FROM SiwakeTable WHERE PASSWORDCHK=0"));
    }
};

} // namespace

class MaintenanceFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagesAndFirstActivation() {
        TwoPeriods t;
        // The form is only built here; its first activation happens on showing or through
        // activateOnce.
        TMente1F form(*t.ctx);
        QCOMPARE(form.windowTitle(), QStringLiteral("メンテナンス"));
        QTabWidget* pages = form.pages();
        QCOMPARE(pages->count(), 4);
        const QStringList captions{"バックアップ", "バージョンアップ", "年次更新", "データ選択"};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(pages->tabText(i), captions.at(i));
        // The form opens on the data-selection page, and the version-up page is disabled.
        QCOMPARE(pages->currentIndex(), int(TMente1F::DataSelectPageIndex));
        QVERIFY(!pages->isTabEnabled(TMente1F::VersionUpPageIndex));
        QCOMPARE(form.helpButton()->toolTip(), QStringLiteral("ヘルプを開く"));
        const QList<QAction*> menus = form.findChild<QMenuBar*>()->actions();
        QCOMPARE(menus.first()->text(), QStringLiteral("ファイル(&F)"));
        QCOMPARE(menus.first()->menu()->actions().first()->text(), QStringLiteral("終了(&X)"));

        form.show();
        // The period list is filled on the first showing through the event loop, so the slot polls
        // until both periods appear.
        QTRY_VERIFY(form.dataSelectPage()->periodList()->count() == 2);
        // The first opening sets the backup folder and says so, once.
        QCOMPARE(t.prompter.prompts().size(), 1);
        QVERIFY(t.prompter.lastText().startsWith(QStringLiteral("バックアップフォルダを")));
        BackupPage* backup = form.backupPage();
        QCOMPARE(backup->nameField()->text(), QStringLiteral("そらまめの会"));
        QVERIFY(backup->root().endsWith(QStringLiteral("/そらまめの会")));
        QVERIFY(backup->explanation()->toPlainText().startsWith(
            QStringLiteral("［手動バックアップ］")));
        QListWidget* periods = form.dataSelectPage()->periodList();
        QCOMPARE(periods->item(0)->text(),
                 QStringLiteral("2024年度  (2024年04月01日～2025年03月31日) ﾃﾞｰﾀﾊﾟｽ名2024"));
        // The check mark follows the current period: the newest (row 1) is checked and the closed
        // 2024 period is not.
        QCOMPARE(periods->item(1)->data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(periods->item(0)->data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    }

    void choosingAClosedPeriodLocksTheBackupButtons() {
        TwoPeriods t;
        TMente1F form(*t.ctx);
        // activateOnce runs the first activation without showing the form, and the prompter is
        // cleared after it so lastText below belongs to the selection.
        form.activateOnce();
        t.prompter.clear();
        BackupPage* backup = form.backupPage();
        QVERIFY(backup->backupButton()->isEnabled());
        QListWidget* periods = form.dataSelectPage()->periodList();
        periods->setCurrentRow(0);
        // Space checks the current row; choosing the closed period makes the data read-only,
        // switches DataSetName to "2024" and disables backup and restore, leaving one item
        // checked.
        QTest::keyClick(periods, Qt::Key_Space);
        QCOMPARE(t.prompter.lastText(),
                 QStringLiteral("前の会期に選択しましたのでデータの変更は出来なくなります"));
        QCOMPARE(periods->item(0)->data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(periods->item(1)->data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(t.ctx->Seti.DataSetName, QStringLiteral("2024"));
        QVERIFY(!t.ctx->Seti.DataEditable);
        QVERIFY(!backup->backupButton()->isEnabled());
        QVERIFY(!backup->restoreButton()->isEnabled());

        // A click on the centre of the newest period's row chooses it again, so both the mouse and
        // the key are covered.
        QTest::mouseClick(periods->viewport(), Qt::LeftButton, {},
                          periods->visualItemRect(periods->item(1)).center());
        QCOMPARE(t.prompter.lastText(), QStringLiteral("現在の会期を選択しました"));
        QVERIFY(t.ctx->Seti.DataEditable);
        QVERIFY(backup->backupButton()->isEnabled());
    }

    void backupThenRestoreThroughTheForms() {
        TwoPeriods t;
        TMente1F form(*t.ctx);
        form.activateOnce();
        BackupPage* backup = form.backupPage();
        int minute = 0;
        // The clock gives 09:minute on a fixed day, so the backup is named 202506010900; minute
        // stays 0, so a second backup gets the same name.
        backup->setClock([&minute] { return QDateTime(QDate(2025, 6, 1), QTime(9, minute)); });
        // Scripted answers are used in the order the questions come.
        t.prompter.push(Answer::Yes); // the missing folder is created
        t.prompter.push(Answer::Yes); // バックアップを実行しますか
        backup->BackupClick();
        QCOMPARE(t.prompter.lastText(), QStringLiteral("バックアップが完了しました"));
        QCOMPARE(backup->backupList()->count(), 1);
        QCOMPARE(backup->backupList()->currentItem()->data(Qt::UserRole).toString(),
                 QStringLiteral("202506010900"));
        QCOMPARE(backup->backupList()->currentItem()->text(),
                 QStringLiteral("2025年06月01日 09:00  [202506010900]"));
        QVERIFY(backup->explanation()->toPlainText().startsWith(QStringLiteral("ﾊﾞｯｸｱｯﾌﾟ先")));
        // the same minute again is refused
        backup->BackupClick();
        QCOMPARE(t.prompter.lastText(),
                 QStringLiteral("同じ日付時間があります、もう１分たってから実行してください"));
        QCOMPARE(backup->backupList()->count(), 1);

        // Deleting the journal rows lets the restore's effect show as the count going from 0 back
        // to 1.
        t.ctx->books.ExecSql(QStringLiteral("DELETE FROM SiwakeTable WHERE PASSWORDCHK=0"));
        QCOMPARE(t.rows(), 0);
        TRestoreF restore(*t.ctx);
        QCOMPARE(restore.windowTitle(), QStringLiteral("データのリストア"));
        QCOMPARE(restore.sourceBox()->currentText(), QStringLiteral("手動バックアップ"));
        QCOMPARE(restore.backupList()->count(), 1);
        // Index 1 is the automatic-backup source; none exist yet, so the list is empty and restore
        // is disabled.
        restore.sourceBox()->setCurrentIndex(1); // no automatic backup yet
        QCOMPARE(restore.backupList()->count(), 0);
        QVERIFY(!restore.restoreButton()->isEnabled());
        restore.sourceBox()->setCurrentIndex(0);
        restore.show();
        // One Yes for the restore question; the restore then accepts the dialog and the deleted
        // row returns.
        t.prompter.push(Answer::Yes);
        restore.RestoreClick();
        QCOMPARE(t.prompter.lastText(), QStringLiteral("リストアが完了しました"));
        QCOMPARE(restore.result(), int(QDialog::Accepted));
        QCOMPARE(t.rows(), 1);
    }
};

QTEST_MAIN(MaintenanceFormTest)
#include "maintenance_form_test.moc"
