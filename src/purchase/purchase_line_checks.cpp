// The checks and questions of a purchase line; see purchase_line_checks.h.
#include "purchase/purchase_line_checks.h"

#include "document/document_checks.h"
#include "stock_in/stock_in_costing.h"

namespace pelm::purchase {
namespace {

using Refusal = std::optional<PurchaseRefusal>;

// Takes the focus first, though the struct starts with the text. With question_mark set, the box
// that gets the focus also shows the "?".
PurchaseRefusal refuse(const char* focus, const QString& text, bool question_mark = false) {
  return {text, focus, question_mark ? QString(focus) : QString()};
}

bool is_rate(Percent vat, const char* rate) { return vat == Percent::parse(rate).value(); }

// The margin as the label shows it; a caption that is no number reads 0.
Money margin_of(const LineDraft& d) { return stock_in::leading_money(d.margin_label.toStdString()); }

// Own stock passes here whatever its margin, because line_questions asks about a negative one
// instead. An agent margin of exactly 0 passes too.
Refusal agent_negative_margin(const LineDraft& d, PurchaseKind kind) {
  if (kind != PurchaseKind::Agent || !margin_of(d).is_negative()) return {};
  return refuse("txt_p_rate", d.adding ? "WARING : NEGETIVE PROFIT MARGINS. PRODUCT WILL NOT BE ACCEPTED."
                                       : "WARNING : NEGATIVE PROFIT MARGINS. PRODUCT WILL NOT BE ACCEPTED.");
}

}  // namespace

// Stops at the first failure, so the order decides which message the user sees when several boxes
// are wrong.
Refusal validate_purchase_line(const LineDraft& d, PurchaseKind kind, int regime) {
  const PurchaseLine& l = d.line;
  const bool agent = kind == PurchaseKind::Agent;
  const auto is = [&](const char* r) { return is_rate(l.tax_rate, r); };
  if (l.batch.empty()) return refuse("txt_batch", "INVALID BATCH NO.", true);
  if (!l.expiry.isValid()) return refuse("tex_exp", "INVALID EXPIRY.");
  // Free goods count: 0 bought and 1 free is a valid line.
  if (l.qty + l.free < 1) return refuse("txt_p_qty", "INVALID QUANTITY.");
  // The cost itself is dropped; only whether it can be computed and stored matters here. The
  // oversized box is then named by the same limits.
  if (!guarded_line_cost(kind, l)) return refuse(oversized_box(l), document::kInvalidDataText);
  if (l.mrp.is_zero()) return refuse("txt_mrp", "INVALID MRP.", true);
  // Equal MRPs pass; 100 for tax against 95 on the pack is refused. The focus goes to one box and
  // the "?" to the other, so refuse() does not fit.
  if (l.mrp_in.is_zero() || l.mrp > l.mrp_in) return PurchaseRefusal{"INVALID INCLUSIVE MRP.", "txt_mrp", "txt_mrp_in"};
  // A sale rate below nothing would be stored on the lot as it is.
  if (l.s_rate1 < Money{}) return refuse("txt_s_rate1", document::kInvalidDataText, true);
  if (l.s_rate2 < Money{}) return refuse("txt_s_rate2", document::kInvalidDataText, true);
  // Only sale rate 1 must be above 0; sale rate 2 may stay at 0.
  if (l.s_rate1.is_zero()) return refuse("txt_s_rate1", "INVALID SALE RATE.", true);
  if (!d.inv_type_chosen) return refuse("combo_inv_type", "INVALID SELECTION");
  if (!d.stock_type_chosen) return refuse("combo_stock_type", "INVALID SELECTION");
  if (!d.rack_chosen) return refuse("combo_rak", "INVALID SELECTION");
  // A rate the regime does not know is named as regime 3's is, rather than
  // leaving an earlier message standing for it.
  if (!agent && regime == 1 && !(is("0") || is("5") || is("4") || is("13.5")))
    return refuse("txt_tax_rate", "INVALID TAX RATE", true);
  // The accepted rates differ by regime: 12.5 passes here but not under regime 1, and 13.5 the
  // other way round. Agent lines skip both lists.
  if (!agent && regime == 2 && !(is("0") || is("5") || is("12.5")))
    return refuse("txt_tax_rate", "INVALID TAX RATE", true);
  return {};
}

// Runs before any question is put to the user. ADD gets the full line check here, while MODIFY
// gets it from check_after_questions, so both calls are needed around line_questions.
Refusal check_before_questions(const LineDraft& d, PurchaseKind kind, int regime) {
  const bool agent = kind == PurchaseKind::Agent;
  // The agent window takes only the agent stock types, from the 13th entry on.
  if (agent && d.stock_type_index < 12) return refuse("combo_stock_type", "INVALID SELECTION");
  // Supplier and dates belong to the header that a new lot is written with; MODIFY does not
  // rewrite them.
  if (d.adding) {
    if (!d.supplier_chosen) return refuse("combo_accounts", "INVALID CUSTOMER NAME");
    if (!d.bill_date_valid) return refuse("tex1", "INVALID DATE");
    if (!d.ip_date_valid) return refuse("tex", "INVALID DATE");
  }
  if (d.line.mcode == 0) return refuse("txt_product", "INVALID PRODUCT", true);
  const auto is = [&](const char* r) { return is_rate(d.line.tax_rate, r); };
  // Regime 3 is tested here and not in validate_purchase_line, so for MODIFY a wrong rate is
  // refused before the questions, while under regimes 1 and 2 it is refused after them.
  if (!agent && regime == 3 && !(is("0") || is("5") || is("14")))
    return refuse("txt_tax_rate", "INVALID TAX RATE", true);
  if (d.adding)
    if (auto r = validate_purchase_line(d, kind, regime)) return r;
  // Comes last, so in ADD a faulty line is reported before its margin.
  return agent_negative_margin(d, kind);
}

// Returns from none to three questions in the order they are asked. An own line at margin -2 with
// an earlier margin of 10 gives two: the negative margin and the variation.
std::vector<PurchaseQuestion> line_questions(const LineDraft& d, PurchaseKind kind,
                                             const std::optional<EarlierPurchase>& last) {
  std::vector<PurchaseQuestion> asked;
  const Money margin = margin_of(d);
  if (kind == PurchaseKind::Own && margin.is_negative())
    asked.push_back({"Pelm", "NEGATIVE PROFIT MARGINS. PROCEED?", QuestionIcon::None, "txt_p_rate"});
  // Without an earlier purchase there is nothing to compare, but the negative margin question
  // above still stands.
  if (!last) return asked;
  // The earlier margin as the history shows it, to the paisa.
  if (margin != Money::parse(last->s_profit.to_string(2)).value()) {
    if (d.adding)
      asked.push_back({"Pelm WARING",
                       "WARING : VARIATIONS IN PROFIT MARGINS.PROCEED? PRESENT MARGINE " + d.margin_label + " % ",
                       QuestionIcon::Question, "txt_p_rate"});
    else
      asked.push_back({"Pelm WARNING",
                       "WANRING : DIFFERENCE IN PROFIT MARGINS. PRESENT MARGINE " + d.margin_label + " PROCEED?",
                       QuestionIcon::Question, {}});
  }
  // Differs at any change of rate, up or down, such as 5 after 12.5.
  if (d.line.tax_rate != last->vat)
    asked.push_back({d.adding ? " Pelm INCOSISTENT DATA" : " Pelm : INCOSISTENT DATA",
                     d.adding ? "EARILER TAX RATE AND PRESENT TAX RATE DIFFERS. PROCEED?"
                              : "DIFFERENCE IN PREVIOUS AND PRESENT TAX RATES. PROCEED?",
                     QuestionIcon::Critical, "txt_tax_rate"});
  return asked;
}

Refusal check_after_questions(const LineDraft& d, PurchaseKind kind, int regime) {
  // ADD has already passed this check before its questions.
  if (d.adding) return {};
  return validate_purchase_line(d, kind, regime);
}

}  // namespace pelm::purchase
