// The windows of the sales force and the doctors: salesmen (`salesman`,
// `salesman_mod`), medical representatives (`mr_addnew`, `mr_mod`), delivery
// boys (`del_boy` through the small-master add window, `del_boy_mod`), doctors
// (`doctors`, `doctors_mod`) and the allotment of areas (`det_get`,
// `del_get`).
#pragma once

#include <array>

#include "masters/master_window.h"
#include "masters/salesforce/allotment.h"
#include "masters/salesforce/salesforce_rows.h"
#include "masters/simple_master_windows.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace pelm::masters::salesforce {

enum class Mode { Add, Modify };

// Shared build-up of these windows: a grid of labelled boxes and the help line.
class FormWindow : public MasterWindow {
  Q_OBJECT
 public:
  FormWindow(pqxx::connection& conn, const QString& object_name, const QString& caption, QWidget* parent);

 protected:
  QLineEdit* box(const QString& name, const QString& label, const QString& help, int max_length);
  QComboBox* combo(const QString& name, const QString& label, const QString& help);
  QPushButton* button(const QString& name, const QString& caption, const QString& help);
  void finish(const QString& help_name, const QString& initial_help = {});  // adds the help line
  // Shows a help-line refusal or message box; after it the focus goes to `f`.
  QGridLayout* grid_ = nullptr;
  int row_ = 0;
};

class SalesmanWindow : public FormWindow {
  Q_OBJECT
 public:
  SalesmanWindow(pqxx::connection& conn, Mode mode, QWidget* parent = nullptr);
  void save();
  void remove();

 protected:
  QWidget* field_widget(Field f) override;
  void activated() override;

 private:
  void load(int index);
  void clear_boxes();
  SalesmanInput read() const;

  Mode mode_;
  QComboBox* select_ = nullptr;
  QLineEdit *name_ = nullptr, *addr1_ = nullptr, *addr2_ = nullptr, *phone_ = nullptr, *commission_ = nullptr;
  std::array<QLineEdit*, kMonths> targets_{};
  QTableWidget* list_ = nullptr;
};

class RepWindow : public FormWindow {
  Q_OBJECT
 public:
  RepWindow(pqxx::connection& conn, Mode mode, QWidget* parent = nullptr);
  void save();
  void remove();
  void generate();

 protected:
  QWidget* field_widget(Field f) override;
  void activated() override;

 private:
  void fill();
  void load(int index);
  void clear_boxes();

  Mode mode_;
  QComboBox* select_ = nullptr;
  QLineEdit *name_ = nullptr, *phone_ = nullptr, *user_ = nullptr, *password_ = nullptr;
  QComboBox* company_ = nullptr;
};

AddWindowConfig del_boy_config();
ModifyWindowConfig del_boy_mod_config();

class DoctorWindow : public FormWindow {
  Q_OBJECT
 public:
  DoctorWindow(pqxx::connection& conn, Mode mode, QWidget* parent = nullptr);
  void save();
  void remove();
  void fill();

 protected:
  QWidget* field_widget(Field f) override;
  void showEvent(QShowEvent* e) override;

 private:
  void load(int index);
  void clear_boxes();
  Mode mode_;
  bool filled_ = false;
  QComboBox* select_ = nullptr;
  QLineEdit *name_ = nullptr, *address_ = nullptr, *phone_ = nullptr, *speciality_ = nullptr;
};

class AllotmentWindow : public QWidget {
  Q_OBJECT
 public:
  AllotmentWindow(pqxx::connection& conn, Force force, QWidget* parent = nullptr);
  void left_details();
  void right_details();
  void add();   // right to left
  void send();  // left to right
  void cancel_selections();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void fill_persons();
  void message(const QString& title, const QString& text);
  bool guarded(const std::function<void()>& work);
  void move(QListWidget* from, QListWidget* to, int person);

  pqxx::connection& conn_;
  Force force_;
  QComboBox *left_ = nullptr, *right_ = nullptr;
  QListWidget *left_areas_ = nullptr, *right_areas_ = nullptr;
};

}  // namespace pelm::masters::salesforce
