// VAT rates of printed layouts; see vat_rate_formulas.h.
#include "core/print/vat_rate_formulas.h"

#include <QRegularExpression>

#include "core/startup/logon_state.h"

namespace pelm::core {
namespace {

// Trims a rate for a label: "12.50" becomes "12.5", and "14.00" first becomes "14." and then "14".
// The loop relies on the point to stop it; a text without one, such as "10", would lose a digit
// that counts.
std::string plain_rate(Percent rate) {
  std::string text = rate.to_string(2);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

VatRateTexts vat_rate_texts(int regime) {
  const auto [low, high] = vat_rates(regime);
  return {plain_rate(low), plain_rate(high)};
}

QString caption_with_rates(const QString& caption, int regime) {
  // Captions are already drawn with the rates of regime 0, so they need no change.
  if (regime <= 0 || regime > 3) return caption;
  // A rate is a figure with no digit, point or letter touching it.
  static const QRegularExpression rate(R"((?<![\w.])(12\.50?|4)(?![\w.]))");
  const VatRateTexts rates = vat_rate_texts(regime);
  QString out;
  qsizetype at = 0;
  // The search runs over the original caption, so a rate just put in is not matched again. With a
  // high rate of 14, "VAT 12.5  %" gives "VAT ", then "14", then the untouched tail from position
  // 8.
  for (auto it = rate.globalMatch(caption); it.hasNext();) {
    const auto m = it.next();
    out += caption.mid(at, m.capturedStart() - at);
    out += QString::fromStdString(m.captured(1) == "4" ? rates.low : rates.high);
    at = m.capturedEnd();
  }
  return out + caption.mid(at);
}

QStringList captions_with_rates(QStringList captions, int regime) {
  for (QString& c : captions) c = caption_with_rates(c, regime);
  return captions;
}

int data_file_vat_regime(pqxx::transaction_base& tx) {
  const pqxx::result r = tx.exec("select package1 from super limit 1");
  const int regime = r.empty() || r[0][0].is_null() ? -1 : vat_regime_of(r[0][0].as<int>());
  // No row, a null and a negative regime all end up here as 3.
  return regime < 0 ? 3 : regime;
}

void set_vat_rate_formulas(report::ReportJob& job, pqxx::transaction_base& tx) {
  const bool low = job.definition().formula("vat_low") != nullptr;
  const bool high = job.definition().formula("vat_high") != nullptr;
  if (!low && !high) return;
  const VatRateTexts rates = vat_rate_texts(data_file_vat_regime(tx));
  if (low) job.set_formula("vat_low", report::Value::of_text(rates.low));
  if (high) job.set_formula("vat_high", report::Value::of_text(rates.high));
}

}  // namespace pelm::core
