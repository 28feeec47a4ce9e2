/*
 * Finds batches whose old sale rate stood too near the MRP and brings their rate, and their first
 * bill line, down to the corrected one. The check reads the old file through one transaction and
 * this file through another, and pairs the batches by old_vno. The repair takes that list as given
 * and needs this file's transaction alone, so it never goes back to the old file. Both begin with
 * the administrator check.
 */
#include "maintenance/service_rate_reduction.h"

#include "core/shared/line_amounts.h"
#include "maintenance/service_access.h"

namespace pelm::maintenance {
namespace {

Money money(const pqxx::field& f) { return Money::parse(f.c_str()).value_or(Money()); }
Percent percent(const pqxx::field& f) { return Percent::parse(f.c_str()).value_or(Percent()); }

}  // namespace

// An old rate of 100.00 with an MRP of 120 gives 0.8333, so the batch is taken, and 100.00 /
// 1.00968 becomes 99.04.
std::vector<RateRepair> check_rate_reduction(pqxx::transaction_base& old_tx, pqxx::transaction_base& tx) {
  require_administrator(tx);
  std::vector<RateRepair> out;
  // A batch without an MRP has no ratio and is not taken.
  for (const auto& r : old_tx.exec("select code, s_rate1, round(s_rate1 / 1.00968, 2) from inventory "
                                   "where a_sqty + a_fqty > 0 and tax_rate = 4 and mrp > 0 "
                                   "and s_rate1 / mrp >= 0.83 order by code")) {
    // Should several batches here carry the same old_vno, the lowest code is taken; an old batch
    // with none here is passed over.
    const auto here = tx.exec_params("select code from inventory where old_vno = $1 order by code limit 1",
                                     r[0].as<int>());
    if (here.empty()) continue;
    out.push_back({r[0].as<int>(), here[0][0].as<int>(), QString::fromStdString(r[1].c_str()),
                   QString::fromStdString(r[2].c_str())});
  }
  return out;
}

long repair_rate_reduction(pqxx::transaction_base& tx, const std::vector<RateRepair>& repairs) {
  require_administrator(tx);
  long lines = 0;
  for (const RateRepair& rep : repairs) {
    // The batch gets its new rate even when no bill line names it.
    tx.exec_params("update inventory set s_rate1 = $1::numeric where code = $2", rep.new_rate.toStdString(), rep.code);
    const auto l = tx.exec_params(
        "select code, tax_rate, sqty, fqty, disc1, disc2, mrp, tax_type from bills where invt_ref = $1 "
        "order by code limit 1 for update",
        rep.code);
    if (l.empty()) continue;
    const auto& r = l[0];
    const Money rate = Money::parse(rep.new_rate.toStdString()).value_or(Money());
    const Percent tax = percent(r[1]);
    const core::LineInput line{.rate = rate, .sqty = r[2].as<std::int64_t>(), .fqty = r[3].as<std::int64_t>(),
                               .disc1 = percent(r[4]), .disc2 = percent(r[5]), .mrp = money(r[6])};
    // Gross counts the sale quantity without the free one. The discount stored is gross less
    // value: 10 at 99.04 give 990.40, and a value of 940.88 leaves 49.52.
    const Money gross = rate.times(line.sqty);
    const int code = r[0].as<int>();
    // Both 4 and 5 % lines keep their amounts in the _4 columns; 13.5 % lines use the _12 columns
    // and another discount function.
    if (tax == Percent::whole(5) || tax == Percent::whole(4)) {
      const Money value = round_to_paisa(core::discounted_amount(line));
      tx.exec_params("update bills set rate = $1::numeric, tax_col_on = $2::numeric, disc_4 = $3::numeric, "
                     "vat4_amt = $4::numeric where code = $5",
                     rate.to_string(2), core::line_taxable_amount(line, r[7].as<int>(), tax).to_string(2),
                     round_to_paisa(gross - value).to_string(2), value.percent(tax, 2).to_string(2), code);
    } else if (tax == Percent::parse("13.5").value()) {
      const Money value = round_to_paisa(core::discounted_amount_cur(line));
      tx.exec_params("update bills set rate = $1::numeric, tax_col_on = $2::numeric, disc_12 = $3::numeric, "
                     "vat12_amt = $4::numeric where code = $5",
                     rate.to_string(2), core::line_taxable_amount(line, r[7].as<int>(), tax).to_string(2),
                     round_to_paisa(gross - value).to_string(2), value.percent(tax, 2).to_string(2), code);
    } else if (tax.is_zero()) {
      const Money value = round_to_paisa(core::discounted_amount(line));
      tx.exec_params("update bills set rate = $1::numeric, disc_0 = $2::numeric where code = $3", rate.to_string(2),
                     round_to_paisa(gross - value).to_string(2), code);
    } else {
      tx.exec_params("update bills set rate = $1::numeric where code = $2", rate.to_string(2), code);
    }
    // Counts lines, not batches: three repairs, one of them without a line, return 2.
    ++lines;
  }
  return lines;
}

}  // namespace pelm::maintenance
