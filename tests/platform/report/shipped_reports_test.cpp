// Every report file that ships beside the program reads, and its query runs
// on a fresh data file with its formulas' defaults and empty work tables.
#include <gtest/gtest.h>

#include "platform/report/text_output.h"
#include "report_window/work_table.h"
#include "support/test_server.h"

namespace pelm::report {
namespace {

class ShippedReports : public pelm::test::DataFileTest {};

TEST_F(ShippedReports, ReadAndRun) {
  int count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(PELM_REPORTS_DIR)) {
    if (entry.path().extension() != ".report") continue;
    std::string stem = entry.path().stem().string();
    const bool laser = stem.size() > 2 && stem.ends_with("_s");
    if (laser) stem.resize(stem.size() - 2);
    const std::string folder = entry.path().parent_path().filename().string();
    SCOPED_TRACE(folder + "/" + entry.path().filename().string());
    ReportDefinition def = load_report(folder, stem, laser, PELM_REPORTS_DIR);
    ReportJob job(def);
    for (const Declared& f : def.formulas)
      if (!f.fallback && f.type == ValueType::Number) job.set_formula(f.name, Value::of_number(0));
      else if (!f.fallback && f.type == ValueType::Date) job.set_formula(f.name, Value::of_date(QDate(2024, 4, 1)));
    pqxx::work tx(conn());
    report_window::create_all_work_tables(tx);  // the session's work tables the reports read
    ReportData data = job.fetch(tx);
    EXPECT_FALSE(draft_text(data).empty());
    ++count;
  }
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace pelm::report
