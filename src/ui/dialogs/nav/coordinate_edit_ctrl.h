#pragma once

#include <QString>
#include <QValidator>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "nav/coordinate_format.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;

namespace orv::ui {

// The look of the waypoint dialogs' coordinates: hemisphere letters in front
// of the degrees, seconds to a thousandth so that a pasted position (to
// 0.0001 minute) survives the traditional style.
inline constexpr std::uint32_t kCoordinateEditFlags =
    kCoordinateHemisphereLetters | kCoordinateHemisphereFirst | kCoordinateDecimalSeconds;

// One masked coordinate (latitude or longitude) over the core's
// CoordinateEdit: a hemisphere combo ("N"/"S", "E"/"W" or "+"/"-") and one
// small line edit per number field, separated by "°", "'" and "\"".
//
// Typing is checked keystroke by keystroke against the field's range and
// resolution and against the 90/180 degree limit of the whole coordinate. A
// refused keystroke leaves the field at its last good text and shows why in
// red under the fields ("Minutes 0 to 59"); the value is never bent to fit.
// An empty field (or a lone ".") is incomplete: the control then has no
// value until it is filled.
//
// Keys: a full field, or a blank, "°", "'" or "\"" moves on to the next
// field; Right at the end and Left or Backspace at the start cross to the
// neighbouring field; the hemisphere keys of the axis (N/S or E/W) and "+"
// or "-" set the hemisphere from any field.
//
// Object names: the caller names the control; its parts are "hemisphere"
// (QComboBox), "degrees", "minutes", "seconds" (QLineEdit, the unused ones
// hidden) and "hint" (QLabel, hidden while there is nothing to say).
class CCoordinateEditCtrl : public QWidget {
  Q_OBJECT

 public:
  // `scale` 1 or 2 multiplies the field heights (36 px at 1) and widths.
  CCoordinateEditCtrl(CoordinateAxis axis, int scale, QWidget* parent = nullptr,
                      CoordinateStyle style = CoordinateStyle::kTraditional,
                      std::uint32_t flags = kCoordinateEditFlags);

  CoordinateAxis Axis() const { return core_.Axis(); }
  CoordinateStyle Style() const { return core_.Style(); }
  // Rebuilds the fields for `style` and keeps the value, rounded to the new
  // style's resolution. An incomplete field counts as 0.
  void SetStyle(CoordinateStyle style);

  // Signed decimal degrees (negative south or west). False, with nothing
  // changed, beyond 90 or 180 degrees or not finite.
  bool SetDegrees(double signedDegrees);
  // Nothing while a field is incomplete.
  std::optional<double> Degrees() const;

  // Shows the value without letting it be changed; the texts can still be
  // selected.
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return readOnly_; }

  // The value model behind the fields, for the texts as shown.
  const CoordinateEdit& Core() const { return core_; }
  // Why the last keystroke was refused; empty when nothing is to be said.
  QString Hint() const;

 signals:
  // Degrees() gives something else: a typed digit, a hemisphere, a call.
  void Changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct NumberField {
    char letter = 'd';
    QLineEdit* edit = nullptr;
    QLabel* mark = nullptr;
    bool incomplete = false;
    // Why the last text was refused, until the hint shows it or a text is
    // accepted.
    std::optional<QString> refusal;
  };

  enum class Landing { kSelectAll, kAtStart, kAtEnd };

  void ApplyFields();
  void UpdateFieldWidths();
  void ShowCoreValue();
  int CoreIndex(char letter) const;
  NumberField* FieldOf(const QObject* editor);
  // The editors of the current style, in display order.
  std::vector<QWidget*> ActiveEditors() const;
  void FocusNeighbour(QWidget* from, int step, Landing landing);

  QValidator::State CheckText(NumberField& field, const QString& text);
  QString RefusalHint(int index, FieldError error, const QString& text) const;
  QString CoreText(int index) const;
  void OnTextEdited(NumberField& field);
  void OnEditingFinished(NumberField& field);
  void OnInputRejected(NumberField& field);
  void OnHemisphereChosen(int index);
  bool SetHemisphereFromKey(const QString& text);
  bool HandleKey(QWidget* editor, QKeyEvent* key);

  void ShowHint(NumberField& field, const QString& text);
  void ClearHint();
  void EmitIfChanged(const std::optional<double>& before);

  CoordinateEdit core_;
  int scale_;
  bool readOnly_ = false;
  bool updating_ = false;
  QComboBox* hemisphere_ = nullptr;
  QLabel* hint_ = nullptr;
  QString invalidStyleSheet_;
  // Degrees, minutes, seconds; each shown only when the style has it.
  NumberField fields_[3];
};

}  // namespace orv::ui
