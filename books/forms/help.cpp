/*
 * Finds and shows the numbered HTML help pages. HelpTopicPath builds "<topic>.html" in the help
 * folder, which ProgramDataDir finds from the program's own folder, and gives the empty text
 * unless that file exists. ShowHelp takes that path: when it is empty it shows an information box,
 * otherwise it opens a non-modal, self-deleting window with a text browser and a close button.
 */
#include "books/forms/help.h"

#include "books/core/appdir.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace sora {

namespace {

QString HelpFolder() {
    return ProgramDataDir(QCoreApplication::applicationDirPath(), QStringLiteral("help"));
}

} // namespace

QString HelpTopicPath(int topic) {
    const QString folder = HelpFolder();
    // A missing folder or a topic of 0 or below gives no path, so ShowHelp reports the topic as
    // not found; topic 10007 is looked for as "10007.html".
    if (folder.isEmpty() || topic <= 0)
        return QString();
    const QString path = QDir(folder).filePath(QStringLiteral("%1.html").arg(topic));
    return QFileInfo(path).isFile() ? path : QString();
}

QDialog* ShowHelp(QWidget* parent, int topic) {
    const QString path = HelpTopicPath(topic);
    if (path.isEmpty()) {
        QMessageBox box(parent);
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(QStringLiteral("ヘルプ"));
        box.setText(
            QStringLiteral("ヘルプの項目 %1 が見つかりません。\n"
                           "プログラムと一緒に入っている help フォルダーを確かめてください。")
                .arg(topic));
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.exec();
        return nullptr;
    }

    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("ヘルプ"));
    dialog->setObjectName(QStringLiteral("HelpWindow"));
    auto* browser = new QTextBrowser(dialog);
    browser->setObjectName(QStringLiteral("HelpBrowser"));
    browser->setOpenExternalLinks(true);
    // Relative links and images of a page are found in the page's own folder.
    browser->setSearchPaths({QFileInfo(path).absolutePath()});
    browser->setSource(QUrl::fromLocalFile(path));
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    // Turning autoDefault off keeps the close button from becoming the default button when it has
    // focus.
    close->setAutoDefault(false);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(browser);
    layout->addWidget(buttons);
    dialog->resize(620, 560);
    // show() returns at once, so the caller goes on while the help stays open; WA_DeleteOnClose
    // frees the window when it is closed.
    dialog->show();
    return dialog;
}

} // namespace sora
