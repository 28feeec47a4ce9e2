// The main window's service commands on its menu and background: the maker's
// menu (double-click on the empty background), "Change Tax from 4 to 5",
// "Change Rates And Tax", "Reset All Users" and the screen-mode item.
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace pelm::core {

class MainWindow;

// Registers the commands and hooks the background double-click of `window`.
// Called once for every main window made.
void register_service_commands(MainWindow& window);

// How the commands ask for an access code: an input box with a title, a
// prompt, a default text and a position (in twips, as designed). nullopt
// when the box was cancelled. Tests install their own.
struct CodePrompt {
  QString title;
  QString prompt;
  QString default_text;
  int x_twips = 0;
  int y_twips = 0;
};
using CodePrompter = std::function<std::optional<QString>(const CodePrompt&)>;
void set_code_prompter(CodePrompter prompter);  // empty: the input box again

}  // namespace pelm::core
