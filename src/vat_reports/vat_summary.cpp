// The summary's figures, as one pass over the period's day-book rows (a
// filtered sum per figure) and one over its bills. The conditions are the
// fixed ledger accounts of the sale, credit-note, purchase and debit-note
// postings; a cash bill names its customer in p_act, a credit bill in c_act.
#include "vat_summary.h"

#include <iterator>
#include <stdexcept>
#include <vector>

#include "core/shared/short_date.h"
#include "platform/money/money_sql.h"

namespace pelm::vat_reports {
namespace {

// Decides how many columns a figure takes in the query: None gives one sum, CashAndCredit gives
// two, the rows with p_act > 0 first and those with c_act > 0 second.
enum class Split { None, CashAndCredit };

// The documents a figure sums.
constexpr const char* kSales = "v_type = 'SR'";
constexpr const char* kSalesReturns = "v_type = 'CN'";
constexpr const char* kPurchases = "v_type = 'PR'";
constexpr const char* kPurchaseReturns = "v_type = 'DN'";

// One row of the tables below, turned into SQL by sum_term. Its strings are pasted into the
// statement as they are, so they must remain constants of the program and never carry user input.
struct Figure {
  // The bar is required when split is CashAndCredit, because compute_vat_summary cuts the name
  // there.
  const char* name;         // for a split figure: "<cash name>|<credit name>"
  const char* documents;    // one of the four above
  const char* sum;          // the column summed
  const char* condition;
  Split split;
  // The test sits on each figure, not on the whole query, because the own-trade pass also holds
  // figures that take rows of both trades, such as iss_cash. The agent table leaves it false: its
  // query is limited to ca_sale 1 as a whole.
  bool own;                 // own trade only (ca_sale 0)
};

// The high-class MRP total counts the own trade's VAT sales only: the agent
// trade's and the inter-state rows' MRP values are no part of it.
const Figure kFigures[] = {
    {"iss_cash|iss_credit", kSales, "amount", "payact = 6", Split::CashAndCredit, false},
    {"sal_4_cash|sal_4_credit", kSales, "amount", "payact = 2", Split::CashAndCredit, true},
    {"sal_12_cash|sal_12_credit", kSales, "amount", "payact = 3", Split::CashAndCredit, true},
    {"sal_0_cash|sal_0_credit", kSales, "amount", "payact = 4", Split::CashAndCredit, true},
    {"iss_dis_cash|iss_dis_credit", kSales, "amount", "recact = 11", Split::CashAndCredit, false},
    {"dis_4_cash|dis_4_credit", kSales, "amount", "recact = 7", Split::CashAndCredit, true},
    {"dis_12_cash|dis_12_credit", kSales, "amount", "recact = 8", Split::CashAndCredit, true},
    {"dis_0_cash|dis_0_credit", kSales, "amount", "recact = 9", Split::CashAndCredit, true},
    {"tco4_cash|tco4_credit", kSales, "mrp_tot_4", "true", Split::CashAndCredit, true},
    {"tco12_cash|tco12_credit", kSales, "mrp_tot_12", "payact <> 6", Split::CashAndCredit, true},
    {"is_cash_cst|is_cr_cst", kSales, "amount", "payact = 14", Split::CashAndCredit, false},
    {"vat_4_cash|vat_4_credit", kSales, "amount", "payact = 12", Split::CashAndCredit, true},
    {"vat_12_cash|vat_12_credit", kSales, "amount", "payact = 13", Split::CashAndCredit, true},
    {"sal_R_4", kSalesReturns, "amount", "recact = 2", Split::None, true},
    {"sal_R_12", kSalesReturns, "amount", "recact = 3", Split::None, true},
    {"sal_R_0", kSalesReturns, "amount", "recact = 4", Split::None, true},
    {"sal_R_nonvat", kSalesReturns, "amount", "recact = 27", Split::None, true},
    {"tpo_r_4", kSalesReturns, "mrp_tot_4", "true", Split::None, true},
    {"tpo_r_12", kSalesReturns, "mrp_tot_12", "true", Split::None, true},
    {"vat_R_4", kSalesReturns, "amount", "recact = 12", Split::None, true},
    {"vat_R_12", kSalesReturns, "amount", "recact = 13", Split::None, true},
    // The old 4 % purchase heads (34, 35) count with the low class.
    {"pur_4", kPurchases, "amount", "recact in (16, 34)", Split::None, true},
    {"pur_12", kPurchases, "amount", "recact = 17", Split::None, true},
    {"pur_0", kPurchases, "amount", "recact = 18", Split::None, true},
    {"pur_is", kPurchases, "amount", "recact = 19", Split::None, true},
    {"pur_mrp_4", kPurchases, "mrp_tot_4", "recact in (16, 34)", Split::None, true},
    {"pur_vat_4", kPurchases, "amount", "recact in (20, 35)", Split::None, true},
    {"pur_vat_12", kPurchases, "amount", "recact = 21", Split::None, true},
    {"pur_cst", kPurchases, "amount", "recact = 22", Split::None, true},
    {"pur_r_4", kPurchaseReturns, "amount", "payact = 16", Split::None, true},
    {"pur_r_12", kPurchaseReturns, "amount", "payact = 17", Split::None, true},
    {"non_vat_r", kPurchaseReturns, "amount", "payact = 26", Split::None, true},
    {"pur_r_te", kPurchaseReturns, "amount", "payact = 18", Split::None, true},
    {"is_r", kPurchaseReturns, "amount", "payact = 19", Split::None, true},
    {"pur_r_4_vat", kPurchaseReturns, "amount", "payact = 20", Split::None, true},
    {"pur_r_12_vat", kPurchaseReturns, "amount", "payact = 21", Split::None, true},
    {"is_r_cst", kPurchaseReturns, "amount", "payact = 22", Split::None, true},
};

// The agent trade's figures: every row of ca_sale 1.
const Figure kAgentFigures[] = {
    {"sal_4_cash|sal_4_credit", kSales, "amount", "payact = 28", Split::CashAndCredit, false},
    {"sal_12_cash|sal_12_credit", kSales, "amount", "payact = 29", Split::CashAndCredit, false},
    {"sal_0_cash|sal_0_credit", kSales, "amount", "payact = 30", Split::CashAndCredit, false},
    {"dis_4_cash|dis_4_credit", kSales, "amount", "recact = 31", Split::CashAndCredit, false},
    {"dis_12_cash|dis_12_credit", kSales, "amount", "recact = 32", Split::CashAndCredit, false},
    {"dis_0_cash|dis_0_credit", kSales, "amount", "recact = 33", Split::CashAndCredit, false},
    {"tco4_cash|tco4_credit", kSales, "mrp_tot_4", "true", Split::CashAndCredit, false},
    {"tco12_cash|tco12_credit", kSales, "mrp_tot_12", "true", Split::CashAndCredit, false},
    {"vat_4_cash|vat_4_credit", kSales, "amount", "payact = 12", Split::CashAndCredit, false},
    {"vat_12_cash|vat_12_credit", kSales, "amount", "payact = 13", Split::CashAndCredit, false},
    {"sal_R_4", kSalesReturns, "amount", "recact = 28", Split::None, false},
    {"sal_R_12", kSalesReturns, "amount", "recact = 29", Split::None, false},
    {"sal_R_0", kSalesReturns, "amount", "recact = 30", Split::None, false},
    {"sal_R_nonvat", kSalesReturns, "amount", "recact = 27", Split::None, false},
    {"tpo_r_4", kSalesReturns, "mrp_tot_4", "true", Split::None, false},
    {"tpo_r_12", kSalesReturns, "mrp_tot_12", "true", Split::None, false},
    {"vat_R_4", kSalesReturns, "amount", "recact = 12", Split::None, false},
    {"vat_R_12", kSalesReturns, "amount", "recact = 13", Split::None, false},
    {"pur_4", kPurchases, "amount", "recact = 16", Split::None, false},
    {"pur_12", kPurchases, "amount", "recact = 17", Split::None, false},
    {"pur_0", kPurchases, "amount", "recact = 18", Split::None, false},
    {"pur_is", kPurchases, "amount", "recact = 19", Split::None, false},
    {"pur_mrp_4", kPurchases, "mrp_tot_4", "recact = 16", Split::None, false},
    {"pur_vat_4", kPurchases, "amount", "recact = 20", Split::None, false},
    {"pur_vat_12", kPurchases, "amount", "recact = 21", Split::None, false},
    {"pur_cst", kPurchases, "amount", "recact = 22", Split::None, false},
    {"pur_r_4", kPurchaseReturns, "amount", "payact = 16", Split::None, false},
    {"pur_r_12", kPurchaseReturns, "amount", "payact = 17", Split::None, false},
    {"non_vat_r", kPurchaseReturns, "amount", "payact = 26", Split::None, false},
    {"pur_r_te", kPurchaseReturns, "amount", "payact = 18", Split::None, false},
    {"is_r", kPurchaseReturns, "amount", "payact = 19", Split::None, false},
    {"pur_r_4_vat", kPurchaseReturns, "amount", "payact = 20", Split::None, false},
    {"pur_r_12_vat", kPurchaseReturns, "amount", "payact = 21", Split::None, false},
    {"is_r_cst", kPurchaseReturns, "amount", "payact = 22", Split::None, false},
};

// One filtered sum of the figure pass, made of the fixed pieces above.
std::string sum_term(const Figure& f, const char* party) {
  // For dis_4_cash the pieces give: coalesce(sum(amount) filter (where v_type = 'SR' and recact =
  // 7 and ca_sale = 0 and p_act > 0), 0). A null party leaves the cash or credit test out.
  std::string where = std::string(f.documents) + " and " + f.condition;
  if (f.own) where += " and ca_sale = 0";
  if (party) where += std::string(" and ") + party;
  // A sum over no rows is null in SQL; coalesce turns it into 0 so that it can be read as Money.
  return std::string("coalesce(sum(") + f.sum + ") filter (where " + where + "), 0)";
}

}  // namespace

// Searches the list in order and throws for an unknown name, so a misspelt name shows up at once
// instead of printing as zero. Split figures are held under their two separate names, never under
// the joined one. An agent summary has no iss_cash, iss_credit, iss_dis_cash, iss_dis_credit,
// is_cash_cst or is_cr_cst, so asking it for those throws.
Money VatSummary::figure(const std::string& name) const {
  for (const auto& [n, v] : figures)
    if (n == name) return v;
  throw std::out_of_range("no figure " + name);
}

// Builds one select with a filtered sum for each figure, reads its single row into the figures by
// position, then reads the bill number ranges with a second query. Both run in the caller's
// transaction and cover the same dates, book and trade.
VatSummary compute_vat_summary(pqxx::transaction_base& tx, const QDate& from, const QDate& to,
                               bool with_unaccounted, bool agent) {
  VatSummary summary;
  std::string terms;
  // The two tables differ in length and therefore in type; copying the chosen one into a vector
  // lets a single loop serve both.
  const auto figures = agent ? std::vector<Figure>(std::begin(kAgentFigures), std::end(kAgentFigures))
                             : std::vector<Figure>(std::begin(kFigures), std::end(kFigures));
  // Each pass adds as many names to summary.figures as terms to the select, in the same order. The
  // reading loop below relies on this: one name without its term would shift every later value
  // onto the wrong figure.
  for (const Figure& f : figures) {
    const std::string name = f.name;
    if (f.split == Split::None) {
      // The zero is a placeholder that keeps the position until the query has run.
      summary.figures.emplace_back(name, Money());
      terms += (terms.empty() ? "" : ", ") + sum_term(f, nullptr);
    } else {
      // In "sal_4_cash|sal_4_credit" the bar is at index 10, so the first name is "sal_4_cash" and
      // the second, from index 11, is "sal_4_credit".
      const auto bar = name.find('|');
      summary.figures.emplace_back(name.substr(0, bar), Money());
      summary.figures.emplace_back(name.substr(bar + 1), Money());
      // The cash term goes first because the cash name was added first. A row with neither p_act
      // nor c_act above zero counts in neither column.
      terms += (terms.empty() ? "" : ", ") + sum_term(f, "p_act > 0") + ", " + sum_term(f, "c_act > 0");
    }
  }
  // Without unaccounted rows the sums keep to unact = 0; with them the condition is dropped, so
  // both books are added together.
  const std::string book = with_unaccounted ? "" : " and unact = 0";
  const std::string from_text = core::iso_date(from);
  // The end is the day after To and is compared with "less than". A To of 31 March gives an end of
  // 1 April, which takes in the whole last day even if a value carries a time.
  const std::string end_text = core::iso_date(to.addDays(1));
  // An aggregate without group by returns exactly one row, even for a period with no postings, so
  // exec_params1 does not fail on an empty period. The dates are bound as parameters; only program
  // constants are joined into the text.
  const auto sums =
      tx.exec_params1("select " + terms + " from daybok where vdate >= $1 and vdate < $2" + book +
                          (agent ? " and ca_sale = 1" : ""),
                      from_text, end_text);
  // Column i belongs to figure i, as the loop above laid them out.
  for (std::size_t i = 0; i < summary.figures.size(); ++i) summary.figures[i].second = sums[static_cast<int>(i)].as<Money>();

  // The book column is called un_acc in bills and unact in daybok, so the two conditions cannot
  // share one string.
  const std::string bill_book = with_unaccounted ? "" : " and un_acc = 0";
  // Numbers of zero are left out, or they would become the first number: 0, 5 and 9 give 5 to 9.
  // With no positive number at all both ends are 0.
  const auto ranges = tx.exec_params1(
      "select coalesce(min(inv_no_cash) filter (where inv_no_cash > 0), 0),"
      "       coalesce(max(inv_no_cash) filter (where inv_no_cash > 0), 0),"
      "       coalesce(min(inv_no_credit) filter (where inv_no_credit > 0), 0),"
      "       coalesce(max(inv_no_credit) filter (where inv_no_credit > 0), 0)"
      "  from bills where ca_sale = $3 and inv_date >= $1 and inv_date < $2" + bill_book,
      from_text, end_text, agent ? 1 : 0);
  // The order follows the select list: first and last cash number, then first and last credit
  // number.
  summary.ca_start_no = ranges[0].as<long long>();
  summary.ca_end_no = ranges[1].as<long long>();
  summary.cr_start_no = ranges[2].as<long long>();
  summary.cr_end_no = ranges[3].as<long long>();
  return summary;
}

}  // namespace pelm::vat_reports
