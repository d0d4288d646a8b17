/*
 * Drives the coordinate controls as a user would: a single-axis edit control made of a hemisphere
 * box and degree, minute and second fields, and a pair of latitude and longitude controls with
 * style buttons and whole-position copy and paste. Helpers find child widgets by object name and
 * send them simulated keys and clicks, so each check goes through the same key handling as typing
 * does. Shown reads back what is on screen, skipping hidden fields, so one helper fits every
 * style. Values are compared within the finest step the style shows, and paste failures are read
 * back from a ScriptedPrompter that records each message.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/scripted_prompter.h"
#include "ui/dialogs/nav/coordinate_edit_ctrl.h"
#include "ui/dialogs/nav/coordinate_pair.h"
#include "ui/dialogs/nav/position_clipboard.h"

namespace orv::ui {
namespace {

constexpr CoordinateStyle kAllStyles[] = {CoordinateStyle::kTraditional,
                                          CoordinateStyle::kDecimalMinutes,
                                          CoordinateStyle::kDecimalDegrees};
// Object names in display order; Shown and the round-trip copy both rely on this order.
const char* const kNumberFields[] = {"degrees", "minutes", "seconds"};

QLineEdit* Field(const QWidget& control, const char* name) {
  // A missing field is recorded as a non-fatal failure naming it, and the null is still returned.
  QLineEdit* edit = control.findChild<QLineEdit*>(QString::fromLatin1(name));
  EXPECT_NE(edit, nullptr) << name;
  return edit;
}

QComboBox* Hemisphere(const QWidget& control) {
  return control.findChild<QComboBox*>(QStringLiteral("hemisphere"));
}

CCoordinateEditCtrl* Control(const CCoordinatePair& pair, const char* name) {
  // The pair's two controls are found by the object names "latitudeEdit" and "longitudeEdit".
  return pair.findChild<CCoordinateEditCtrl*>(QString::fromLatin1(name));
}

// The finest step of a style in degrees (seconds are shown to 0.001).
double Resolution(CoordinateStyle style) {
  // Traditional shows seconds to 0.001, a step of about 2.78e-7 degrees; decimal minutes show
  // 0.0001 minute, about 1.67e-6 degrees. Decimal degrees leave the switch and get 1e-8, matching
  // the eight decimals of "12.51000000".
  switch (style) {
    case CoordinateStyle::kTraditional:
      return 0.001 / 3600.0;
    case CoordinateStyle::kDecimalMinutes:
      return 0.0001 / 60.0;
    case CoordinateStyle::kDecimalDegrees:
      break;
  }
  return 1e-8;
}

// What the user sees: the hemisphere, then each number field the style shows.
std::vector<QString> Shown(const CCoordinateEditCtrl& control) {
  // The hemisphere comes first, then the visible fields: {"N", "12", "30", "36.000"} in
  // traditional style, {"N", "12.51000000"} in decimal degrees.
  std::vector<QString> texts{Hemisphere(control)->currentText()};
  for (const char* name : kNumberFields) {
    const QLineEdit* edit = Field(control, name);
    if (!edit->isHidden()) texts.push_back(edit->text());
  }
  return texts;
}

// Selects the field's text and types over it, key by key.
void Retype(QLineEdit* edit, const QString& keys) {
  // Selecting first makes the keys replace the field's text rather than add to it.
  edit->selectAll();
  QTest::keyClicks(edit, keys);
}

void Clear(QLineEdit* edit) {
  edit->selectAll();
  // Emptying the field by a key, not by setText, lets the control react as it would to the user.
  QTest::keyClick(edit, Qt::Key_Delete);
}

// Keys as the keyboard sends them: each to whatever has the focus then.
void TypeAtFocus(const QString& keys) {
  for (const QChar key : keys) {
    // Focus is read again for every key because the control moves it itself, when a field fills or
    // a blank is typed.
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key.toLatin1());
  }
}

void SetClipboard(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

std::string Clipboard() {
  return QGuiApplication::clipboard()->text().toStdString();
}

TEST(CoordinateEntryTest, ValuesSurviveTheFieldsInEveryStyle) {
  // Values whose rounding comes near a carry: 59.9999 minutes and 59'59.999" are the largest texts
  // the decimal-minutes and traditional styles can show below the next unit.
  const double lateMinute = 12.0 + 59.9999 / 60.0;
  const double lateSecond = 7.0 + (59.0 * 60.0 + 59.999) / 3600.0;
  const struct {
    CoordinateAxis axis;
    double degrees;
  } kCases[] = {
      {CoordinateAxis::kLatitude, 0.0},          {CoordinateAxis::kLatitude, 90.0},
      {CoordinateAxis::kLatitude, -90.0},        {CoordinateAxis::kLatitude, lateMinute},
      {CoordinateAxis::kLatitude, -lateSecond},  {CoordinateAxis::kLongitude, 0.0},
      {CoordinateAxis::kLongitude, 180.0},       {CoordinateAxis::kLongitude, -180.0},
      {CoordinateAxis::kLongitude, -lateMinute}, {CoordinateAxis::kLongitude, 100 + lateSecond},
  };
  for (const CoordinateStyle style : kAllStyles) {
    for (const auto& test : kCases) {
      SCOPED_TRACE(testing::Message() << "style " << static_cast<int>(style) << " axis "
                                      << static_cast<int>(test.axis) << " value " << test.degrees);
      CCoordinateEditCtrl source(test.axis, 1, nullptr, style);
      ASSERT_TRUE(source.SetDegrees(test.degrees));
      ASSERT_TRUE(source.Degrees().has_value());
      // Setting rounds to the style's nearest step, so the value read back may differ by half a
      // step; 1e-12 covers floating-point error.
      EXPECT_NEAR(*source.Degrees(), test.degrees, Resolution(style) / 2 + 1e-12);

      // Only a negative value is south or west; 0.0 shows N or E.
      const bool south = test.degrees < 0;
      const bool latitude = test.axis == CoordinateAxis::kLatitude;
      EXPECT_EQ(Hemisphere(source)->currentText(),
                latitude ? (south ? "S" : "N") : (south ? "W" : "E"));
      for (const char* name : {"minutes", "seconds"}) {
        const QLineEdit* edit = Field(source, name);
        if (!edit->isHidden()) {
          // Minutes and seconds never show 60 or more; rounding carries into the field before.
          EXPECT_LT(edit->text().toDouble(), 60.0) << name;
        }
      }

      // The shown texts typed into a fresh control give the same value back.
      CCoordinateEditCtrl target(test.axis, 1, nullptr, style);
      for (const char* name : kNumberFields) {
        const QLineEdit* shown = Field(source, name);
        if (!shown->isHidden()) Retype(Field(target, name), shown->text());
      }
      // Typing the hemisphere letter into the degrees field sets the hemisphere box, so the
      // target's sign comes from a key rather than from the box.
      QTest::keyClick(Field(target, "degrees"), Hemisphere(source)->currentText().at(0).toLatin1());
      EXPECT_EQ(Shown(target), Shown(source));
      ASSERT_TRUE(target.Degrees().has_value());
      // Both controls hold values parsed from the same texts, so they agree to floating-point
      // precision, not just within a step.
      EXPECT_DOUBLE_EQ(*target.Degrees(), *source.Degrees());
    }
  }
}

TEST(CoordinateEntryTest, SwitchingTheStyleKeepsTheValue) {
  CCoordinatePair pair(1);
  pair.show();
  CCoordinateEditCtrl* latitude = Control(pair, "latitudeEdit");
  ASSERT_NE(latitude, nullptr);
  ASSERT_NE(Control(pair, "longitudeEdit"), nullptr);
  Retype(Field(*latitude, "degrees"), QStringLiteral("12"));
  Retype(Field(*latitude, "minutes"), QStringLiteral("30"));
  // 12°30'36" is 12 + 30/60 + 36/3600 = 12.51 degrees, or 30.6 minutes in decimal minutes, as each
  // step expects.
  Retype(Field(*latitude, "seconds"), QStringLiteral("36"));

  const struct {
    const char* button;
    CoordinateStyle style;
    std::vector<QString> latitude;
    std::vector<QString> longitude;
  } kSteps[] = {
      {"styleDecimalMinutes",
       CoordinateStyle::kDecimalMinutes,
       {"N", "12", "30.6000"},
       {"E", "0", "0.0000"}},
      {"styleDecimalDegrees",
       CoordinateStyle::kDecimalDegrees,
       {"N", "12.51000000"},
       {"E", "0.00000000"}},
      {"styleTraditional",
       CoordinateStyle::kTraditional,
       {"N", "12", "30", "36.000"},
       {"E", "0", "0", "0.000"}},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.button);
    auto* button = pair.findChild<QRadioButton*>(QString::fromLatin1(step.button));
    ASSERT_NE(button, nullptr);
    // On the indicator: only the indicator and the label take a click.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    EXPECT_EQ(pair.Style(), step.style);
    EXPECT_EQ(Shown(*latitude), step.latitude);
    // The longitude was never typed and shows zero east in each style.
    EXPECT_EQ(Shown(*Control(pair, "longitudeEdit")), step.longitude);
    ASSERT_TRUE(pair.Position().has_value());
    // The value stays 12.51 through all three switches, so changing style rewrites the fields
    // without losing precision.
    EXPECT_NEAR(pair.Position()->LatitudeDegrees(), 12.51, 1e-9);
  }
}

TEST(CoordinateEntryTest, OutOfRangeKeysAreRefusedWithAHint) {
  // Each row types `keys` and expects the field to keep only `kept`, with `hint` shown and
  // `degrees` as the value. Seconds "60": "6" is taken, "0" would make 60 and is refused, giving
  // 12.5 + 6/3600. Degrees "91" at 12.5: "9" stays with the 30 minutes, giving 9.5. At 90° in
  // decimal minutes "0." is kept and "5" refused, since 90°0.5' passes the pole.
  const struct {
    CoordinateAxis axis;
    CoordinateStyle style;
    double start;
    const char* field;
    bool replace;  // select the field's text first, else type at its end
    const char* keys;
    const char* kept;
    const char* hint;
    double degrees;
  } kCases[] = {
      {CoordinateAxis::kLatitude, CoordinateStyle::kTraditional, 12.1, "minutes", false, "0", "6",
       "Minutes 0 to 59", 12.1},
      {CoordinateAxis::kLatitude, CoordinateStyle::kTraditional, 12.5, "seconds", true, "60", "6",
       "Seconds 0 to 59.999", 12.5 + 6 / 3600.0},
      {CoordinateAxis::kLatitude, CoordinateStyle::kTraditional, 12.5, "seconds", true, "5.1234",
       "5.123", "Seconds to 3 decimals", 12.5 + 5.123 / 3600.0},
      {CoordinateAxis::kLatitude, CoordinateStyle::kTraditional, 12.5, "degrees", true, "91", "9",
       "Degrees 0 to 90", 9.5},
      {CoordinateAxis::kLatitude, CoordinateStyle::kTraditional, 12.5, "minutes", true, "x", "30",
       "Minutes: digits only", 12.5},
      {CoordinateAxis::kLongitude, CoordinateStyle::kDecimalMinutes, 12.5, "minutes", true,
       "1.23456", "1.2345", "Minutes to 4 decimals", 12 + 1.2345 / 60},
      {CoordinateAxis::kLatitude, CoordinateStyle::kDecimalMinutes, 90.0, "minutes", true, "0.5",
       "0.", "Latitude at most 90\u00B0", 90.0},
      {CoordinateAxis::kLongitude, CoordinateStyle::kDecimalDegrees, 0.0, "degrees", true, "181",
       "18", "Degrees 0 to 180", 18.0},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(testing::Message() << test.field << " " << test.keys);
    CCoordinateEditCtrl control(test.axis, 1, nullptr, test.style);
    control.show();
    ASSERT_TRUE(control.SetDegrees(test.start));
    QLabel* hint = control.findChild<QLabel*>(QStringLiteral("hint"));
    ASSERT_NE(hint, nullptr);
    // The hint is hidden until a key is refused.
    EXPECT_FALSE(hint->isVisible());
    QLineEdit* edit = Field(control, test.field);
    if (test.replace) {
      edit->selectAll();
    } else {
      edit->end(false);
    }
    QTest::keyClicks(edit, QString::fromLatin1(test.keys));

    EXPECT_EQ(edit->text(), QString::fromLatin1(test.kept));
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QString::fromUtf8(test.hint));
    // A refused key marks the field with the dynamic property "invalid".
    EXPECT_TRUE(edit->property("invalid").toBool());
    ASSERT_TRUE(control.Degrees().has_value());
    // The value follows only the kept text; the refused keys leave no trace in it.
    EXPECT_NEAR(*control.Degrees(), test.degrees, 1e-9);

    // The next accepted key takes the hint away.
    QTest::keyClick(edit, Qt::Key_End);
    // Backspace at the end removes the last kept character, an accepted edit, which clears both
    // the hint and the property.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_FALSE(edit->property("invalid").toBool());
  }
}

TEST(CoordinateEntryTest, AnEmptyFieldLeavesNoValueAndHoldsNothingBack) {
  CCoordinateEditCtrl control(CoordinateAxis::kLatitude, 1);
  ASSERT_TRUE(control.SetDegrees(90.0));
  int changes = 0;
  QObject::connect(&control, &CCoordinateEditCtrl::Changed, [&changes] { ++changes; });
  Clear(Field(control, "degrees"));
  // An empty degrees field leaves the control with no value at all, not zero.
  EXPECT_FALSE(control.Degrees().has_value());
  // Without degrees the pole is no limit for the minutes.
  Retype(Field(control, "minutes"), QStringLiteral("45"));
  // The 45 minutes are kept, though with the 90 degrees set before they would pass the pole.
  EXPECT_EQ(Field(control, "minutes")->text(), QStringLiteral("45"));
  EXPECT_FALSE(control.Degrees().has_value());
  QTest::keyClicks(Field(control, "degrees"), QStringLiteral("12"));
  ASSERT_TRUE(control.Degrees().has_value());
  // 12 + 45/60 = 12.75.
  EXPECT_DOUBLE_EQ(*control.Degrees(), 12.75);
  EXPECT_EQ(changes, 3);  // none, 1 degree 45, 12 degrees 45
}

TEST(CoordinateEntryTest, KeysMoveFromFieldToField) {
  CCoordinateEditCtrl control(CoordinateAxis::kLatitude, 1);
  control.show();
  control.activateWindow();
  // Focus moves only inside an active window, and the key steps below follow the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&control));
  Field(control, "degrees")->setFocus();
  Field(control, "degrees")->selectAll();

  TypeAtFocus(QStringLiteral("12"));  // a full field moves on
  EXPECT_EQ(QApplication::focusWidget(), Field(control, "minutes"));
  TypeAtFocus(QStringLiteral("5 36.5s"));  // a blank ends a field; "s" is the hemisphere
  EXPECT_EQ(QApplication::focusWidget(), Field(control, "seconds"));
  // The minutes stay "5" while focused; the "s" in the seconds field sets the hemisphere to S and
  // adds no text.
  EXPECT_EQ(Shown(control), (std::vector<QString>{"S", "12", "5", "36.5"}));
  ASSERT_TRUE(control.Degrees().has_value());
  // 12 + 5/60 + 36.5/3600 ≈ 12.0934722, negative for south.
  EXPECT_NEAR(*control.Degrees(), -(12 + 5 / 60.0 + 36.5 / 3600.0), 1e-12);

  QTest::keyClick(Field(control, "seconds"), Qt::Key_Home);
  // Left at the start of a field moves the focus to the field before it.
  QTest::keyClick(Field(control, "seconds"), Qt::Key_Left);
  EXPECT_EQ(QApplication::focusWidget(), Field(control, "minutes"));
  QTest::keyClick(Field(control, "minutes"), Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget(), Field(control, "seconds"));
  // Leaving a field shows it as the style writes it.
  EXPECT_EQ(Field(control, "minutes")->text(), QStringLiteral("5"));
  QTest::keyClick(Field(control, "seconds"), Qt::Key_Tab);
  // Tab leaves the seconds and rewrites them to three decimals.
  EXPECT_EQ(Field(control, "seconds")->text(), QStringLiteral("36.500"));
}

TEST(CoordinateEntryTest, CopyAndPasteCarryThePositionBetweenPairs) {
  // The copied text is the same whatever the source style: hemisphere, degrees padded to two
  // digits for latitude and three for longitude, a degree sign, minutes to four decimals, an
  // apostrophe, a comma between the two and a closing semicolon. For -33.8688, 0.8688 × 60 =
  // 52.128 gives "S33°52.1280'"; for -179.99999, 0.99999 × 60 = 59.9994.
  const struct {
    CoordinateStyle from;
    CoordinateStyle to;
    double latitude;
    double longitude;
    const char* text;
  } kCases[] = {
      {CoordinateStyle::kTraditional, CoordinateStyle::kDecimalMinutes, -33.8688, 151.2093,
       "S33\u00B052.1280',E151\u00B012.5580';"},
      {CoordinateStyle::kDecimalDegrees, CoordinateStyle::kTraditional, 48.117301, -11.51872354,
       "N48\u00B007.0381',W011\u00B031.1234';"},
      {CoordinateStyle::kDecimalMinutes, CoordinateStyle::kDecimalDegrees, 0.0, -179.99999,
       "N00\u00B000.0000',W179\u00B059.9994';"},
  };
  ScriptedPrompter prompter;
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.text);
    CCoordinatePair source(1, nullptr, test.from);
    CCoordinatePair target(1, nullptr, test.to);
    LatLong position;
    position.SetDegrees(test.latitude, test.longitude);
    source.SetPosition(position);
    // A stale text proves the copy wrote the clipboard.
    SetClipboard("stale");

    ASSERT_TRUE(source.CopyEntirePosition());
    EXPECT_EQ(Clipboard(), test.text);
    ASSERT_TRUE(target.PasteEntirePosition(prompter));
    EXPECT_EQ(target.Style(), test.to);
    const std::optional<LatLong> copied = source.Position();
    const std::optional<LatLong> pasted = target.Position();
    ASSERT_TRUE(copied && pasted);
    // 0.0001/60 is one step of the copied minutes, the most the text can lose.
    EXPECT_NEAR(pasted->LatitudeDegrees(), copied->LatitudeDegrees(), 0.0001 / 60);
    EXPECT_NEAR(pasted->LongitudeDegrees(), copied->LongitudeDegrees(), 0.0001 / 60);
  }

  // A position written by hand reads as well.
  CCoordinatePair target(1);
  // Blanks, a missing degree sign and seconds are all read: 12'33.48" is 12.558 minutes, so
  // 151.2093 degrees.
  SetClipboard("S 33 52.128', E 151\u00B012'33.48\"");
  ASSERT_TRUE(target.PasteEntirePosition(prompter));
  EXPECT_NEAR(target.Position()->LatitudeDegrees(), -33.8688, 1e-9);
  EXPECT_NEAR(target.Position()->LongitudeDegrees(), 151.2093, 1e-9);
  // A successful paste asks nothing.
  EXPECT_TRUE(prompter.Asked().empty());

  // Nothing to copy while a field is being typed.
  Clear(Field(*Control(target, "longitudeEdit"), "degrees"));
  // With a field emptied there is no position, so the copy fails and the clipboard keeps the
  // hand-written text.
  EXPECT_FALSE(target.CopyEntirePosition());
  EXPECT_EQ(Clipboard(), "S 33 52.128', E 151\u00B012'33.48\"");
}

TEST(CoordinateEntryTest, PastingSomethingElseAsksOnceAndChangesNothing) {
  // Refused texts: empty, a word, a latitude alone, 95° of latitude, 60 minutes, and a third part
  // after the longitude.
  const char* const kClipboards[] = {
      "",
      "hello",
      "N12\u00B030.6000'",
      "N95\u00B000.0000',E011\u00B000.0000';",
      "N12\u00B060.0000',E011\u00B000.0000';",
      "N12\u00B030.6000',E011\u00B031.0000',W1;",
  };
  for (const char* clipboard : kClipboards) {
    SCOPED_TRACE(clipboard);
    CCoordinatePair pair(1);
    LatLong position;
    position.SetDegrees(12.51, 11.5);
    pair.SetPosition(position);
    const std::vector<QString> latitude = Shown(*Control(pair, "latitudeEdit"));
    const std::vector<QString> longitude = Shown(*Control(pair, "longitudeEdit"));
    SetClipboard(clipboard);
    ScriptedPrompter prompter;

    EXPECT_FALSE(pair.PasteEntirePosition(prompter));
    const std::vector<Prompt> asked = prompter.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "Paste entire Position");
    EXPECT_EQ(asked[0].icon, PromptIcon::kExclamation);
    EXPECT_EQ(asked[0].buttons, PromptButtons::kOk);
    // rfind at position 0 checks that the message starts with this prefix.
    EXPECT_EQ(asked[0].text.rfind("The clipboard holds no position: ", 0), 0u) << asked[0].text;
    // A refused paste leaves every field as it was shown before.
    EXPECT_EQ(Shown(*Control(pair, "latitudeEdit")), latitude);
    EXPECT_EQ(Shown(*Control(pair, "longitudeEdit")), longitude);
    ASSERT_TRUE(pair.Position().has_value());
    EXPECT_DOUBLE_EQ(pair.Position()->LatitudeDegrees(), 12.51);
    EXPECT_DOUBLE_EQ(pair.Position()->LongitudeDegrees(), 11.5);
  }
}

TEST(CoordinateEntryTest, ReadOnlyControlsShowButDoNotChange) {
  CCoordinatePair pair(1);
  pair.show();
  LatLong position;
  position.SetDegrees(12.51, 11.5);
  pair.SetPosition(position);
  pair.SetReadOnly(true);
  CCoordinateEditCtrl& latitude = *Control(pair, "latitudeEdit");

  QTest::keyClicks(Field(latitude, "minutes"), QStringLiteral("9s"));
  QTest::keyClick(Hemisphere(latitude), Qt::Key_Down);
  // The minute key, the "s" and the Down key on the hemisphere box all leave the display
  // unchanged.
  EXPECT_EQ(Shown(latitude), (std::vector<QString>{"N", "12", "30", "36.000"}));
  // Refused keys in a read-only control show no hint.
  EXPECT_FALSE(latitude.findChild<QLabel*>(QStringLiteral("hint"))->isVisible());
  SetClipboard("S10\u00B000.0000',W010\u00B000.0000';");
  ScriptedPrompter prompter;
  EXPECT_FALSE(pair.PasteEntirePosition(prompter));
  EXPECT_DOUBLE_EQ(pair.Position()->LatitudeDegrees(), 12.51);
}

TEST(CoordinateEntryTest, FieldsAreFingerSizedAtEachScale) {
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    CCoordinatePair pair(scale);
    pair.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pair));
    for (const char* control : {"latitudeEdit", "longitudeEdit"}) {
      // Every field and box is at least 36 pixels high times the scale.
      EXPECT_GE(Hemisphere(*Control(pair, control))->height(), 36 * scale);
      for (const char* name : kNumberFields) {
        EXPECT_GE(Field(*Control(pair, control), name)->height(), 36 * scale) << name;
      }
    }
    for (const char* name : {"styleTraditional", "styleDecimalMinutes", "styleDecimalDegrees"}) {
      EXPECT_GE(pair.findChild<QRadioButton*>(QString::fromLatin1(name))->height(), 36 * scale);
    }
    // The widest seconds fit their field.
    QLineEdit* seconds = Field(*Control(pair, "latitudeEdit"), "seconds");
    seconds->setText(QStringLiteral("59.999"));
    // The widest seconds text fits without scrolling inside its field.
    EXPECT_GE(seconds->width(), seconds->fontMetrics().horizontalAdvance(seconds->text()));
  }
}

}  // namespace
}  // namespace orv::ui
