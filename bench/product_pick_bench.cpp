// The similar-products list of the product add window as the user types, on
// 50,000 products: time from a keystroke to the filled list.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "masters/products/product_windows.h"
#include "support/test_server.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  pelm::test::DataFile file;
  auto conn = file.connect();
  {
    auto generator = file.connect_system();  // the rows are generated as SYSTEM
    pqxx::work tx(*generator);
    tx.exec("insert into manufactures (man_code, man_name) select g, 'MAKER ' || g from generate_series(1, 200) g");
    // The first letter of the name changes fastest, so g = 1 gives "BAA " and g = 26 gives "ABA ".
    // The three letters repeat after 17,576 rows, so each prefix is shared by two or three
    // products.
    tx.exec("insert into medicines (mcode, mname, packing, manufacturer) select g, "
            "chr(65 + g % 26) || chr(65 + (g / 26) % 26) || chr(65 + (g / 676) % 26) || ' ' || md5(g::text), "
            "'10 TAB', 1 + g % 200 from generate_series(1, 50000) g");
    // The window reads through another connection, which sees these rows only once they are
    // committed.
    tx.commit();
  }
  pelm::masters::ProductAddWindow w(*conn, false);
  w.show();
  QApplication::processEvents();
  auto* name = w.findChild<QLineEdit*>("Text1");
  std::vector<double> ms;
  for (const char* word : {"PAR", "ABCD", "ZZ", "MEDIC", "QWERTY"}) {
    // Clearing happens before the timer starts, so its cost stays out of the figures.
    name->clear();
    for (const char* c = word; *c; ++c) {
      QElapsedTimer t;
      t.start();
      QTest::keyClick(name, *c);
      // Run inside the timed span so that events the keystroke queued, such as repaints, count
      // too.
      QApplication::processEvents();
      ms.push_back(t.nsecsElapsed() / 1e6);
    }
  }
  // The figures below are picked by rank: of 20 keystrokes, the median is index 10 and p95 index
  // 19, which is also the maximum.
  std::sort(ms.begin(), ms.end());
  std::printf("products: %zu, keystrokes: %zu, median %.3f ms, p95 %.3f ms, max %.3f ms (goal < 16 ms)\n",
              w.pick_index().size(), ms.size(), ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back());
  return 0;
}
