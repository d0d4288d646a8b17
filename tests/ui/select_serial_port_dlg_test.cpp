/*
 * Tests the serial port chooser against a fake device tree that the fixture builds in a fresh test
 * folder. The same SerialDeviceFolders goes to PresentSerialDevices and to the dialog, so what
 * either one lists depends only on those fake files. Each test opens the dialog already shown,
 * finds its widgets by the object names portList, portEdit and buttons, and reads each row's port
 * from Qt::UserRole rather than from its visible text. The checks cover row order, which row is
 * preselected, the edit line, whether OK is enabled, and SelectedPort after OK or Cancel.
 */
#include "ui/dialogs/comm/select_serial_port_dlg.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_folder.h"
#include "ui/dialogs/comm/serial_port_list.h"

namespace orv::ui {
namespace {

namespace fs = std::filesystem;

const BuiltInGpsSettings kGpsd{true, false, "gpsd://127.0.0.1:2947"};
// Default-constructed: every case that uses it expects no built-in GPS row.
const BuiltInGpsSettings kNoGps{};

// Creates the parent folders first so that nested paths such as the sysfs type files can be
// written; an empty content leaves an empty file.
void Touch(const fs::path& path, const std::string& content = {}) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << content;
}

// A fake /dev with one receiver under its stable name, devices of every
// family out of order, look-alikes that are no serial ports, and a sysfs
// tty class in which ttyS1 is an empty UART slot.
class SerialPortDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test::FreshTestFolder("orv-ui-serial");
    folders_ = {root_ / "dev", root_ / "sys"};
    // ttyUSB10 is made before ttyUSB2, but Devices() expects 2 before 10, so ordering must be
    // numeric. tty0, ttyUSB, ttySx, console and null are never expected.
    for (const char* name : {"ttyUSB0", "ttyUSB10", "ttyUSB2", "ttyACM1", "ttyS0", "ttyS1",
                             "rfcomm0", "tty0", "ttyUSB", "ttySx", "console", "null"}) {
      Touch(Dev(name));
    }
    fs::create_directories(Dev("serial/by-id"));
    // The relative target climbs from dev/serial/by-id back to dev, so this stable name resolves
    // to the ttyUSB0 made above.
    fs::create_symlink("../../ttyUSB0", Dev("serial/by-id/usb-Receiver-if00"));
    // A dangling link, because ttyUSB9 is never created; Devices() leaves it out.
    fs::create_symlink("../../ttyUSB9", Dev("serial/by-id/usb-Unplugged-if00"));
    // The type files tell the two UARTs apart: ttyS0 (4) is listed and ttyS1 (0) is not.
    Touch(folders_.ttyClass / "ttyS0" / "type", "4\n");
    Touch(folders_.ttyClass / "ttyS1" / "type", "0\n");
  }
  // Removes the whole fake tree, including the symlinks.
  void TearDown() override { fs::remove_all(root_); }

  std::string Dev(const std::string& name) const { return (folders_.dev / name).string(); }

  // What the fake machine has, in the order it is offered.
  std::vector<std::string> Devices() const {
    // The stable name comes first and its target still appears in its own place. Then come USB by
    // number (0, 2, 10), ACM, the present UART and rfcomm.
    return {Dev("serial/by-id/usb-Receiver-if00"),
            Dev("ttyUSB0"),
            Dev("ttyUSB2"),
            Dev("ttyUSB10"),
            Dev("ttyACM1"),
            Dev("ttyS0"),
            Dev("rfcomm0")};
  }

  static std::vector<std::string> VirtualPorts() {
    std::vector<std::string> ports;
    // Ten entries, COM0: through COM9:, which are offered only for the destination direction.
    for (int n = 0; n <= 9; ++n) ports.push_back("COM" + std::to_string(n) + ":");
    return ports;
  }

  // Shown, as the user sees it: the list has the focus and is laid out.
  std::unique_ptr<CSelectSerialPortDlg> Dialog(LinkDirection direction, const std::string& current,
                                               const BuiltInGpsSettings& gps, int scale = 1) {
    // The null parent leaves the unique_ptr as sole owner. folders_ makes the dialog scan the fake
    // tree.
    auto dialog =
        std::make_unique<CSelectSerialPortDlg>(direction, current, gps, scale, nullptr, folders_);
    dialog->show();
    dialog->activateWindow();
    // Waiting for exposure makes the list laid out, so that visualItemRect in Tap and in the size
    // test gives real geometry.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    return dialog;
  }

  static QListWidget* List(QDialog& dialog) {
    // Returns null if no child has this name; the table test asserts on that before using the
    // widget.
    return dialog.findChild<QListWidget*>(QStringLiteral("portList"));
  }
  static QLineEdit* Edit(QDialog& dialog) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("portEdit"));
  }
  static QPushButton* Button(QDialog& dialog, QDialogButtonBox::StandardButton which) {
    auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttons"));
    // Yields null rather than crashing when the button box is missing.
    return box == nullptr ? nullptr : box->button(which);
  }
  static std::vector<std::string> Ports(QDialog& dialog) {
    std::vector<std::string> ports;
    QListWidget* list = List(dialog);
    for (int row = 0; row < list->count(); ++row) {
      // UserRole holds the port itself, so the built-in GPS row gives its URL here even though its
      // text carries a label.
      ports.push_back(list->item(row)->data(Qt::UserRole).toString().toStdString());
    }
    return ports;
  }
  // A tap in the middle of a row.
  static void Tap(QDialog& dialog, int row) {
    QListWidget* list = List(dialog);
    // Clicks the centre of the row's rectangle on the viewport, so the row must be on screen.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
  }

  fs::path root_;
  SerialDeviceFolders folders_;
};

TEST_F(SerialPortDialogTest, ListsPresentDevicesStableNamesFirstThenEachFamilyByNumber) {
  EXPECT_EQ(PresentSerialDevices(folders_), Devices());
  // Folders that do not exist give an empty list rather than a failure.
  EXPECT_TRUE(PresentSerialDevices({root_ / "missing", root_ / "missing"}).empty());
}

// Concatenates the parts in the order given.
std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(SerialPortDialogTest, OffersEachDirectionItsPortsWithTheCurrentFirstAndPreselected) {
  const std::vector<std::string> devices = Devices();
  // The current port moves to row 0, so it is removed from its usual place; this keeps it from
  // appearing twice.
  std::vector<std::string> allButAcm = devices;
  std::erase(allButAcm, Dev("ttyACM1"));
  std::vector<std::string> virtualButCom5 = VirtualPorts();
  std::erase(virtualButCom5, "COM5:");
  const std::string gps = kGpsd.driverInterface;
  const std::string modem = "modem:";
  const std::string desktop = "geoclue:";
  struct Case {
    const char* legend;
    LinkDirection direction;
    std::string current;
    BuiltInGpsSettings gps;
    std::vector<std::string> expected;
  };
  // Worked case: with ttyACM1 current and gpsd on, the rows are ttyACM1, the GPS URL, the six
  // other devices, modem:, geoclue:. A current port that is absent from disk is still offered, and
  // "$device\\COM12:" comes back as "COM12:" while all ten virtual ports remain.
  const Case cases[] = {
      {"source, nothing chosen", LinkDirection::kSource, "", kGpsd,
       Joined({{gps}, devices, {modem, desktop}})},
      {"source without a built-in GPS", LinkDirection::kSource, "", kNoGps,
       Joined({devices, {modem, desktop}})},
      {"source, GPS switched off by the machine",
       LinkDirection::kSource,
       "",
       {false, false, gps},
       Joined({devices, {modem, desktop}})},
      {"source, a device chosen", LinkDirection::kSource, Dev("ttyACM1"), kGpsd,
       Joined({{Dev("ttyACM1"), gps}, allButAcm, {modem, desktop}})},
      {"source, the built-in GPS chosen", LinkDirection::kSource, gps, kGpsd,
       Joined({{gps}, devices, {modem, desktop}})},
      {"source, a device that is gone", LinkDirection::kSource, "/dev/ttyUSB7", kNoGps,
       Joined({{"/dev/ttyUSB7"}, devices, {modem, desktop}})},
      {"source, the modem's GPS chosen", LinkDirection::kSource, modem, kNoGps,
       Joined({{modem}, devices, {desktop}})},
      {"destination, nothing chosen", LinkDirection::kDestination, "", kGpsd,
       Joined({devices, VirtualPorts()})},
      {"destination, a virtual port chosen", LinkDirection::kDestination, "COM5:", kGpsd,
       Joined({{"COM5:"}, devices, virtualButCom5})},
      {"destination, a long COM name as the link keeps it", LinkDirection::kDestination,
       "$device\\COM12:", kNoGps, Joined({{"COM12:"}, devices, VirtualPorts()})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    auto dialog = Dialog(c.direction, c.current, c.gps);
    ASSERT_NE(List(*dialog), nullptr);
    ASSERT_NE(Edit(*dialog), nullptr);
    ASSERT_NE(Button(*dialog, QDialogButtonBox::Ok), nullptr);
    EXPECT_EQ(Ports(*dialog), c.expected);

    const QList<QListWidgetItem*> selected = List(*dialog)->selectedItems();
    // With no current port nothing is preselected and OK stays disabled.
    if (c.current.empty()) {
      EXPECT_TRUE(selected.isEmpty());
      EXPECT_TRUE(Edit(*dialog)->text().isEmpty());
      EXPECT_FALSE(Button(*dialog, QDialogButtonBox::Ok)->isEnabled());
    } else {
      ASSERT_EQ(selected.size(), 1);
      EXPECT_EQ(List(*dialog)->row(selected.front()), 0);
      EXPECT_EQ(Edit(*dialog)->text().toStdString(), c.expected.front());
      // OK at once keeps the current port, in the form the user chose it.
      QTest::mouseClick(Button(*dialog, QDialogButtonBox::Ok), Qt::LeftButton);
      EXPECT_EQ(dialog->result(), QDialog::Accepted);
      EXPECT_EQ(dialog->SelectedPort(), c.expected.front());
    }
  }
}

TEST_F(SerialPortDialogTest, NamesTheBuiltInGpsRowButReturnsItsPort) {
  auto dialog = Dialog(LinkDirection::kSource, "", kGpsd);
  EXPECT_EQ(List(*dialog)->item(0)->text(), QStringLiteral("gpsd://127.0.0.1:2947 (built-in GPS)"));
  Tap(*dialog, 0);
  QTest::mouseClick(Button(*dialog, QDialogButtonBox::Ok), Qt::LeftButton);
  EXPECT_EQ(dialog->SelectedPort(), kGpsd.driverInterface);
  // The modem and desktop-location rows are always the last two for a source.
  const int last = List(*dialog)->count() - 1;
  EXPECT_EQ(List(*dialog)->item(last - 1)->text(), QStringLiteral("modem: (Modem GPS)"));
  EXPECT_EQ(List(*dialog)->item(last)->text(), QStringLiteral("geoclue: (Desktop location)"));
}

TEST_F(SerialPortDialogTest, TappingARowAndOkReturnsThatPort) {
  auto dialog = Dialog(LinkDirection::kDestination, "COM5:", kNoGps);
  // Row 0 is COM5:, rows 1 to 7 are the seven devices, so row 8 is COM0:.
  const int row = static_cast<int>(Devices().size()) + 1;  // past "COM5:" and the devices: COM0:
  ASSERT_EQ(Ports(*dialog)[row], "COM0:");
  Tap(*dialog, row);
  EXPECT_EQ(Edit(*dialog)->text(), QStringLiteral("COM0:"));
  QTest::mouseClick(Button(*dialog, QDialogButtonBox::Ok), Qt::LeftButton);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->SelectedPort(), "COM0:");
}

TEST_F(SerialPortDialogTest, FreeEntryReturnsTheTypedPath) {
  auto dialog = Dialog(LinkDirection::kSource, Dev("ttyACM1"), kGpsd);
  QLineEdit* edit = Edit(*dialog);
  // An empty edit line disables OK.
  edit->clear();
  EXPECT_FALSE(Button(*dialog, QDialogButtonBox::Ok)->isEnabled());
  // /dev/pts/7 matches no row, but any non-empty text enables OK.
  QTest::keyClicks(edit, QStringLiteral("/dev/pts/7"));
  // A name no row stands for leaves no row selected.
  EXPECT_TRUE(List(*dialog)->selectedItems().isEmpty());
  ASSERT_TRUE(Button(*dialog, QDialogButtonBox::Ok)->isEnabled());
  QTest::mouseClick(Button(*dialog, QDialogButtonBox::Ok), Qt::LeftButton);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->SelectedPort(), "/dev/pts/7");
}

TEST_F(SerialPortDialogTest, TypingAListedNameSelectsItsRow) {
  auto dialog = Dialog(LinkDirection::kDestination, "", kNoGps);
  // Typing is matched against each row's port, not its label.
  QTest::keyClicks(Edit(*dialog), QStringLiteral("COM3:"));
  const QList<QListWidgetItem*> selected = List(*dialog)->selectedItems();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected.front()->data(Qt::UserRole).toString(), QStringLiteral("COM3:"));
  EXPECT_EQ(Edit(*dialog)->text(), QStringLiteral("COM3:"));
}

TEST_F(SerialPortDialogTest, FocusOnTheListChoosesNothingByItself) {
  auto dialog = Dialog(LinkDirection::kSource, "", kGpsd);
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  // Giving the list focus must not make Qt pick a current row that would fill the edit line.
  List(*dialog)->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(List(*dialog)->hasFocus());
  EXPECT_TRUE(Edit(*dialog)->text().isEmpty());
  EXPECT_FALSE(Button(*dialog, QDialogButtonBox::Ok)->isEnabled());
  // Calling accept() directly gets past the disabled button, so this checks that the dialog itself
  // refuses an empty choice.
  dialog->accept();
  EXPECT_EQ(dialog->result(), QDialog::Rejected);  // still open: nothing to confirm
  EXPECT_EQ(dialog->SelectedPort(), "");
}

TEST_F(SerialPortDialogTest, CancelReturnsNothing) {
  auto dialog = Dialog(LinkDirection::kSource, Dev("ttyACM1"), kGpsd);
  // Both a tap and a typed edit are discarded by Cancel, leaving SelectedPort empty.
  Tap(*dialog, 1);
  QTest::keyClicks(Edit(*dialog), QStringLiteral("x"));
  QTest::mouseClick(Button(*dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(dialog->SelectedPort(), "");
}

TEST_F(SerialPortDialogTest, RowsAndButtonsAreFingerSizedAtEachScale) {
  // The minimum height grows with the scale: 36 pixels at 1, 72 at 2.
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    auto dialog = Dialog(LinkDirection::kDestination, "", kNoGps, scale);
    QListWidget* list = List(*dialog);
    for (int row = 0; row < list->count(); ++row) {
      EXPECT_GE(list->visualItemRect(list->item(row)).height(), 36 * scale) << row;
    }
    // A row spans the list, so a tap anywhere on it counts.
    EXPECT_GE(list->visualItemRect(list->item(0)).width(), list->viewport()->width() - 8);
    EXPECT_GE(Button(*dialog, QDialogButtonBox::Ok)->height(), 36 * scale);
    EXPECT_GE(Button(*dialog, QDialogButtonBox::Cancel)->height(), 36 * scale);
    EXPECT_GE(Edit(*dialog)->height(), 36 * scale);
  }
}

}  // namespace
}  // namespace orv::ui
