// Purchase bill print; see purchase_print.h.
#include "purchase/purchase_print.h"

#include <QDate>
#include <array>

#include "core/print/vat_rate_formulas.h"
#include "core/shared/ledger_codes.h"
#include "platform/money/money_sql.h"

namespace pelm::purchase {
namespace {

namespace ledger = core::ledger;
using report::Value;

// One account of the bill's rows and the formula its amount goes to.
struct AccountFormula {
  const char* column;   // "recact" (the account debited) or "payact" (credited)
  int account;          // fixed ledger code
  const char* formula;  // gets the amount
  bool negate;          // a round-off on the other side prints as minus
  const char* mrp_formula = nullptr;
  const char* mrp_column = nullptr;
};

// In reading order: when both round-off rows exist the later one wins.
constexpr std::array<AccountFormula, 9> kPurchaseAccounts{{
    {"recact", ledger::kPurchaseLow, "crp_pur_4", false, "crp_mrp_tot4", "mrp_tot_4"},
    {"recact", ledger::kInputVatLow, "crp_vat_4", false},
    {"recact", ledger::kPurchaseHigh, "crp_pur_12", false, "crp_mrp_tot12", "mrp_tot_12"},
    {"recact", ledger::kInputVatHigh, "crp_vat_12", false},
    {"recact", ledger::kTaxFreePurchase, "crp_pur_0", false},
    {"recact", ledger::kInterStatePurchase, "crp_pur_is", false},
    {"recact", ledger::kCstOnPurchase, "crp_cst", false},
    {"recact", ledger::kPurchaseRoundOff, "crp_round", false},
    {"payact", ledger::kPurchaseRoundOff, "crp_round", true},
}};

// The returns post the other way round: the supplier is debited.
constexpr std::array<AccountFormula, 10> kReturnAccounts{{
    {"payact", ledger::kPurchaseLow, "crp_prtn_4", false, "crp_mrp_rtn_tot4", "mrp_tot_4"},
    {"payact", ledger::kInputVatLow, "crp_vrtn_4", false},
    {"payact", ledger::kPurchaseHigh, "crp_prtn_12", false},
    {"payact", ledger::kInputVatHigh, "crp_vrtn_12", false},
    {"payact", ledger::kTaxFreePurchase, "crp_rtn_0", false},
    {"payact", ledger::kInterStatePurchase, "crp_rtn_is", false},
    {"payact", ledger::kCstOnPurchase, "crp_rtn_cst", false},
    {"payact", ledger::kNonVatPurchaseReturn, "crp_rtn_novat", false},
    {"payact", ledger::kPurchaseRoundOff, "crp_rtn_round", false},
    {"recact", ledger::kPurchaseRoundOff, "crp_rtn_round", true},
}};

constexpr const char* kRowColumns =
    "amount::text as amount, (-amount)::text as minus_amount, mrp_tot_4::text as mrp_tot_4, "
    "mrp_tot_12::text as mrp_tot_12, due_dt::text as due_dt, lr_date::text as lr_date, lr_no, unact, pur_bill_no";

std::optional<pqxx::row> first_row(pqxx::transaction_base& tx, const char* v_type, int vno, const char* column,
                                   int account) {
  const pqxx::result r =
      tx.exec_params(std::string("select ") + kRowColumns + " from daybok where v_type = $1 and vno = $2 and " +
                         column + " = $3 order by code limit 1",
                     v_type, vno, account);
  if (r.empty()) return std::nullopt;
  return r[0];
}

void set_amount(PurchaseFormulas& out, const AccountFormula& a, const pqxx::row& row) {
  out[a.formula] = Value::of_number(row[a.negate ? "minus_amount" : "amount"].c_str());
  if (a.mrp_formula) out[a.mrp_formula] = Value::of_number(row[a.mrp_column].c_str());
}

// The bill's own facts, the same on each of its purchase rows.
void set_header(PurchaseFormulas& out, const pqxx::row& row) {
  for (const auto& [column, formula] : {std::pair{"due_dt", "crp_due"}, std::pair{"lr_date", "crp_lrdate"}}) {
    if (row[column].is_null()) continue;
    out[formula] = Value::of_date(QDate::fromString(row[column].c_str(), Qt::ISODate));
  }
  out["crp_lrno"] = Value::of_text(row["lr_no"].c_str());
  out["crp_account"] = Value::of_text(row["unact"].as<int>() == 0 ? "YES" : "NO");
}

// The amount of the first row of `v_type` between the supplier and one of
// the user's own accounts (above the fixed ones), in the given direction.
Money against_user_account(pqxx::transaction_base& tx, const char* v_type, int vno, int supplier,
                           bool supplier_debited) {
  const std::string sql = std::string("select amount from daybok where v_type = $1 and vno = $2 and ") +
                          (supplier_debited ? "recact = $3 and payact > $4" : "payact = $3 and recact > $4") +
                          " order by code limit 1";
  const pqxx::result r = tx.exec_params(sql, v_type, vno, supplier, ledger::kLastFixedAccount);
  return r.empty() ? Money() : r[0][0].as<Money>();
}

// What the rows of `v_type` move to the supplier: credited less debited.
Money supplier_credit(pqxx::transaction_base& tx, const char* v_type, int vno, int supplier) {
  return tx
      .exec_params1("select coalesce(sum(case when payact = $3 then amount else 0 end) - "
                    "sum(case when recact = $3 then amount else 0 end), 0) "
                    "from daybok where v_type = $1 and vno = $2",
                    v_type, vno, supplier)[0]
      .as<Money>();
}

Value money_value(const Money& m) { return Value::of_number(m.to_string(2)); }

}  // namespace

int purchase_bill_supplier(pqxx::transaction_base& tx, int vno) {
  const pqxx::result r = tx.exec_params(
      "select supcode from inventory where vno = $1 and unsaved = 0 and modify = 0 order by code limit 1", vno);
  return r.empty() ? 0 : r[0][0].as<int>();
}

PurchaseFormulas read_back_purchase(pqxx::transaction_base& tx, int vno, int supplier) {
  PurchaseFormulas out;
  for (const AccountFormula& a : kReturnAccounts) {
    if (auto row = first_row(tx, "DN", vno, a.column, a.account)) {
      set_amount(out, a, *row);
      out["crp_note_no"] = Value::of_text((*row)["pur_bill_no"].c_str());
    }
  }
  out["crp_rtn_add"] = money_value(against_user_account(tx, "DN", vno, supplier, true));
  out["crp_rtn_deduct"] = money_value(against_user_account(tx, "DN", vno, supplier, false));

  for (const AccountFormula& a : kPurchaseAccounts) {
    if (auto row = first_row(tx, "PR", vno, a.column, a.account)) {
      set_amount(out, a, *row);
      set_header(out, *row);
    }
  }
  out["crp_deduct"] = money_value(against_user_account(tx, "PR", vno, supplier, true));
  out["crp_add"] = money_value(against_user_account(tx, "PR", vno, supplier, false));

  const Money total = supplier_credit(tx, "PR", vno, supplier);
  const Money returns = -supplier_credit(tx, "DN", vno, supplier);
  out["crp_total"] = money_value(total);
  out["crp_rtn_total"] = money_value(returns);
  out["crp_net"] = money_value(total - returns);
  return out;
}

report::ReportJob prepare_purchase_print(pqxx::transaction_base& tx, int vno, bool landscape,
                                         const std::filesystem::path& reports_dir) {
  const int supplier = vno > 0 ? purchase_bill_supplier(tx, vno) : 0;
  if (supplier <= 0)
    throw report::ReportError("There is no saved purchase bill " + std::to_string(vno) + " to print.");
  report::ReportJob job = report::ReportJob::open("invoices", landscape ? "purchase_land" : "purchase",
                                                  /*laser=*/false, reports_dir);
  // Formulas the layout does not declare are left out; a date the layout
  // takes as text is given as dd/MM/yy, so a bill without one prints nothing.
  for (const auto& [name, value] : read_back_purchase(tx, vno, supplier)) {
    const report::Declared* f = job.definition().formula(name);
    if (!f) continue;
    if (f->type == value.type) job.set_formula(name, value);
    else if (f->type == report::ValueType::Text && value.type == report::ValueType::Date)
      job.set_formula(name, Value::of_text(report::format_value(value, "dd/MM/yy")));
  }
  core::set_vat_rate_formulas(job, tx);
  job.set_selection("{inventory.vno}=" + std::to_string(vno));
  return job;
}

}  // namespace pelm::purchase
