// The page "年次更新" shows the periods and the proposal, follows the data selection, renews on
// a worker thread behind its progress window, and its cancel window takes the renewal back.
//
// With SORAMAME_SHOTS=DIR set it also saves pictures of the page and of the cancel window, each
// in a plain window of a treasurer's screen (1280 × 900), into DIR.

#include "core/fixture.h"
#include "forms/offscreen_screen.h"

#include "books/core/context.h"
#include "books/core/settings.h"
#include "books/forms/uifont.h"
#include "maintenance/core/renewal.h"
#include "maintenance/forms/renewal_page.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace sora;

namespace {

// Period 1 (2024-04-01 … 2025-03-31, data "2024") with balanced opening balances.
struct PageBooks : soratest::BooksFixture {
    PageBooks() {
        ctx.Seti.FiscalYear = 6;
        WriteInitialSettings(ctx, false);
        LoadSettings(ctx);
        loadCaches();
        ctx.books.db().exec("UPDATE KamokuTable SET KisyuKingaku_1=5000 WHERE Kamokuid=1");
        ctx.books.db().exec(
            "UPDATE KamokuTable SET KisyuKingaku_1=5000 WHERE KamokuName='正味財産'");
        loadCaches();
    }
};

// Saves a picture of a window when SORAMAME_SHOTS names a folder.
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

// The page in a plain window of a treasurer's screen.
struct PlainWindow {
    QWidget window;
    explicit PlainWindow(QWidget* page) {
        window.setWindowTitle(QStringLiteral("メンテナンス"));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(page);
        window.resize(1280, 900);
    }
};

} // namespace

class RenewalPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InstallJapaneseFonts(*qApp); }

    void showsThePeriodsAndFollowsTheDataSelection() {
        PageBooks b;
        RenewalPage page(b.ctx);
        page.setToday(QDate(2025, 4, 10));
        QCOMPARE(page.currentNameEdit()->text(), QStringLiteral("2024"));
        QVERIFY(page.currentNameEdit()->isReadOnly());
        QCOMPARE(page.newNameEdit()->text(), QStringLiteral("2025"));
        QVERIFY(page.memo()->toPlainText().contains(
            QStringLiteral("更新後の会計期間\n 2025年04月01日～2026年03月31日")));
        QVERIFY(page.runButton()->isEnabled());
        QVERIFY(!page.newNameEdit()->isReadOnly());
        QVERIFY(page.cancelButton()->isHidden()); // period 1 was never renewed

        // an older period chosen in the data selection: nothing can be run
        page.setEditable(false);
        QVERIFY(page.newNameEdit()->isReadOnly());
        QVERIFY(!page.runButton()->isEnabled());
        page.setEditable(true);
        QVERIFY(page.runButton()->isEnabled());
        // a name typed by the user stays while the data set stays
        page.newNameEdit()->setText(QStringLiteral("第7期"));
        page.refresh();
        QCOMPARE(page.newNameEdit()->text(), QStringLiteral("第7期"));
    }

    void renewsAndCancelsBehindItsWindows() {
        PageBooks b;
        ScriptedPrompter& p = b.prompter;
        RenewalPage page(b.ctx);
        page.setToday(QDate(2025, 4, 10));
        QSignalSpy renewed(&page, &RenewalPage::renewed);
        QSignalSpy cancelled(&page, &RenewalPage::renewalCancelled);
        p.push(Answer::Yes);
        QTest::mouseClick(page.runButton(), Qt::LeftButton);
        QCOMPARE(renewed.count(), 1);
        QCOMPARE(p.lastText(),
                 QStringLiteral("開始年月日 2025年04月01日(会期2)に更新が完了しました"));
        QCOMPARE(b.ctx.Seti.CurrentPeriod, 2);
        QCOMPARE(b.ctx.Seti.DataSetName, QStringLiteral("2025"));
        QCOMPARE(page.currentNameEdit()->text(), QStringLiteral("2025"));
        QCOMPARE(page.newNameEdit()->text(), QStringLiteral("2026"));
        QVERIFY(!page.cancelButton()->isHidden()); // the first month of the renewed period

        // the cancel window: the settings, the data folders and what it does
        QDir().mkpath(b.dir.filePath("dat/.hidden"));
        RenewalCancelDialog dialog(b.ctx, QDate(2025, 4, 10));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("年度更新のキャンセル"));
        QVERIFY(dialog.settingsMemo()->toPlainText().contains(QStringLiteral("[2]")));
        QStringList folders;
        for (int i = 0; i < dialog.folderList()->count(); ++i)
            folders << dialog.folderList()->item(i)->text();
        QCOMPARE(folders, (QStringList{"[2024]", "[2025]"}));
        const QStringList lines = dialog.instructions()->toPlainText().split('\n');
        QCOMPARE(lines.size(), 14);
        QCOMPARE(lines.first(), QStringLiteral("年度更新をやり直すには新しく出来た"));
        QCOMPARE(lines.at(3), QString());
        QCOMPARE(lines.last(), QStringLiteral("編集後年度更新を実行してください。"));
        saveShot(&dialog, QStringLiteral("renewal_cancel.png"));

        p.push(Answer::Yes);
        dialog.RunClick();
        QVERIFY(dialog.cancelDone());
        QCOMPARE(b.ctx.Seti.CurrentPeriod, 1);
        QVERIFY(!dialog.settingsMemo()->toPlainText().contains(QStringLiteral("[2]")));
        QCOMPARE(cancelled.count(), 0); // the page tells only when its own button opened it
    }

    void aFailedRenewalIsToldAndChangesNothing() {
        PageBooks b;
        RenewalPage page(b.ctx);
        page.setToday(QDate(2025, 4, 10));
        QSignalSpy renewed(&page, &RenewalPage::renewed);
        SetRenewalFault([](const QString& step) {
            if (step == QLatin1String("settings"))
                throw std::runtime_error("書き込めません");
        });
        b.prompter.push(Answer::Yes);
        QTest::mouseClick(page.runButton(), Qt::LeftButton);
        SetRenewalFault({});
        QCOMPARE(renewed.count(), 0);
        QCOMPARE(b.prompter.prompts().last().caption, QStringLiteral("エラー"));
        QVERIFY(b.prompter.lastText().startsWith(QStringLiteral("書き込めません")));
        QCOMPARE(b.ctx.Seti.CurrentPeriod, 1);
        QCOMPARE(page.currentNameEdit()->text(), QStringLiteral("2024"));
        QVERIFY(!QFileInfo::exists(b.dir.filePath("dat/2025")));
    }

    void pictures() {
        if (qEnvironmentVariable("SORAMAME_SHOTS").isEmpty())
            QSKIP("SORAMAME_SHOTS not set");
        PageBooks b;
        auto* page = new RenewalPage(b.ctx);
        PlainWindow w(page);
        page->setToday(QDate(2025, 4, 10));
        saveShot(&w.window, QStringLiteral("renewal_page.png"));
        page->setEditable(false);
        saveShot(&w.window, QStringLiteral("renewal_page_readonly.png"));
    }
};

int main(int argc, char** argv) {
    soratest::UseOffscreenScreen(1280, 900);
    QApplication app(argc, argv);
    RenewalPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "renewal_page_test.moc"
