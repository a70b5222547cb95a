#pragma once
// The forms the main menu opens, registered in one place. An action whose form is not built yet
// has no opener, and the main menu shows it disabled.

namespace sora {

class AppContext;
class TForm1;

void RegisterMenuForms(TForm1& window, AppContext& ctx);

} // namespace sora
