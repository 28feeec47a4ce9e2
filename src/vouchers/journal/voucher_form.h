// Pieces the journal, journal-listing, sale-voucher and purchase-return
// windows share: the masked date box (dd/MM/yy), an account list whose
// entries carry their codes, the details pop-up under an account list, the
// keys and focus colours of the voucher windows, and showing an
// operation's notice (a message box through core, or the focus alone).
#pragma once

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/shared/notice.h"
#include "platform/money/money.h"
#include "vouchers/bill_lists.h"
#include "vouchers/journal/voucher_references.h"

class QLabel;
class QTableWidget;
class QWidget;

namespace pelm::vouchers::forms {

using lists::AccountEntry;

// A date typed as dd/MM/yy into the mask "__/__/__".
class DateBox : public QLineEdit {
 public:
  explicit DateBox(const char* name, QWidget* parent = nullptr);
  QDate date() const;  // invalid when the box holds no date
  void set_date(const QDate& date);
  void blank();        // "__/__/__"
};

// An account list: names in capitals, each entry's data its code.
class AccountList : public QComboBox {
 public:
  explicit AccountList(const char* name, QWidget* parent = nullptr);
  void fill(const std::vector<AccountEntry>& accounts);
  int code() const;  // 0 with no entry chosen
  void choose(int code);  // no entry when no entry has `code`
  void clear_choice() { setCurrentIndex(-1); }
};

// The one-column details pop-up `g` shown under an account list.
QTableWidget* make_details_popup(QWidget* parent);
void show_details(QTableWidget* popup, QWidget* under, const QStringList& lines);

// Enter moves to the next field as Tab does (a button is pressed), except in
// the controls named in `own_enter`; a field that takes the focus selects
// its text and turns light cyan, and white again when left. Escape closes
// the window when `escape_closes`.
class VoucherKeys : public QObject {
 public:
  VoucherKeys(QWidget* window, bool escape_closes, QSet<QString> own_enter = {});
  void watch(QWidget* control);
  void watch_all();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  bool escape_closes_;
  QSet<QString> own_enter_;
};

// Shows a notice of an operation: its message box when it has a text (a
// help-line notice goes into `help_line`), then focuses its control.
void show_notice(QWidget* window, const core::Notice& notice, QLabel* help_line = nullptr);

// A row of `grid` holding `texts` (read-only cells).
void append_row(QTableWidget* grid, const QStringList& texts);

// A figure shown beside its caption: a sunken panel, right-aligned.
QLabel* figure(const char* name, QWidget* parent, int min_width = 90);
// A text box taking up to `max_length` characters.
QLineEdit* edit(const char* name, int max_length, QWidget* parent);

// Fills the bill list `combo_bills` with the party's open bills: each entry
// the bill number, its data the VNO of the document that opened it, its
// Qt::UserRole + 1 the open item's code; none chosen. Returns what is open
// on them together (`tot_due`).
Money fill_bill_list(QComboBox* list, const std::vector<OpenBill>& bills);

}  // namespace pelm::vouchers::forms
