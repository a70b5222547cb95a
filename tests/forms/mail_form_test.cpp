// The contact form, the order form and the order's confirmation window: the check list, the send
// on its worker thread against a local SMTP server and a server that never answers (the window
// stays usable, the time-out and the cancel end the wait), the order form built from a
// definition, and the confirmation's mail. With SORAMAME_SHOTS=DIR set it saves pictures of the
// three windows on a 1280 × 900 screen.

#include "core/smtp_server.h"
#include "forms/offscreen_screen.h"

#include "books/core/context.h"
#include "books/core/ini.h"
#include "books/core/textfile.h"
#include "online/core/onlinesettings.h"
#include "online/forms/mail_form.h"
#include "online/forms/order_confirm_form.h"
#include "online/forms/order_form.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace sora;

namespace {

// The order definition as ParseOrderDefinition reads it: field keys, captions, then products, each
// with kinds and a and b price lines. The summary checks below show their use. For a, 10000 + 1000
// + 300 gives 11,300. For b of product two, 30000 + 3000 gives 33,000, and adding 500 gives
// 33,500.
const QStringList kDefinition{
    "[ソラマメ会計]",
    "項目=hojin,namae,furigana,tel,postcode,jyusyo,mail,syu1,syu2,pay,memo,naiyou",
    "項目名=団体名,ご担当者,フリガナ,電話番号,郵便番号,住所,メール,商品,区分,支払方法,備考,金額",
    "①=①ソラマメ会計 スタンダード版",
    "1:個人",
    "a=10000,1000,300",
    "b=10000,1000,500",
    "2:団体",
    "a=20000,2000,300",
    "b=20000,2000,500",
    "②=②ソラマメ会計 ネットワーク版",
    "1:個人",
    "a=30000,3000,300",
    "b=30000,3000,500",
    "[END]",
};

// A temporary folder laid out as the forms expect. ctx is declared after dir and prompter so that
// both exist when it is built from them.
struct Folder {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    AppContext ctx{dir.path(), &prompter};

    Folder() {
        ctx.Seti.OrgName2 = "NPO法人そらまめ";
        // Two data-set folders, each with a SiwakeTable.dat, become list entries after the first
        // item "添付しない"; the tests check "2024" at index 2.
        for (const char* set : {"2023", "2024"}) {
            QDir().mkpath(dir.filePath(QString("dat/") + set));
            WriteTextLines(dir.filePath(QString("dat/") + set + "/SiwakeTable.dat"), {set});
        }
        WriteTextLines(dir.filePath("KankyoSet.ini"), {"[会計セット]"});
        // The stored OS value 4 is what the contact form shows as WindowXp.
        WriteIniValues(ctx.path(files::Haset), kContactSection,
                       {{"Name", "豆田 花子"}, {"Mail", "hanako@example.jp"}, {"OS", "4"}});
    }
    // Writes the server, support address, time-out and port into CkSet, and the contact port
    // separately. Calling it again overwrites them, which the time-out loop relies on.
    void useServer(int port, int timeout) {
        WriteIniValues(ctx.path(files::CkSet), kOnlineSection,
                       {{"MailServer", "127.0.0.1"},
                        {"SupportAddress", "help@example.jp"},
                        {"TimeOut", QString::number(timeout)},
                        {"OrderPort", QString::number(port)}});
        WriteContactPort(ctx, QString::number(port));
    }
};

// Reads the list's check states in item order, so one comparison can cover the whole list.
QVector<bool> Checks(const QListWidget* list) {
    QVector<bool> out;
    for (int i = 0; i < list->count(); ++i)
        out << (list->item(i)->checkState() == Qt::Checked);
    return out;
}

void Shot(QWidget* w, const char* name) {
    // Without SORAMAME_SHOTS no picture is taken.
    const QString folder = qEnvironmentVariable("SORAMAME_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QTest::qWait(100); // laid out and painted as the user sees it
    // A failed save marks the test failed, but QVERIFY returns only from this helper.
    QVERIFY(w->grab().save(QDir(folder).filePath(name)));
}

} // namespace

class MailFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The first item excludes the others: checking a data set unchecks it, data sets can be
    // checked together, checking it clears them, and unchecking it alone leaves it checked.
    void contactFormShowsTheEntriesAndKeepsTheChecksExclusive() {
        Folder f;
        TMailF form(f.ctx);
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("開発元に問い合わせ"));
        QCOMPARE(form.nameEdit()->text(), QStringLiteral("豆田 花子"));
        QCOMPARE(form.systemBox()->currentText(), QStringLiteral("WindowXp"));
        QListWidget* list = form.dataList();
        QCOMPARE(list->item(0)->text(), QStringLiteral("添付しない"));
        QCOMPARE(list->item(2)->text(), QStringLiteral("2024"));
        QCOMPARE(Checks(list), QVector<bool>({true, false, false}));
        // Cancel is enabled only while a send is running.
        QVERIFY(!form.cancelButton()->isEnabled());

        list->item(2)->setCheckState(Qt::Checked);
        QCOMPARE(Checks(list), QVector<bool>({false, false, true}));
        list->item(1)->setCheckState(Qt::Checked);
        QCOMPARE(Checks(list), QVector<bool>({false, true, true}));
        list->item(0)->setCheckState(Qt::Checked);
        QCOMPARE(Checks(list), QVector<bool>({true, false, false}));
        list->item(0)->setCheckState(Qt::Unchecked);
        QCOMPARE(Checks(list), QVector<bool>({true, false, false}));
        form.subjectEdit()->setText("データの件");
        form.textEdit()->setPlainText(
            "いつもお世話になっております。\n決算の操作について質問です。");
        list->item(2)->setCheckState(Qt::Checked);
        Shot(&form, "contact.png");
    }

    void contactMailGoesOutAndTheFormCloses() {
        soratest::LocalSmtpServer smtp;
        Folder f;
        f.useServer(smtp.port(), 10);
        TMailF form(f.ctx);
        form.show();
        form.subjectEdit()->setText("質問");
        form.textEdit()->setPlainText("本文");
        form.dataList()->item(2)->setCheckState(Qt::Checked);
        f.prompter.push(Answer::Yes);
        // The queued Yes answers the question about sending the data; the send then runs on its
        // worker thread.
        QTest::mouseClick(form.sendButton(), Qt::LeftButton);
        QCOMPARE(f.prompter.prompts().first().text, QStringLiteral("データを開発元に送りますか"));
        // QTRY keeps the event loop running for up to 20 seconds, so the worker's completion can
        // reach the form.
        QTRY_VERIFY_WITH_TIMEOUT(!form.sending(), 20000);
        QCOMPARE(f.prompter.lastText(), QStringLiteral("メールの送信が完了しました"));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        const QJsonObject m = smtp.message(1);
        QCOMPARE(m["headers"].toObject()["Subject"].toString(), QStringLiteral("質問"));
        const QJsonArray parts = m["parts"].toArray();
        // The first part ends with the OS line and the body; the checked data set goes out as
        // 2024.cab, followed by KankyoSet.ini.
        QVERIFY(soratest::PartText(parts[0]).endsWith("OS WindowXp\n本文\n"));
        QCOMPARE(parts[1].toObject()["filename"].toString(), QStringLiteral("2024.cab"));
        QCOMPARE(parts[2].toObject()["filename"].toString(), QStringLiteral("KankyoSet.ini"));
    }

    void aSilentServerNeitherFreezesNorClosesTheForm() {
        soratest::SilentServer silent; // takes connections and never greets
        Folder f;
        f.useServer(silent.port(), 2);
        TMailF form(f.ctx);
        form.show();
        form.subjectEdit()->setText("質問");
        form.textEdit()->setPlainText("本文");
        f.prompter.push(Answer::Yes);
        // SendClick returns while the send still waits: sending is true, cancel is enabled and
        // send is disabled.
        form.SendClick();
        QVERIFY(form.sending());
        QVERIFY(form.cancelButton()->isEnabled());
        QVERIFY(!form.sendButton()->isEnabled());
        // Before sending, the form puts the organisation name and a software line at the top of
        // the body.
        QVERIFY(
            form.textEdit()->toPlainText().startsWith("NPO法人そらまめ\nソフト名 ソラマメ会計\n"));
        // the window takes typing while the send waits
        form.subjectEdit()->setFocus();
        // Typing still reaches the field during the send, which shows the event loop keeps
        // running.
        QTest::keyClicks(form.subjectEdit(), "abc");
        QCOMPARE(form.subjectEdit()->text(), QStringLiteral("質問abc"));
        // Esc while sending does not close the window
        QTest::keyClick(&form, Qt::Key_Escape);
        // With a 2-second time-out the send ends in the failure message. The window stays open and
        // the buttons return to their idle states.
        QTRY_VERIFY_WITH_TIMEOUT(!form.sending(), 20000);
        QVERIFY(form.isVisible());
        QCOMPARE(f.prompter.lastText(), QStringLiteral("何らかの理由で送信出来ませんでした"));
        QVERIFY(!form.cancelButton()->isEnabled());
        QVERIFY(form.sendButton()->isEnabled());

        // the time-out, and キャンセル long before a long time-out
        for (int timeout : {2, 600}) {
            f.useServer(silent.port(), timeout);
            f.prompter.clear();
            // A new form in each round reads the settings just rewritten, and the cleared prompter
            // makes the prompt indices count only this round.
            TMailF again(f.ctx);
            again.show();
            again.subjectEdit()->setText("質問");
            again.textEdit()->setPlainText("本文");
            f.prompter.push(Answer::Yes);
            again.SendClick();
            QVERIFY(again.sending());
            // With the 600-second time-out, only the cancel click can end the wait within the 20
            // seconds QTRY allows.
            if (timeout == 600)
                QTest::mouseClick(again.cancelButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!again.sending(), 20000);
            const auto& prompts = f.prompter.prompts();
            QCOMPARE(prompts.last().text, QStringLiteral("何らかの理由で送信出来ませんでした"));
            // a time-out is the SMTP client's error; a cancel is the user's own doing
            QCOMPARE(prompts[prompts.size() - 2].text.startsWith("Error: "), timeout == 2);
            QVERIFY(again.isVisible());
        }
    }

    void orderFormIsBuiltFromTheDefinitionAndKeepsItsEntries() {
        Folder f;
        TtyumonF form(f.ctx, ParseOrderDefinition(kDefinition, "ソラマメ会計", "t"));
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("商品注文"));
        const QVector<OrderField>& fields = form.model().fields();
        // Controls sit at x 95 from y 15. They step down 36 pixels, or 110 after a memo or summary
        // field; the buttons and the form height follow from the final y.
        int y = 15;
        for (int i = 0; i < fields.size(); ++i) {
            QWidget* c = form.control(i);
            QVERIFY(c);
            QCOMPARE(c->geometry().topLeft(), QPoint(95, y));
            QCOMPARE(c->width(), fields[i].width);
            QCOMPARE(c->testAttribute(Qt::WA_InputMethodEnabled), fields[i].japaneseInput);
            y += fields[i].kind == OrderFieldKind::Memo || fields[i].kind == OrderFieldKind::Summary
                     ? 110
                     : 36;
        }
        QCOMPARE(form.sendButton()->geometry(), QRect(56, y, 129, 41));
        QCOMPARE(form.cancelButton()->geometry(), QRect(200, y, 129, 41));
        QCOMPARE(form.height(), y + 41 + 40);

        auto* summary = qobject_cast<QPlainTextEdit*>(form.control(11));
        // Control 11 is the summary, worked from the current choices: 10000 + 1000 + 300 gives
        // 11,300 for the first product.
        QVERIFY(summary->toPlainText().contains("代引き手数料 300円 = 11,300円"));
        // Choosing the second payment method and product two switches to its b line: 33,000
        // tax-included plus 500 shipping is 33,500.
        qobject_cast<QComboBox*>(form.control(9))->setCurrentIndex(1); // 銀行振り込み
        qobject_cast<QComboBox*>(form.control(7))->setCurrentIndex(1); // ネットワーク版
        QVERIFY(summary->toPlainText().contains(
            "ネットワーク版価格\n税込価格　33,000円 + 送料500円 = 33,500円"));

        // Sending with empty entries lists each missing caption, numbered from 1 and joined by
        // CRLF.
        QTest::mouseClick(form.sendButton(), Qt::LeftButton);
        QVERIFY(f.prompter.lastText().endsWith("以上の項目が入力されていません"));
        QVERIFY(f.prompter.lastText().startsWith("1:団体名\r\n2:ご担当者\r\n"));
        const QStringList texts{"NPO法人そらまめ",  "豆田 花子", "マメダ ハナコ",
                                "03-1234-5678",     "100-0001",  "東京都千代田区1-1",
                                "hanako@example.jp"};
        for (int i = 0; i < texts.size(); ++i)
            qobject_cast<QLineEdit*>(form.control(i))->setText(texts[i]);
        qobject_cast<QPlainTextEdit*>(form.control(10))->setPlainText("請求書をお願いします");
        Shot(&form, "order.png");
        QString confirmed;
        // The confirm hook receives the order text. Returning false keeps the form open, so
        // nothing is sent.
        form.confirm = [&confirmed](const QString& text) {
            confirmed = text;
            return false; // 元に戻る
        };
        QTest::mouseClick(form.sendButton(), Qt::LeftButton);
        QVERIFY(confirmed.contains("\r\n商品 : ソラマメ会計 ネットワーク版\r\n"));
        QVERIFY(form.isVisible());
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        // the entries come back in the next order form
        TtyumonF next(f.ctx, ParseOrderDefinition(kDefinition, "ソラマメ会計", "t"));
        QCOMPARE(qobject_cast<QLineEdit*>(next.control(5))->text(), texts[5]);
        QCOMPARE(qobject_cast<QPlainTextEdit*>(next.control(10))->toPlainText(),
                 QStringLiteral("請求書をお願いします"));
    }

    void confirmationMailsTheTextAboveTheNote() {
        soratest::LocalSmtpServer smtp;
        Folder f;
        f.useServer(smtp.port(), 10);
        TtyumonF order(f.ctx, ParseOrderDefinition(kDefinition, "ソラマメ会計", "t"));
        for (int i = 0; i < 7; ++i)
            qobject_cast<QLineEdit*>(order.control(i))->setText("入力" + QString::number(i));
        // A fixed date keeps the first line of the order text stable, so it can be compared below.
        const QString text = order.model().orderText(QDate(2026, 12, 13));
        TtyumonkakuninF form(f.ctx, text);
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("注文確認"));
        Shot(&form, "confirm.png");
        // No answers the check question, so nothing is sent and the form is not sending.
        f.prompter.push(Answer::No);
        QTest::mouseClick(form.orderButton(), Qt::LeftButton);
        QCOMPARE(f.prompter.lastText(), QStringLiteral("間違いが無いでしょうか"));
        QVERIFY(!form.sending());
        // A line added below the note goes into the kept copy but not into the mail.
        form.textEdit()->appendPlainText("メモ：控え");
        f.prompter.push(Answer::Yes);
        QTest::mouseClick(form.orderButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form.sending(), 20000);
        QCOMPARE(f.prompter.lastText(), QStringLiteral("メールの送信が完了しました"));
        QVERIFY(form.sent());
        const QJsonObject m = smtp.message(1);
        QCOMPARE(m["headers"].toObject()["Subject"].toString(), QStringLiteral("ソラマメ会計注文"));
        const QString got = soratest::PartText(m["parts"].toArray()[0]);
        QVERIFY(got.startsWith("注文日　2026年12月13日\n商品名　ソラマメ会計\n"));
        // The mail carries only the text above "{注釈}", so neither the note marker nor the added
        // line appears.
        QVERIFY(!got.contains("{注釈}"));
        QVERIFY(!got.contains("メモ：控え"));
        // kOrderSentFile keeps the whole text, the note and what follows it, with CRLF line ends.
        const QString kept = ReadText(f.ctx.path(kOrderSentFile));
        QVERIFY(kept.contains("{注釈}\r\nここから下は送信されません"));
        QVERIFY(kept.endsWith("メモ：控え\r\n"));
    }
};

int main(int argc, char** argv) {
    // As in the other form tests, the 1280 by 900 offscreen screen is set before QApplication
    // exists; the pictures from Shot are taken at that size.
    soratest::UseOffscreenScreen(1280, 900);
    QApplication app(argc, argv);
    MailFormTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "mail_form_test.moc"
