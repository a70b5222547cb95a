// The maintenance windows of the table check and repair, the journal tidy-up and the data
// transfer, driven without a user: the check and repair pages, the tidy-up's choices, the drive
// list of the transfer with a folder standing in for a drive, and the corrected copy.
//
// With SORAMAME_SHOTS=DIR set it also saves pictures of every window into DIR.

#include "core/fixture.h"
#include "forms/offscreen_screen.h"

#include "books/core/context.h"
#include "books/core/textfile.h"
#include "maintenance/core/transfer.h"
#include "maintenance/forms/datakanri_form.h"
#include "maintenance/forms/datamente_form.h"
#include "maintenance/forms/tidy_form.h"
#include "maintenance/forms/usbdatakanri_form.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace sora;

namespace {

// Writes nothing unless SORAMAME_SHOTS is non-empty. Otherwise it creates the folder, shows the
// window, and runs pending events so the window is laid out before grab(). It saves the picture
// under the given name and hides the window again.
void saveShot(QWidget* window, const QString& name) {
    const QString dir = qEnvironmentVariable("SORAMAME_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    window->show();
    QCoreApplication::processEvents();
    window->grab().save(QDir(dir).filePath(name));
    window->hide();
}

// Inserts one journal row with debit and credit amounts of 100 each. The bound values follow the
// placeholders in order: del goes to DelChk, kind to FurikaeBetu, and date to Hizuke as a yyyymmdd
// integer. For example, addRow(f, 20240501, 1, 2) stores DelChk 1 and FurikaeBetu 2, and it runs
// just before the Trash offer is prepared.
void addRow(soratest::BooksFixture& f, int date, int del = 0, int kind = 0) {
    f.ctx.books.ExecSql(QStringLiteral("INSERT INTO SiwakeTable (PASSWORDCHK, DelChk, FurikaeBetu, "
                                       "Hizuke, Kari_KingakuC, Kasi_KingakuC) "
                                       "VALUES (0, ?, ?, ?, 100, 100)"),
                        {del, kind, date});
}

} // namespace

class RepairFormsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs cleanup after every test function. Passing an empty function clears the drive
    // lister set in transferToAndFromADrive, so it does not carry over to another test function.
    void cleanup() { SetDriveLister({}); }

    void checkAndRepairPages() {
        soratest::BooksFixture f;
        TdatamenteF form(f.ctx);
        QCOMPARE(form.windowTitle(), QStringLiteral("データメンテナンス"));
        QCOMPARE(form.pages()->tabText(0), QStringLiteral("データチェック"));
        QCOMPARE(form.pages()->tabText(1), QStringLiteral("データ修復"));
        // the table files, the first one chosen and described
        QListWidget* files = form.fileList();
        // Only the count's lower bound and the first file's name are fixed here. The first row is
        // selected and described when the form opens.
        QVERIFY(files->count() >= 6);
        QCOMPARE(files->currentRow(), 0);
        QCOMPARE(files->item(0)->text(), QStringLiteral("BumonBetuTable.dat"));
        QCOMPARE(form.descriptionLabel()->text(), QStringLiteral("部門別大分類のテーブル"));
        QVERIFY(!form.repairButton()->isEnabled());

        // Only the first line of the check's result list is compared, together with the closing
        // message.
        form.CheckClick();
        QCOMPARE(form.resultList()->item(0)->text(), QStringLiteral("BumonBetuTableデータは正常"));
        QCOMPARE(f.prompter.lastText(), QStringLiteral("完了しました"));

        // Exact matching must find exactly one KamokuTable.dat. Only that item is ticked, which is
        // what enables the repair button.
        const QList<QListWidgetItem*> kamoku =
            files->findItems("KamokuTable.dat", Qt::MatchExactly);
        QCOMPARE(kamoku.size(), 1);
        files->setCurrentItem(kamoku.first());
        QCOMPARE(form.descriptionLabel()->text(), QStringLiteral("科目別のテーブル"));
        kamoku.first()->setCheckState(Qt::Checked);
        QVERIFY(form.repairButton()->isEnabled());
        // The row count taken before the repair is compared with the count after it. Equal counts
        // mean the repair of a readable table loses no accounts.
        const qint64 accounts = f.ctx.books.QueryCount(QStringLiteral("SELECT * FROM KamokuTable"));
        form.RepairClick();
        QCOMPARE(f.prompter.lastText(), QStringLiteral("チェックのあるデータを修復しました。"));
        QVERIFY(form.repairReport()->toPlainText().contains(
            QStringLiteral("読めなかった行はありません")));
        QCOMPARE(f.ctx.books.QueryCount(QStringLiteral("SELECT * FROM KamokuTable")), accounts);
        QVERIFY(!form.repairButton()->isEnabled()); // the list is filled again, nothing ticked

        // One picture per tab, with each tab made current before its shot.
        form.pages()->setCurrentIndex(0);
        saveShot(&form, QStringLiteral("datamente_check.png"));
        form.pages()->setCurrentIndex(1);
        saveShot(&form, QStringLiteral("datamente_repair.png"));
    }

    void tidyUpChoices() {
        soratest::BooksFixture f;
        f.ctx.Seti.LatestPeriod = false;
        addRow(f, 20240301);
        addRow(f, 20250501);
        // The test needs an offer before building the form, because dereferencing an empty
        // optional would be undefined.
        const std::optional<TidyOffer> offer = PrepareTidyUp(f.ctx, TidyMode::OutsidePeriod);
        QVERIFY(offer);
        TSiwakeDataKanriF form(f.ctx, *offer);
        QCOMPARE(form.windowTitle(), QStringLiteral("会計期間外の不要データの整理"));
        QVERIFY(!form.firstBox()->isHidden());
        QVERIFY(!form.secondBox()->isHidden());
        // The decide button stays disabled until a box is picked. Clicking the second box enables
        // it, and the pushed Yes answers the question that deciding asks.
        QVERIFY(!form.decideButton()->isEnabled());
        saveShot(&form, QStringLiteral("tidy_outside.png"));
        form.secondBox()->click();
        QVERIFY(form.decideButton()->isEnabled());
        f.prompter.push(Answer::Yes);
        form.decideButton()->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // After the second choice, the row dated 20250501 is gone and the row dated 20240301
        // remains.
        QCOMPARE(f.ctx.books.QueryCount(
                     QStringLiteral("SELECT * FROM SiwakeTable WHERE Hizuke=20250501")),
                 0);
        QCOMPARE(f.ctx.books.QueryCount(
                     QStringLiteral("SELECT * FROM SiwakeTable WHERE Hizuke=20240301")),
                 1);

        addRow(f, 20240501, 1, 2);
        const std::optional<TidyOffer> trash = PrepareTidyUp(f.ctx, TidyMode::Trash);
        QVERIFY(trash);
        TSiwakeDataKanriF trashForm(f.ctx, *trash);
        QCOMPARE(trashForm.windowTitle(), QStringLiteral("不要ゴミ箱の整理"));
        // In trash mode the first box is hidden, and the second box carries the empty-the-trash
        // text.
        QVERIFY(trashForm.firstBox()->isHidden());
        QCOMPARE(trashForm.secondBox()->text(), QStringLiteral("伝票ゴミ箱を空にする"));
        saveShot(&trashForm, QStringLiteral("tidy_trash.png"));
    }

    void transferToAndFromADrive() {
        soratest::BooksFixture f;
        // Writes a settings file with a single section line in CP932. The corrected copy later
        // shows this line without its CRLF, and saving appends the edit after a CRLF.
        WriteFileSafely(f.ctx.path(files::KankyoSet), EncodeCp932("[会計期間]\r\n", "x"));
        QTemporaryDir empty, usb;
        // Two temporary folders are listed as drives, and the grid rows follow the list order:
        // EMPTY is row 0 and STICK is row 1.
        const QVector<RemovableDrive> drives{{"EMPTY", empty.path()}, {"STICK", usb.path()}};
        // The lambda captures the drive list by value, so the lister stays valid after this scope.
        SetDriveLister([drives] { return drives; });
        TdatakanriF form(f.ctx);
        QTableWidget* grid = form.driveGrid();
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("STICKドライブ"));
        // The drive grid stays hidden until a direction is chosen.
        QVERIFY(grid->isHidden());
        saveShot(&form, QStringLiteral("datakanri_start.png"));

        // from a drive without a transfer copy: the tick is refused
        form.fromDriveButton()->setChecked(true);
        QCOMPARE(form.arrowLabel()->text(), QStringLiteral("←"));
        QVERIFY(!grid->isHidden());
        // When copying from a drive, ticking a drive with no transfer copy is undone and
        // explained. Nothing is selected afterwards, so the run panel stays hidden.
        grid->item(1, 0)->setCheckState(Qt::Checked);
        QCOMPARE(grid->item(1, 0)->checkState(), Qt::Unchecked);
        QVERIFY(f.prompter.lastText().startsWith(
            QStringLiteral("このドライブにはソラマメ会計のデータがありません")));
        QCOMPARE(form.selectedDrive(), -1);
        QVERIFY(form.runPanel()->isHidden());

        // to the drive: one tick at a time
        form.toDriveButton()->setChecked(true);
        QCOMPARE(form.arrowLabel()->text(), QStringLiteral("→"));
        // Ticking row 1 after row 0 clears row 0, which leaves STICK as the only selection.
        grid->item(0, 0)->setCheckState(Qt::Checked);
        grid->item(1, 0)->setCheckState(Qt::Checked);
        QCOMPARE(grid->item(0, 0)->checkState(), Qt::Unchecked);
        QCOMPARE(form.selectedDrive(), 1);
        QVERIFY(!form.runPanel()->isHidden());
        saveShot(&form, QStringLiteral("datakanri_to_drive.png"));
        // Yes answers the copy question. Afterwards STICK holds a transfer copy, which the earlier
        // refusal showed it lacked.
        f.prompter.push(Answer::Yes);
        form.RunClick();
        QCOMPARE(f.prompter.lastText(), QStringLiteral("USBにコピーが完了しました。"));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(HoldsTransferCopy(drives.at(1)));

        // the corrected copy opens the handed-over drive by its timer
        TUsbdatakanriF usbForm(f.ctx, usb.path());
        // The work panel is hidden at construction and shown by the form's timer. QTRY_VERIFY
        // keeps running the event loop until that happens.
        QVERIFY(usbForm.workPanel()->isHidden());
        QTRY_VERIFY(!usbForm.workPanel()->isHidden());
        QCOMPARE(usbForm.settingsMemo()->toPlainText(), QStringLiteral("[会計期間]"));
        QVERIFY(usbForm.settingsMemo()->isReadOnly());
        QVERIFY(!usbForm.saveButton()->isEnabled());
        // The memo starts read-only with saving disabled. EditClick unlocks it, and appending text
        // then enables the save button.
        usbForm.EditClick();
        QVERIFY(!usbForm.settingsMemo()->isReadOnly());
        usbForm.settingsMemo()->appendPlainText(QStringLiteral("会期=1"));
        QVERIFY(usbForm.saveButton()->isEnabled());
        QCOMPARE(usbForm.folderTree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("2024"));
        saveShot(&usbForm, QStringLiteral("usbdatakanri.png"));
        f.prompter.push(Answer::Yes);
        usbForm.SaveClick();
        // The saved settings are the memo's lines joined with CRLF.
        QCOMPARE(ReadWorkingSettings(usbForm.workingFolder()),
                 QStringLiteral("[会計期間]\r\n会期=1"));
    }
};

// QTest::qExec runs each private slot in turn, calling cleanup after each one, and returns the
// number of failures as the exit status.
int main(int argc, char** argv) {
    soratest::UseOffscreenScreen(1280, 900);
    QApplication app(argc, argv);
    RepairFormsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "repair_forms_test.moc"
