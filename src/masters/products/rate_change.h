// The bulk rate and tax change of the stock lots and the switch of the data
// file's VAT regime. The sale rate and tax rate of every lot are saved once
// per data file (`ori_trp`, `ori_tax`) so that both changes can be undone;
// the restores act only on lots that have saved values. Every bulk change
// runs in one transaction: either all chosen lots change or none does.
#pragma once

#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <string>

namespace pelm::masters {

// Saves s_rate1 into ori_trp and tax_rate into ori_tax for every lot, unless
// a lot already holds saved values (the values were taken at an earlier
// opening). Returns true when the values were taken now.
bool save_original_values(pqxx::connection& conn);

// `manufacturer` nullopt: ALL. Rates and percentages are the numeric values
// of what the window shows. Each returns the number of lots changed.
long change_rates(pqxx::connection& conn, std::optional<int> manufacturer, const std::string& vat_class,
                  const std::string& percent);
// Back to the saved sale rate, for lots with a sale rate, a tax rate and a
// saved rate (ori_trp non-zero).
long restore_rates(pqxx::connection& conn, std::optional<int> manufacturer);
// Lots of the old tax rate with a sale rate move to the new one; the MRP
// before tax of a lot entered inclusive is worked out again from the MRP
// including tax, that of an exclusive lot stays.
long change_tax(pqxx::connection& conn, std::optional<int> manufacturer, const std::string& old_rate,
                const std::string& new_rate);
// Lots with a saved tax rate (ori_tax non-zero) that differs from their tax
// rate get it back; an inclusive lot's MRP before tax is worked out for it
// again, an exclusive lot's is left as it was.
long restore_tax(pqxx::connection& conn);

// The state switches: 11 (Karnataka) or 111 (Maharashtra). Returns the
// message to show ("CHANGES DONE" when the regime was written).
QString switch_vat_regime(pqxx::connection& conn, int regime);

}  // namespace pelm::masters
