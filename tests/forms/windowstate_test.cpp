// Window places in "form.ini": round trip, fitting into the work area, unusable entries.

#include "books/core/context.h"
#include "books/core/ini.h"
#include "books/core/textfile.h"
#include "books/forms/windowstate.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <cerrno>

using sora::WindowState;

// Qt Test cases for WindowState: the FitInto arithmetic, a save and restore through a temporary
// folder, and a save that fails at the sync step.
class WindowStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a rectangle and the place FitInto should give it in an area whose right edge
    // is 1000 and whose bottom is 30 + 700 = 730.
    void fitInto_data() {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("expected");
        const QRect area(0, 30, 1000, 700); // the work area of fitInto(), below a top panel
        QTest::addRow("inside stays") << QRect(100, 100, 400, 300) << QRect(100, 100, 400, 300);
        // 900 + 400 overruns 1000, so x moves back to 1000 − 400 = 600 while y, already inside,
        // stays.
        QTest::addRow("off the right") << QRect(900, 100, 400, 300) << QRect(600, 100, 400, 300);
        QTest::addRow("above the panel") << QRect(-50, 0, 400, 300) << QRect(0, 30, 400, 300);
        // Both edges overrun: x becomes 600 as above and y becomes 730 − 300 = 430.
        QTest::addRow("far away") << QRect(5000, 5000, 400, 300) << QRect(600, 430, 400, 300);
        // Wider and taller than the area, so the expected place is the whole area, with the size
        // cut down to it.
        QTest::addRow("too large") << QRect(10, 10, 1600, 1200) << area;
    }
    void fitInto() {
        QFETCH(QRect, rect);
        QFETCH(QRect, expected);
        // This area must stay equal to the one the rows were worked out for.
        QCOMPARE(WindowState::FitInto(rect, QRect(0, 30, 1000, 700)), expected);
    }

    void saveAndRestore() {
        QTemporaryDir dir;
        // The primary screen's work area is used, so the test needs a screen, and a place inside
        // it should restore unchanged.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        WindowState state(dir.path());
        {
            QWidget w;
            w.resize(320, 240);
            w.move(area.left() + 20, area.top() + 30);
            // The widget goes out of scope before form.ini, kept in the folder given to the
            // constructor, is read back.
            state.save(&w, QStringLiteral("TGenchoF"));
        }
        const QString ini = dir.filePath(QStringLiteral("form.ini"));
        QCOMPARE(sora::ReadIni(ini, "TGenchoF", "Width"), QStringLiteral("320"));
        QCOMPARE(sora::ReadIni(ini, "TGenchoF", "Maximized"), QStringLiteral("0"));
        {
            QWidget w;
            QVERIFY(state.restore(&w, QStringLiteral("TGenchoF")));
            QCOMPARE(w.size(), QSize(320, 240));
            QCOMPARE(w.pos(), QPoint(area.left() + 20, area.top() + 30));
        }
        // A place far outside every screen comes back inside the work area.
        sora::WriteIni(ini, "TGenchoF", "Left", "-30000");
        {
            QWidget w;
            QVERIFY(state.restore(&w, QStringLiteral("TGenchoF")));
            // Only containment is checked, since where the shifted place lands depends on the
            // screen.
            QVERIFY(area.contains(QRect(w.pos(), w.size())));
        }
        // Nothing remembered, or nothing usable: the window keeps its own place.
        sora::WriteIni(ini, "TSlip", "Width", "abc");
        // TSlip has a section with a non-numeric Width and TNothing has none; both make restore
        // return false and leave the size alone.
        for (const char* name : {"TSlip", "TNothing"}) {
            QWidget w;
            w.resize(111, 77);
            QVERIFY(!state.restore(&w, QString::fromUtf8(name)));
            QCOMPARE(w.size(), QSize(111, 77));
        }
    }

    // A place that cannot be written leaves "form.ini" as it was and tells the user which file
    // and why; the window closes all the same.
    void aFailedSaveIsReported() {
        QTemporaryDir dir;
        sora::ScriptedPrompter prompter;
        sora::AppContext ctx(dir.path(), &prompter);
        const QString ini = dir.filePath(QStringLiteral("form.ini"));
        // An earlier entry gives form.ini content, so the unchanged-bytes check below means
        // something.
        sora::WriteIni(ini, "TGenchoF", "Width", "500");
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();

        // The hook returns an errno for each write step; only the sync step fails, with ENOSPC.
        sora::SetWriteFault([](const QString&, sora::WriteStep step) {
            return step == sora::WriteStep::Sync ? ENOSPC : 0;
        });
        QWidget w;
        w.resize(320, 240);
        const bool saved = WindowState(ctx).save(&w, QStringLiteral("TGenchoF"));
        // Cleared before any QVERIFY, since a failing check returns early and would leave the
        // fault in place for later tests.
        sora::SetWriteFault({});
        QVERIFY(!saved);
        QCOMPARE(prompter.prompts().size(), 1);
        QVERIFY(prompter.lastText().contains(ini));
        // The message must name the file and carry the phrase the code gives for ENOSPC.
        QVERIFY(prompter.lastText().contains(QStringLiteral("空き容量")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        f.close();

        // Without the fault the same save succeeds, replaces Width 500 by 320, and adds no prompt.
        QVERIFY(WindowState(ctx).save(&w, QStringLiteral("TGenchoF")));
        QCOMPARE(sora::ReadIni(ini, "TGenchoF", "Width"), QStringLiteral("320"));
        QCOMPARE(prompter.prompts().size(), 1);
    }
};

QTEST_MAIN(WindowStateTest)
#include "windowstate_test.moc"
