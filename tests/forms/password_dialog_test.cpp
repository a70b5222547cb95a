// The password dialog of the environment settings: the warning that a forgotten password cannot
// be recovered is shown and asked before anything is set (No is the default); mismatched entries
// and a wrong current password change nothing; a set password re-keys the books. Set
// SORAMAME_PASSWORD_SHOTS to a folder to keep screenshots of the dialog.

#include "core/fixture.h"

#include "books/core/books.h"
#include "books/core/sqlite_db.h"
#include "settings/core/password.h"
#include "settings/forms/envsettings_form.h"
#include "settings/forms/password_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace sora;

namespace {

struct PasswordGuard {
    ~PasswordGuard() { SetTableEncryption(true); }
};

void shoot(QWidget& w, const QString& name) {
    const QString folder = qEnvironmentVariable("SORAMAME_PASSWORD_SHOTS");
    if (folder.isEmpty())
        return;
    w.show();
    QTest::qWait(50);
    w.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

class PasswordDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void warnsAsksAndSetsThenChangesAndRemoves() {
        PasswordGuard guard;
        soratest::BooksFixture b;
        {
            TKankyo1F env(b.ctx);
            QCOMPARE(env.passwordButton()->text(), QStringLiteral("パスワード設定(&P)…"));
            shoot(env, QStringLiteral("envsettings"));
        }
        PasswordDialog d(b.ctx);
        QVERIFY(d.warningLabel()->text().contains(QStringLiteral("二度と開けなくなります")));
        QVERIFY(d.currentEdit()->isHidden()); // nothing to ask while the fixed password holds
        QCOMPARE(d.newEdit()->echoMode(), QLineEdit::Password);
        shoot(d, QStringLiteral("password-new"));

        const struct {
            const char* name;
            QString next;
            QString confirm;
            QVector<Answer> answers;
            QString said;
            bool set;
        } cases[] = {
            {"entries differ",
             QStringLiteral("abc"),
             QStringLiteral("abd"),
             {},
             QStringLiteral("新しいパスワードと、もう一度入力したパスワードが違います。"),
             false},
            {"nothing entered",
             QString(),
             QString(),
             {},
             QStringLiteral("新しいパスワードを入力してください。"),
             false},
            {"the warning answered with the default",
             QStringLiteral("abc"),
             QStringLiteral("abc"),
             {Answer::No},
             QString(),
             false},
            {"the warning answered Yes",
             QStringLiteral("abc"),
             QStringLiteral("abc"),
             {Answer::Yes},
             QStringLiteral("パスワードを設定しました。"),
             true},
        };
        for (const auto& c : cases) {
            b.prompter.clear();
            for (Answer a : c.answers)
                b.prompter.push(a);
            d.newEdit()->setText(c.next);
            d.confirmEdit()->setText(c.confirm);
            d.apply();
            QVERIFY2(OwnPasswordSet(b.ctx) == c.set, c.name);
            if (!c.answers.isEmpty()) {
                const auto& question = b.prompter.prompts().first();
                QVERIFY2(question.text.contains(QStringLiteral("元に戻したりする方法はありません")),
                         c.name);
                QCOMPARE(question.defaultAnswer, Answer::No);
            }
            if (!c.said.isEmpty())
                QCOMPARE(b.prompter.lastText(), c.said);
            else // declined: the question was the last word
                QVERIFY2(b.prompter.lastText().endsWith(QStringLiteral("設定しますか")), c.name);
        }
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!IsPlainDatabaseFile(b.ctx.books.tableFile(tables::Siwake)));
        QCOMPARE(b.ctx.books.db().count(QStringLiteral("SELECT 1 FROM KamokuTable")) > 0, true);

        // once set, the current password is asked; a wrong one changes nothing, an empty new
        // password removes the own one
        PasswordDialog change(b.ctx);
        QVERIFY(!change.currentEdit()->isHidden());
        shoot(change, QStringLiteral("password-change"));
        b.prompter.clear();
        b.prompter.push(Answer::Yes);
        change.currentEdit()->setText(QStringLiteral("abd"));
        change.apply();
        QVERIFY(b.prompter.lastText().startsWith(QStringLiteral("現在のパスワードが違います")));
        QVERIFY(OwnPasswordSet(b.ctx));
        b.prompter.push(Answer::Yes);
        change.currentEdit()->setText(QStringLiteral("abc"));
        change.apply();
        QCOMPARE(b.prompter.lastText(), QStringLiteral("自分のパスワードを解除しました。"));
        QVERIFY(!OwnPasswordSet(b.ctx));
    }
};

QTEST_MAIN(PasswordDialogTest)
#include "password_dialog_test.moc"
