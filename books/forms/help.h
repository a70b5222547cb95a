#pragma once
// The program's own HTML help: one page per numbered topic in the shipped "help" folder.

#include <QString>

class QDialog;
class QWidget;

namespace sora {

// Help topics of the screens.
namespace helptopics {
inline constexpr int MainMenu = 10007;
inline constexpr int InitialSetup = 10033;
} // namespace helptopics

// The file of a topic ("<help folder>/<topic>.html"); empty when it is not there.
QString HelpTopicPath(int topic);

// Opens the topic in a help window "ヘルプ" over `parent` and returns it (it deletes itself when
// closed); a missing topic gives a message and nullptr.
QDialog* ShowHelp(QWidget* parent, int topic);

} // namespace sora
