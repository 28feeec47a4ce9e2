// The checks ADD and MODIFY make on a purchase line before it is written,
// in their order and with their exact texts, and the questions asked about
// its margin and VAT rate (ADD and MODIFY word them differently). The
// window reads its line panel into a LineDraft and shows what comes back: a
// refusal's text in the message line, "?" in the box it marks and the focus
// on the box it names; a question with Yes and No, No stopping the line.
//
//   ADD:    stock type (agent), supplier, dates, product, VAT (regime 3),
//           the line, negative margin (agent); the questions.
//   MODIFY: stock type (agent), product, VAT (regime 3), negative margin
//           (agent); the questions; the line.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "purchase/purchase_lines.h"

namespace pelm::purchase {

// The line panel as typed, with what the line alone does not say.
struct LineDraft {
  PurchaseLine line;  // the boxes read (a box without a number reads 0)
  bool adding = true;  // ADD; false: MODIFY
  bool supplier_chosen = false;
  bool bill_date_valid = false, ip_date_valid = false;
  bool inv_type_chosen = false, stock_type_chosen = false, rack_chosen = false;
  int stock_type_index = -1;  // the entry chosen in the stock-type list
  QString margin_label;       // `profit_sale` as shown
};

struct PurchaseRefusal {
  QString text;   // for the message line; empty: nothing is said
  QString focus;  // objectName of the control that takes the focus
  QString mark;   // objectName of the box that shows "?"; empty: none
  bool operator==(const PurchaseRefusal&) const = default;
};

enum class QuestionIcon { None, Question, Critical };
struct PurchaseQuestion {
  QString title, text;
  QuestionIcon icon = QuestionIcon::Question;
  QString focus_on_no;  // empty: the focus stays
};

// The product's latest earlier purchase (the first row of its history).
struct EarlierPurchase {
  Percent s_profit;  // 0 when it could not be computed
  Percent vat;
};

std::optional<PurchaseRefusal> check_before_questions(const LineDraft& d, PurchaseKind kind, int vat_regime);
std::vector<PurchaseQuestion> line_questions(const LineDraft& d, PurchaseKind kind,
                                             const std::optional<EarlierPurchase>& last);
std::optional<PurchaseRefusal> check_after_questions(const LineDraft& d, PurchaseKind kind, int vat_regime);

// The checks of the line itself (batch, expiry, quantity, figures too large
// for the file, MRPs, sale rate, the three lists, the VAT rates of regimes
// 1 and 2), in their order.
std::optional<PurchaseRefusal> validate_purchase_line(const LineDraft& d, PurchaseKind kind, int vat_regime);

}  // namespace pelm::purchase
