#pragma once
// The icon buttons over the book forms (text under a 22 px icon, flat until hovered) and the
// help button with its F1 key.

#include <QString>

class QIcon;
class QKeyEvent;
class QToolButton;
class QWidget;

namespace sora {

// A flat tool button showing `text` under `icon`; the text is also its tool tip.
QToolButton* MakeIconButton(QWidget* parent, const QString& text, const QIcon& icon);

// The "ヘルプを開く" button: opens help `topic` over `form`.
QToolButton* MakeHelpButton(QWidget* parent, QWidget* form, int topic);

// Opens help `topic` over `form` when `event` is F1; true when it did (the event is handled).
bool OpenHelpOnF1(QWidget* form, const QKeyEvent* event, int topic);

} // namespace sora
