// Included by a window test program to run it on an offscreen screen of
// 1024 x 768, the screen the windows are laid out for (the offscreen
// platform's own screen is 800 x 600). Set before main() makes the
// application; a platform named in the environment other than the
// offscreen one (a real display) is left alone.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace pelm::test {

inline const bool kScreen1024x768 = [] {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform == "offscreen")
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" PELM_SOURCE_DIR "/tests/support/screen_1024x768.json");
  return true;
}();

}  // namespace pelm::test
