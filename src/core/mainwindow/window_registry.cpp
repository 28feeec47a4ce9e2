/*
 * Finds, builds and shows windows by name inside one QMdiArea. The factory tables are shared by
 * the whole program, while each registry object keeps its own maps of the sub-windows it opened. A
 * request looks for a live sub-window first, then for a factory, then falls back to the
 * placeholder window, and bring_forward shows the result. The maps hold QPointers, so a destroyed
 * sub-window leaves a null entry that counts as not open, and the next request builds the window
 * anew.
 */
#include "core/mainwindow/window_registry.h"

#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/mainwindow/not_available_window.h"
#include "core/shared/window_frame.h"

namespace pelm::core {

namespace {

// Function-local statics are built at the first call, so registering works whatever the start-up
// order of the source files; the sorted map also gives registered_names its name order.
std::map<QString, WindowRegistry::Factory>& factories() {
  static std::map<QString, WindowRegistry::Factory> f;
  return f;
}
std::map<QString, WindowRegistry::InstanceFactory>& instance_factories() {
  static std::map<QString, WindowRegistry::InstanceFactory> f;
  return f;
}

// The opener changes the caption of Invoice_cform alone. An opener the switch does not name drops
// through to the last return, as an unlisted kind does, and gives the bare kind name.
QString kind_caption(const QString& kind, WindowRegistry::Opener opener) {
  if (kind == "Invoice") return "Invoice";
  if (kind == "Invoice_CA") return "Invoice CA";
  if (kind == "Invoice_cform") {
    switch (opener) {
      case WindowRegistry::Opener::Menu: return "Invoice C S T";
      case WindowRegistry::Opener::Recovery: return "Invoice CST";
      case WindowRegistry::Opener::Switch: return "Invoice";  // the instance labels say no more
    }
  }
  if (kind == "delivery") return "Delivery Note";
  if (kind == "debit_note") return "Debit Note";
  if (kind == "debit_note_CA") return "Debit Note CA";
  return kind;
}

// findChild looks through all nested children, so the label may sit anywhere in the window; a
// window without one is left as it is.
void set_lbl_active(QWidget* window, const QString& text) {
  if (auto* label = window->findChild<QLabel*>("lbl_active")) label->setText(text);
}

}  // namespace

InstanceVariables& instance_variables() {
  static InstanceVariables v;
  return v;
}

// Registering a name again replaces its earlier factory; a window already open under that name
// stays.
void WindowRegistry::register_window(const QString& name, Factory factory) { factories()[name] = std::move(factory); }

void WindowRegistry::register_instance_window(const QString& kind, InstanceFactory factory) {
  instance_factories()[kind] = std::move(factory);
}

void WindowRegistry::unregister_all() {
  factories().clear();
  instance_factories().clear();
}

std::vector<QString> WindowRegistry::registered_names() {
  std::vector<QString> names;
  for (const auto& [name, factory] : factories()) names.push_back(name);
  return names;
}

std::vector<QString> WindowRegistry::registered_instance_kinds() {
  std::vector<QString> kinds;
  for (const auto& [kind, factory] : instance_factories()) kinds.push_back(kind);
  return kinds;
}

// The 0 for an unknown kind makes open_instance refuse every number, because no instance is both
// at least 1 and at most 0.
int WindowRegistry::instance_count(const QString& kind) {
  if (kind == "Invoice_CA") return 3;
  if (kind == "Invoice" || kind == "Invoice_cform" || kind == "delivery" || kind == "debit_note" ||
      kind == "debit_note_CA")
    return 6;
  return 0;
}

QString WindowRegistry::instance_title(const QString& kind, int instance, Opener opener) {
  return kind_caption(kind, opener) + " Instance - # " + QString::number(instance);
}

WindowRegistry::WindowRegistry(QMdiArea* area, QObject* parent) : QObject(parent), area_(area) {}

QMdiSubWindow* WindowRegistry::add(QWidget* widget) {
  return add_framed(area_, widget);
}

// show() alone would leave a minimized window minimized, hence showNormal first. NormalSize calls
// it in each case, which also undoes maximizing, and fits the frame once the window is shown.
// Behind skips the activating and raising.
void WindowRegistry::bring_forward(QMdiSubWindow* sub, Show how) {
  if (how == Show::TopLeft) sub->move(0, 0);
  if (sub->isMinimized() || how == Show::NormalSize) sub->showNormal();
  sub->show();
  if (how == Show::NormalSize) fit_frame(sub);
  if (how != Show::Behind) {
    area_->setActiveSubWindow(sub);
    sub->raise();
  }
}

// A null result is no sign of failure: a modal dialog has already been closed by then and is not
// kept in windows_. Modal turns into Front when the window is already open, when its widget is not
// a QDialog, or when the placeholder stands in.
QWidget* WindowRegistry::open(const QString& name, const QString& caption, Show how) {
  if (auto it = windows_.find(name); it != windows_.end() && it->second) {
    bring_forward(it->second, how == Show::Modal ? Show::Front : how);
    return framed_window(it->second);
  }
  QWidget* widget = nullptr;
  if (auto f = factories().find(name); f != factories().end()) widget = f->second();
  if (widget && how == Show::Modal) {
    if (auto* dialog = qobject_cast<QDialog*>(widget)) {
      // The flags are passed along because setParent without them clears the window flags, and the
      // dialog would become a plain child drawn inside the main window.
      dialog->setParent(area_->window(), dialog->windowFlags() | Qt::Dialog);
      dialog->exec();
      dialog->deleteLater();
      return nullptr;
    }
  }
  if (!widget) widget = new NotAvailableWindow(name, caption);
  QMdiSubWindow* sub = add(widget);
  windows_[name] = sub;
  bring_forward(sub, how == Show::Modal ? Show::Front : how);
  return widget;
}

QWidget* WindowRegistry::open_instance(const QString& kind, int instance, Opener opener) {
  // Checked before the shared variables are written, so a refused number leaves them unchanged.
  if (instance < 1 || instance > instance_count(kind)) return nullptr;
  auto& vars = instance_variables();
  // Written even when the instance is already open, so the variable holds the number last asked
  // for. The three invoice kinds share one variable: opening Invoice 2 and then Invoice_CA 1
  // leaves active_instance at 1.
  if (kind == "delivery")
    vars.delivery_instance = instance;
  else if (kind == "debit_note" || kind == "debit_note_CA")
    vars.debit_instance = instance;
  else
    vars.active_instance = instance;

  QMdiSubWindow* sub = nullptr;
  // Kind and number together are the key, so Invoice 2 and Invoice_CA 2 are separate windows.
  if (auto it = instances_.find({kind, instance}); it != instances_.end() && it->second) sub = it->second;
  if (!sub) {
    QWidget* widget = nullptr;
    if (auto f = instance_factories().find(kind); f != instance_factories().end()) widget = f->second(instance);
    if (!widget) {
      widget = new NotAvailableWindow(kind, kind_caption(kind, opener));
      // The placeholder gets a hidden lbl_active, so its number can be looked up there as in a
      // real document window.
      auto* label = new QLabel(widget);
      label->setObjectName("lbl_active");
      label->hide();
    }
    sub = add(widget);
    instances_[{kind, instance}] = sub;
  }
  QWidget* widget = framed_window(sub);
  set_lbl_active(widget, QString::number(instance));
  // Set again at each opening since it depends on the opener: instance 2 of Invoice_cform reopened
  // by recovery reads "Invoice CST Instance - # 2", and choosing it from the menu changes that to
  // "Invoice C S T Instance - # 2".
  const QString title = instance_title(kind, instance, opener);
  widget->setWindowTitle(title);
  sub->setWindowTitle(title);
  bring_forward(sub, Show::Front);
  // Told last, when number, title and activation are done; a widget that does not implement
  // InstanceWindow is skipped.
  if (auto* window = dynamic_cast<InstanceWindow*>(widget)) window->reopened(instance, opener);
  return widget;
}

QWidget* WindowRegistry::find(const QString& name) const {
  auto it = windows_.find(name);
  return it != windows_.end() && it->second ? framed_window(it->second) : nullptr;
}

QWidget* WindowRegistry::find_instance(const QString& kind, int instance) const {
  auto it = instances_.find({kind, instance});
  return it != instances_.end() && it->second ? framed_window(it->second) : nullptr;
}

// The new window is not recorded in windows_, so find does not see it and the caller has to take
// ownership of it.
QWidget* WindowRegistry::create(const QString& name) {
  auto f = factories().find(name);
  return f != factories().end() ? f->second() : nullptr;
}

// Each call builds another window, outside the registry's maps. It deletes itself on closing, so
// the returned pointer must not be used after that.
QWidget* WindowRegistry::open_top_level(const QString& name, const QString& caption) {
  QWidget* widget = nullptr;
  if (auto f = factories().find(name); f != factories().end()) widget = f->second();
  if (!widget) widget = new NotAvailableWindow(name, caption);
  widget->setAttribute(Qt::WA_DeleteOnClose);
  widget->show();
  widget->raise();
  widget->activateWindow();
  return widget;
}

}  // namespace pelm::core
