// Opening the windows of the system by name inside the main window. Each
// subsystem registers a factory for its windows; a name without a factory
// opens the "not available yet" window in its place. A window that is open
// is brought forward, not opened a second time.
//
// Document windows come in numbered instances (Invoice, Invoice_cform,
// delivery, debit_note, debit_note_CA: 1 to 6; Invoice_CA: 1 to 3), titled
// "<kind> Instance - # <n>", each with a label `lbl_active` showing its
// number. Before an instance is created its number is written into the
// shared instance variable of its kind, which the window reads while it
// loads to find its own unsaved lines. Each opening, the first included,
// is told to the window through InstanceWindow::reopened (instance_window.h).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "core/mainwindow/instance_window.h"

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace pelm::core {

// The shared instance variables of the multi-instance windows.
struct InstanceVariables {
  int active_instance = 0;    // Invoice, Invoice_CA, Invoice_cform
  int delivery_instance = 0;  // delivery
  int debit_instance = 0;     // debit_note, debit_note_CA
};
InstanceVariables& instance_variables();

class WindowRegistry : public QObject {
  Q_OBJECT
 public:
  using Factory = std::function<QWidget*()>;
  using InstanceFactory = std::function<QWidget*(int instance)>;

  enum class Show { Front, Behind, Modal, TopLeft, NormalSize };
  using Opener = InstanceOpener;

  // Registration by the subsystems (program-wide, before the main window opens).
  static void register_window(const QString& name, Factory factory);
  static void register_instance_window(const QString& kind, InstanceFactory factory);
  static void unregister_all();  // tests
  static std::vector<QString> registered_names();  // single windows, in name order
  static std::vector<QString> registered_instance_kinds();  // multi-instance kinds, in name order

  // 6, or 3 for Invoice_CA; 0 for a name that is not a multi-instance kind.
  static int instance_count(const QString& kind);
  // "Invoice Instance - # 2"; Invoice_cform is "Invoice C S T" from the menu,
  // "Invoice CST" when reopened at start-up and "Invoice" from an instance label.
  static QString instance_title(const QString& kind, int instance, Opener opener);

  explicit WindowRegistry(QMdiArea* area, QObject* parent = nullptr);

  // Opens (or brings forward) the window `name`; `caption` names it in the
  // "not available" window. Returns the window's widget.
  QWidget* open(const QString& name, const QString& caption, Show how = Show::Front);

  // Opens (or brings forward) instance n of a multi-instance window; nullptr
  // when n is outside the kind's range.
  QWidget* open_instance(const QString& kind, int instance, Opener opener);

  QWidget* find(const QString& name) const;
  QWidget* find_instance(const QString& kind, int instance) const;

  // A new window from its registered factory; nullptr when none is registered.
  static QWidget* create(const QString& name);

  // A window shown outside the main window (the backup window at leaving).
  static QWidget* open_top_level(const QString& name, const QString& caption);

 private:
  QMdiSubWindow* add(QWidget* widget);
  void bring_forward(QMdiSubWindow* sub, Show how);

  QMdiArea* area_;
  std::map<QString, QPointer<QMdiSubWindow>> windows_;
  std::map<std::pair<QString, int>, QPointer<QMdiSubWindow>> instances_;
};

}  // namespace pelm::core
