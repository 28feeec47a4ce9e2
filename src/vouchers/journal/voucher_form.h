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
#include <variant>
#include <vector>

#include "core/shared/date_box.h"
#include "core/shared/form_keys.h"
#include "core/shared/notice.h"
#include "core/shared/picker.h"
#include "core/shared/run.h"
#include "platform/money/money.h"
#include "vouchers/bill_lists.h"
#include "vouchers/journal/saved_vouchers.h"
#include "vouchers/journal/voucher_references.h"

class QLabel;
class QTableWidget;
class QWidget;

namespace pelm::vouchers::forms {

using lists::AccountEntry;

// The kit's date box (dd/MM/yy into "__/__/__") and its calendar.
using core::Calendar;
using core::DateBox;

// An account list: the kit's picker, names in capitals, each entry's data its code.
using AccountList = core::Picker;

// The one-column details pop-up `g` shown under an account list.
QTableWidget* make_details_popup(QWidget* parent);
void show_details(QTableWidget* popup, QWidget* under, const QStringList& lines);

// The keys and focus colours of the voucher windows: the kit's FormKeys with
// the focus painted, Enter moving on from the reference lists too, and
// Escape closing the window where `escape_closes`.
core::FormKeys* voucher_keys(QWidget* window, bool escape_closes, QSet<QString> own_enter = {});

// Shows a notice of an operation: its message box when it has a text (a
// help-line notice goes into `help_line`), then focuses its control.
using core::show_notice;

// The voucher an operation reopened, or nullptr once its notice is shown (a
// number that names no voucher is cleared from `vno_box`).
template <class Voucher>
const Voucher* reopened(QWidget* window, QLineEdit* vno_box, const std::variant<Voucher, core::Notice>& opened) {
  if (const auto* notice = std::get_if<core::Notice>(&opened)) {
    show_notice(window, *notice);
    if (notice->text == journal::kNoVoucher) vno_box->clear();
    return nullptr;
  }
  return &std::get<Voucher>(opened);
}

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
