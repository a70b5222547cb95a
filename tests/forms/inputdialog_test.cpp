// The one-line input dialog in description mode and in several-value mode, driven through its
// fields and button.

#include "core/fixture.h"

#include "slips/forms/inputdialog_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace sora;

namespace {

// Types text (any script) into a widget as one key press carrying the text.
void TypeText(QWidget* w, const QString& text) {
    // The key code is Key_unknown, so the widget acts only on the event's text: a line edit
    // inserts the whole string at its cursor in one step, whatever the script, and replaces any
    // selection, which the later selectAll calls depend on. The release follows so the widget sees
    // a complete key stroke.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

} // namespace

// Each slot builds its own BooksFixture and dialog, so no state passes between cases. The
// fixture's prompter records every message the dialog shows, and answers queued with push decide
// what the dialog does next.
class InputDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void descriptionMode() {
        soratest::BooksFixture f(20240401, 20250331, QStringLiteral("2024"), false);
        AppContext& ctx = f.ctx;
        // HandOverText is the value the dialog hands back through the context. It keeps its old
        // value when the input is refused or the dialog is escaped, and takes the edited text only
        // on acceptance.
        ctx.hand.HandOverText = QStringLiteral("電気料金");
        // With an empty first element the dialog is in description mode: a fixed title, one field
        // pre-filled with the given text, and a hidden button. The other tests show that a
        // non-empty first element gives one field per comma-separated caption.
        InputDialogForm d(
            ctx, {QString(), QStringLiteral("摘要訂正"), QStringLiteral("電気料金"), true});
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("摘要編集"));
        QCOMPARE(d.label(0)->text(), QStringLiteral("摘要訂正"));
        QCOMPARE(d.field(0)->text(), QStringLiteral("電気料金"));
        QVERIFY(!d.field(1));
        QVERIFY(d.button()->isHidden());
        QCOMPARE(d.width(), 442);
        // The height is not fixed. It is the field's own height plus 80, so it follows the
        // font-dependent field height, while the width stays at 442.
        QCOMPARE(d.height(), d.field(0)->height() + 80);

        // An empty text is refused and the dialog stays.
        d.field(0)->clear();
        // Return on an empty field brings the refusal message and neither accepts nor hides the
        // dialog.
        QTest::keyClick(d.field(0), Qt::Key_Return);
        QCOMPARE(f.prompter.lastText(), QStringLiteral("入力がありません"));
        QVERIFY(d.isVisible());
        QVERIFY(!d.accepted());

        // Spaces and double quotes pass through unchanged; the final comparison expects the same
        // string in HandOverText.
        TypeText(d.field(0), QStringLiteral("電気料金 \"5月分\""));
        QTest::keyClick(d.field(0), Qt::Key_Return);
        // On acceptance both the dialog's accepted() and the model's confirmed() become true, and
        // the dialog hides; the Escape test checks that all three stay unset.
        QVERIFY(d.accepted());
        QVERIFY(d.model().confirmed());
        QVERIFY(!d.isVisible());
        QCOMPARE(ctx.hand.HandOverText, QStringLiteral("電気料金 \"5月分\""));
    }

    // Escape closes the dialog after typing without writing the typed text anywhere, so
    // HandOverText keeps "before".
    void escapeLeavesTheTextAsItWas() {
        soratest::BooksFixture f(20240401, 20250331, QStringLiteral("2024"), false);
        f.ctx.hand.HandOverText = QStringLiteral("before");
        InputDialogForm d(f.ctx, {QString(), QStringLiteral("摘要追加"), QString(), true});
        d.show();
        TypeText(d.field(0), QStringLiteral("typed"));
        QTest::keyClick(d.field(0), Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QVERIFY(!d.accepted());
        QVERIFY(!d.model().confirmed());
        QCOMPARE(f.ctx.hand.HandOverText, QStringLiteral("before"));
    }

    void severalValuesWithTheButton() {
        soratest::BooksFixture f(20240401, 20250331, QStringLiteral("2024"), false);
        AppContext& ctx = f.ctx;
        InputDialogForm d(ctx,
                          {QStringLiteral("環境"), QStringLiteral("部門名,略称"), QString(), true});
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("追加 "));
        QCOMPARE(d.height(), 190);
        QCOMPARE(d.label(1)->text(), QStringLiteral("略称"));
        QCOMPARE(d.field(1)->y() - d.field(0)->y(), InputDialogForm::kFieldPitch);
        QVERIFY(!d.button()->isHidden());
        // The button starts disabled because the fields are empty; it becomes enabled only once
        // every field holds text.
        QVERIFY(!d.button()->isEnabled());

        // Enter on the first field moves on and copies it into the empty second one.
        TypeText(d.field(0), QStringLiteral("子育て支援"));
        // Return in the first field copies its text into the still-empty second field, which fills
        // every field and so enables the button.
        QTest::keyClick(d.field(0), Qt::Key_Return);
        QCOMPARE(d.field(1)->text(), QStringLiteral("子育て支援"));
        QVERIFY(d.button()->isEnabled());
        d.field(1)->selectAll();
        TypeText(d.field(1), QStringLiteral("子育て"));

        // The queued No answers the confirmation, which lists caption=value pairs joined by CRLF
        // and ending in the question; the dialog stays open. The next click, answered Yes, accepts
        // it.
        f.prompter.push(Answer::No);
        QTest::mouseClick(d.button(), Qt::LeftButton);
        QCOMPARE(f.prompter.lastText(),
                 QStringLiteral("部門名=子育て支援\r\n略称=子育て\r\n追加しますか"));
        QVERIFY(d.isVisible());
        f.prompter.push(Answer::Yes);
        QTest::mouseClick(d.button(), Qt::LeftButton);
        QVERIFY(d.accepted());
        // HandOverText joins the field values with commas, in field order.
        QCOMPARE(ctx.hand.HandOverText, QStringLiteral("子育て支援,子育て"));

        // A cleared field disables the button again.
        InputDialogForm e(ctx, {QStringLiteral("環境"), QStringLiteral("a,b,c"), QString(), true});
        e.show();
        for (int i = 0; i < 3; ++i)
            TypeText(e.field(i), QStringLiteral("x"));
        QVERIFY(e.button()->isEnabled());
        e.field(2)->selectAll();
        // Backspace removes the selected text, which empties field 2 and disables the button
        // again.
        QTest::keyClick(e.field(2), Qt::Key_Backspace);
        QVERIFY(!e.button()->isEnabled());
    }

    void oneValueCorrected() {
        soratest::BooksFixture f(20240401, 20250331, QStringLiteral("2024"), false);
        AppContext& ctx = f.ctx;
        InputDialogForm d(
            ctx, {QStringLiteral("環境"), QStringLiteral("科目名"), QStringLiteral("雑費"), false});
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("訂正 "));
        QCOMPARE(d.field(0)->text(), QStringLiteral("雑費"));
        QVERIFY(d.button()->isHidden());
        d.field(0)->selectAll();
        TypeText(d.field(0), QStringLiteral("雑損失"));
        f.prompter.push(Answer::Yes);
        QTest::keyClick(d.field(0), Qt::Key_Return);
        QCOMPARE(f.prompter.lastText(), QStringLiteral("科目名を雑損失訂正 しますか"));
        QVERIFY(d.accepted());
        QCOMPARE(ctx.hand.HandOverText, QStringLiteral("雑損失"));
    }
};

// QTEST_MAIN supplies main(), which creates the application object and runs each private slot in
// turn.
QTEST_MAIN(InputDialogTest)
#include "inputdialog_test.moc"
