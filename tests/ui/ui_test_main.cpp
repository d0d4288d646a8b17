#include <gtest/gtest.h>

#include <QApplication>
#include <QResource>
#include <clocale>
#include <cstdlib>

#include "ui/views/drive_canvas.h"

int main(int argc, char** argv) {
  // Headless unless a display is given on purpose.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  // As the program: it scales its drawing itself.
  if (std::getenv("QT_ENABLE_HIGHDPI_SCALING") == nullptr)
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  QApplication application(argc, argv);
  std::setlocale(LC_ALL, "");
  // The pictures, as the program opens them beside itself.
  QResource::registerResource(QStringLiteral(ORV_IMAGES_PATH));
  orv::ui::InstallCanvasAccessibility();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
