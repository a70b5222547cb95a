/*
 * Builds the flat icon buttons used over the forms and opens help both from a button click and
 * from F1, each time through ShowHelp with the form as owner.
 */
#include "books/forms/toolbuttons.h"

#include "books/forms/help.h"
#include "books/forms/pictures.h"

#include <QIcon>
#include <QKeyEvent>
#include <QToolButton>

namespace sora {

QToolButton* MakeIconButton(QWidget* parent, const QString& text, const QIcon& icon) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(text);
    b->setIcon(icon);
    b->setIconSize(QSize(22, 22));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setMinimumWidth(64);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

QToolButton* MakeHelpButton(QWidget* parent, QWidget* form, int topic) {
    // The help picture is drawn at 44 px, twice the 22 px icon size set in MakeIconButton, so it
    // is scaled down when shown.
    QToolButton* b = MakeIconButton(parent, QStringLiteral("ヘルプを開く"),
                                    QIcon(DrawPicture(Picture::Help, 44)));
    // The form is the connection's context object, so the connection ends when the form is
    // destroyed.
    QObject::connect(b, &QToolButton::clicked, form, [form, topic] { ShowHelp(form, topic); });
    return b;
}

bool OpenHelpOnF1(QWidget* form, const QKeyEvent* event, int topic) {
    // Any other key returns false so the caller passes the event on.
    if (event->key() != Qt::Key_F1)
        return false;
    ShowHelp(form, topic);
    return true;
}

} // namespace sora
