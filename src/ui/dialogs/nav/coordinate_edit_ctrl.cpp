/*
 * Builds a masked coordinate editor on top of a CoordinateEdit core: a hemisphere combo and three
 * line edits, of which only those whose letter appears in the core's Layout() are shown. Each
 * keystroke first passes FieldValidator into CheckText, which tries the text on a copy of the
 * core. Accepted edits reach OnTextEdited, which writes them into the real core and emits Changed
 * when Degrees() differs. A refused keystroke leaves a refusal on its field, which OnInputRejected
 * shows as the red hint. Keys for crossing fields and setting the hemisphere run through
 * eventFilter and HandleKey, and updating_ keeps ShowCoreValue's own widget updates from being
 * written back into the core.
 */
#include "ui/dialogs/nav/coordinate_edit_ctrl.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QSizePolicy>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "nmea/number_text.h"
#include "ui/views/theme.h"

namespace orv::ui {
namespace {

// A finger-sized field: 9 mm at the handheld's 96 dpi, doubled at scale 2.
constexpr int kFieldHeight = 36;
// The flag bits that choose a style; the constructor clears them from the caller's flags and puts
// in the one for `style`, so the core never sees two styles at once.
constexpr std::uint32_t kStyleBits =
    kCoordinateTraditional | kCoordinateDecimalMinutes | kCoordinateDecimalDegrees;
constexpr QChar kDegreeSign(0x00B0);

QString Qs(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Ten to the power `exponent` by repeated multiplication; 0 or a negative exponent gives 1. For
// example, 3 gives 1000, the ticks per whole unit of a field with three decimals.
std::int64_t PowerOfTen(int exponent) {
  std::int64_t power = 1;
  for (int i = 0; i < exponent; ++i) power *= 10;
  return power;
}

// The longest text a field can hold: all integer digits of its largest value,
// the point and the decimals, or the printf width when that is more.
int MaxChars(const CoordinateField& field) {
  std::string whole;
  AppendInteger(whole, field.max_ticks / PowerOfTen(field.decimals));
  // For example, max_ticks 59999 with 3 decimals gives "59" (2 chars) plus the point and 3
  // decimals, so 6, unless the field's width is larger.
  const int chars = static_cast<int>(whole.size()) + (field.decimals > 0 ? field.decimals + 1 : 0);
  return std::max(chars, field.width);
}

QString FieldName(char letter) {
  switch (letter) {
    case 'm':
      return QStringLiteral("Minutes");
    case 's':
      return QStringLiteral("Seconds");
    default:
      return QStringLiteral("Degrees");
  }
}

// Neither accepted nor refused: the validator reports Intermediate and OnTextEdited marks the
// field incomplete. A lone point only counts in a field that takes decimals.
bool IsIncompleteText(const QString& trimmed, const CoordinateField& field) {
  return trimmed.isEmpty() || (field.decimals > 0 && trimmed == QLatin1String("."));
}

// Keys that close a field and move on, as the separators between fields do.
bool IsSeparatorKey(QChar c, const CoordinateField& field) {
  // These four are separators in every field, whatever its decimals.
  if (c == QLatin1Char(' ') || c == kDegreeSign || c == QLatin1Char('\'') ||
      c == QLatin1Char('"')) {
    return true;
  }
  // A point has no place in a whole-number field: it ends it.
  return field.decimals == 0 && (c == QLatin1Char('.') || c == QLatin1Char(','));
}

// Lets each field's line edit ask the control whether a text may stand;
// QLineEdit then refuses the keystroke itself and keeps its text and cursor.
class FieldValidator : public QValidator {
 public:
  using Check = std::function<State(const QString&)>;

  // The check runs on every validation of the edit's text; an Invalid result makes QLineEdit drop
  // the keystroke and emit inputRejected.
  FieldValidator(Check check, QObject* parent) : QValidator(parent), check_(std::move(check)) {}

  State validate(QString& input, int& /*pos*/) const override { return check_(input); }

 private:
  Check check_;
};

}  // namespace

// The scale is clamped to at least 1, so every size below that multiplies by scale_ stays
// positive.
CCoordinateEditCtrl::CCoordinateEditCtrl(CoordinateAxis axis, int scale, QWidget* parent,
                                         CoordinateStyle style, std::uint32_t flags)
    : QWidget(parent),
      core_(axis, (flags & ~kStyleBits) | StyleFlag(style)),
      scale_(std::max(scale, 1)) {
  const Theme theme(false, scale_);
  const int height = kFieldHeight * scale_;

  hemisphere_ = new QComboBox(this);
  hemisphere_->setObjectName(QStringLiteral("hemisphere"));
  hemisphere_->setAccessibleName(QStringLiteral("Hemisphere"));
  hemisphere_->setMinimumHeight(height);
  // Index 0 is always the positive side (N, E or "+") and index 1 the negative; ShowCoreValue and
  // SetHemisphereFromKey rely on this order.
  if (flags & kCoordinateHemisphereLetters) {
    const bool latitude = axis == CoordinateAxis::kLatitude;
    hemisphere_->addItem(latitude ? QStringLiteral("N") : QStringLiteral("E"));
    hemisphere_->addItem(latitude ? QStringLiteral("S") : QStringLiteral("W"));
  } else {
    hemisphere_->addItem(QStringLiteral("+"));
    hemisphere_->addItem(QStringLiteral("-"));
  }
  // Lets eventFilter block the combo's mouse and wheel input when read-only and route its key
  // presses through HandleKey.
  hemisphere_->installEventFilter(this);
  connect(hemisphere_, &QComboBox::currentIndexChanged, this,
          &CCoordinateEditCtrl::OnHemisphereChosen);

  // fields_[0..2] get the letters d, m and s; CoreIndex later maps each letter to its place in the
  // core's layout, or -1 when the style lacks it.
  const char letters[3] = {'d', 'm', 's'};
  const QString marks[3] = {QString(kDegreeSign), QStringLiteral("'"), QStringLiteral("\"")};
  const QString names[3] = {QStringLiteral("degrees"), QStringLiteral("minutes"),
                            QStringLiteral("seconds")};
  for (int i = 0; i < 3; ++i) {
    NumberField& field = fields_[i];
    field.letter = letters[i];
    field.edit = new QLineEdit(this);
    field.edit->setObjectName(names[i]);
    field.edit->setAccessibleName(FieldName(field.letter));
    field.edit->setMinimumHeight(height);
    field.edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field.edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The lambda keeps a reference into the member array fields_, whose elements do not move while
    // the control exists; the validator is parented to the edit, so it goes away with it.
    field.edit->setValidator(new FieldValidator(
        [this, &field](const QString& text) { return CheckText(field, text); }, field.edit));
    field.edit->installEventFilter(this);
    field.mark = new QLabel(marks[i], this);
    // textEdited fires only for user edits, not for setText, so ShowCoreValue's writes do not come
    // back through OnTextEdited.
    connect(field.edit, &QLineEdit::textEdited, this, [this, &field] { OnTextEdited(field); });
    connect(field.edit, &QLineEdit::editingFinished, this,
            [this, &field] { OnEditingFinished(field); });
    connect(field.edit, &QLineEdit::inputRejected, this,
            [this, &field] { OnInputRejected(field); });
  }

  hint_ = new QLabel(this);
  hint_->setObjectName(QStringLiteral("hint"));
  hint_->setFont(theme.SmallFont());
  hint_->setWordWrap(true);
  QPalette hintPalette = hint_->palette();
  hintPalette.setColor(QPalette::WindowText, theme.Colors().warning);
  hint_->setPalette(hintPalette);
  // The line stays reserved, so a hint does not push the dialog about.
  QSizePolicy hintPolicy = hint_->sizePolicy();
  hintPolicy.setRetainSizeWhenHidden(true);
  hint_->setSizePolicy(hintPolicy);
  hint_->hide();
  // A frame 2 px wide per unit of scale in the warning colour; ShowHint puts it on the refused
  // field and ClearHint removes it.
  invalidStyleSheet_ = QStringLiteral("QLineEdit { border: %1px solid %2; }")
                           .arg(2 * scale_)
                           .arg(theme.Colors().warning.name());

  // The hemisphere stays where the flags put it whatever the style.
  const bool hemisphereFirst = core_.Layout().front() == 'h';
  // Collects the widgets in display order for the tab chain; the hemisphere goes before or after
  // all three fields.
  std::vector<QWidget*> order;
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2 * scale_);
  if (hemisphereFirst) {
    row->addWidget(hemisphere_);
    row->addSpacing(4 * scale_);
    order.push_back(hemisphere_);
  }
  for (NumberField& field : fields_) {
    row->addWidget(field.edit);
    row->addWidget(field.mark);
    order.push_back(field.edit);
  }
  if (!hemisphereFirst) {
    row->addSpacing(4 * scale_);
    row->addWidget(hemisphere_);
    order.push_back(hemisphere_);
  }
  row->addStretch(1);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(row);
  column->addWidget(hint_);

  // Chains each widget to the next, so Tab follows the same order as the row.
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  // A label's buddy shortcut lands on the first field.
  setFocusProxy(order.front());

  // ApplyFields sets the visibility and maximum lengths before ShowCoreValue writes any text into
  // the fields.
  ApplyFields();
  ShowCoreValue();
}

// The value is read before the core changes, so EmitIfChanged compares against the old one, which
// is nullopt when a field was incomplete.
void CCoordinateEditCtrl::SetStyle(CoordinateStyle style) {
  if (style == Style()) return;
  const std::optional<double> before = Degrees();
  core_.SetStyle(style);
  ApplyFields();
  ShowCoreValue();
  ClearHint();
  EmitIfChanged(before);
}

// A value the core refuses leaves the fields, the hint and the signal untouched.
bool CCoordinateEditCtrl::SetDegrees(double signedDegrees) {
  const std::optional<double> before = Degrees();
  if (!core_.SetDegrees(signedDegrees)) return false;
  ShowCoreValue();
  ClearHint();
  EmitIfChanged(before);
  return true;
}

// Only fields present in the current layout can make the value incomplete; hidden fields are
// ignored.
std::optional<double> CCoordinateEditCtrl::Degrees() const {
  for (const NumberField& field : fields_) {
    if (CoreIndex(field.letter) >= 0 && field.incomplete) return std::nullopt;
  }
  return core_.Degrees();
}

// The combo has no read-only mode of its own, so eventFilter, HandleKey and SetHemisphereFromKey
// check readOnly_ to keep it from changing.
void CCoordinateEditCtrl::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  for (NumberField& field : fields_) field.edit->setReadOnly(readOnly);
  ClearHint();
}

// Empty whenever the hint label is hidden, whatever text it holds.
QString CCoordinateEditCtrl::Hint() const {
  return hint_->isHidden() ? QString() : hint_->text();
}

bool CCoordinateEditCtrl::eventFilter(QObject* watched, QEvent* event) {
  // A read-only combo swallows presses, double clicks and wheel turns, so it can neither open nor
  // step to the other hemisphere.
  if (watched == hemisphere_ && readOnly_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        return true;
      default:
        break;
    }
  }
  // Key presses from every watched widget, the combo and the line edits alike, go to HandleKey;
  // returning true consumes the key.
  if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
    return HandleKey(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
  }
  return QWidget::eventFilter(watched, event);
}

// Field widths come from the font metrics and the style's frame width, so either change calls for
// new widths.
void CCoordinateEditCtrl::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    UpdateFieldWidths();
  }
  QWidget::changeEvent(event);
}

// Hides the fields whose letter the style lacks, forgets their incomplete state and refusals, and
// limits each shown field to its longest possible text.
void CCoordinateEditCtrl::ApplyFields() {
  for (NumberField& field : fields_) {
    const int index = CoreIndex(field.letter);
    field.edit->setHidden(index < 0);
    field.mark->setHidden(index < 0);
    field.incomplete = false;
    field.refusal.reset();
    if (index >= 0) field.edit->setMaxLength(MaxChars(core_.Fields()[index]));
  }
  UpdateFieldWidths();
}

void CCoordinateEditCtrl::UpdateFieldWidths() {
  const QFontMetrics metrics(font());
  const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  // Room for the red frame of a refused entry and the line edit's own margins.
  const int chrome = 2 * frame + 2 * (2 * scale_) + 8 * scale_;
  for (NumberField& field : fields_) {
    const int index = CoreIndex(field.letter);
    if (index < 0) continue;
    const int chars = MaxChars(core_.Fields()[index]);
    field.edit->setFixedWidth(metrics.horizontalAdvance(QString(chars, QLatin1Char('0'))) + chrome);
  }
}

// Sets updating_ around the writes, because setCurrentIndex emits currentIndexChanged and would
// otherwise send the shown hemisphere back into the core.
void CCoordinateEditCtrl::ShowCoreValue() {
  updating_ = true;
  for (NumberField& field : fields_) {
    const int index = CoreIndex(field.letter);
    if (index < 0) continue;
    field.edit->setText(CoreText(index));
    field.incomplete = false;
    field.refusal.reset();
  }
  hemisphere_->setCurrentIndex(core_.Value().negative ? 1 : 0);
  updating_ = false;
}

// The position of the letter in the core's layout, which is also the index of that field in the
// core. For example, in a layout "hdm", 'm' gives 2 and 's' gives -1.
int CCoordinateEditCtrl::CoreIndex(char letter) const {
  const std::size_t at = core_.Layout().find(letter);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

QString CCoordinateEditCtrl::CoreText(int index) const {
  // The core pads to the printf width with blanks; the right-aligned field
  // shows the same without them getting in the way of the cursor.
  return Qs(core_.FieldText(static_cast<std::size_t>(index))).trimmed();
}

// Null for the combo or any other widget that is not one of the three line edits.
CCoordinateEditCtrl::NumberField* CCoordinateEditCtrl::FieldOf(const QObject* editor) {
  for (NumberField& field : fields_) {
    if (field.edit == editor) return &field;
  }
  return nullptr;
}

// Walks the core's layout letters, so fields the style lacks are never included and the order is
// the core's.
std::vector<QWidget*> CCoordinateEditCtrl::ActiveEditors() const {
  std::vector<QWidget*> editors;
  for (char letter : core_.Layout()) {
    if (letter == 'h') {
      editors.push_back(hemisphere_);
      continue;
    }
    for (const NumberField& field : fields_) {
      if (field.letter == letter) editors.push_back(field.edit);
    }
  }
  return editors;
}

// Does nothing when `from` is not an active editor or the step would go past either end. The
// landing only applies to a line edit; the combo just takes focus.
void CCoordinateEditCtrl::FocusNeighbour(QWidget* from, int step, Landing landing) {
  const std::vector<QWidget*> editors = ActiveEditors();
  const auto at = std::find(editors.begin(), editors.end(), from);
  if (at == editors.end()) return;
  const auto position = (at - editors.begin()) + step;
  if (position < 0 || position >= static_cast<std::ptrdiff_t>(editors.size())) return;
  QWidget* target = editors[static_cast<std::size_t>(position)];
  target->setFocus(Qt::OtherFocusReason);
  auto* edit = qobject_cast<QLineEdit*>(target);
  if (edit == nullptr) return;
  switch (landing) {
    case Landing::kSelectAll:
      edit->selectAll();
      break;
    case Landing::kAtStart:
      edit->setCursorPosition(0);
      break;
    case Landing::kAtEnd:
      edit->end(false);
      break;
  }
}

// Returns Invalid for a field the style lacks. Any refusal is stored on the field so that
// OnInputRejected can explain it.
QValidator::State CCoordinateEditCtrl::CheckText(NumberField& field, const QString& text) {
  const int index = CoreIndex(field.letter);
  if (index < 0) return QValidator::Invalid;
  const QString trimmed = text.trimmed();
  if (IsIncompleteText(trimmed, core_.Fields()[static_cast<std::size_t>(index)])) {
    return QValidator::Intermediate;
  }
  // Checked against the other fields as they stand, without touching them.
  CoordinateEdit probe = core_;
  const FieldError error =
      probe.SetFieldText(static_cast<std::size_t>(index), trimmed.toStdString());
  if (error == FieldError::kNone) return QValidator::Acceptable;
  field.refusal = RefusalHint(index, error, trimmed);
  return QValidator::Invalid;
}

// Turns a core error into the words shown under the fields, such as "Minutes 0 to 59" for a
// whole-number minutes field.
QString CCoordinateEditCtrl::RefusalHint(int index, FieldError error, const QString& text) const {
  const CoordinateField& field = core_.Fields()[static_cast<std::size_t>(index)];
  const QString name = FieldName(field.letter);
  switch (error) {
    case FieldError::kOutOfRange: {
      // Within its own range on an empty coordinate: the other fields already
      // take the whole value to the pole or the date line.
      CoordinateEdit empty(core_.Axis(), core_.Flags());
      if (empty.SetFieldText(static_cast<std::size_t>(index), text.toStdString()) ==
          FieldError::kNone) {
        return core_.Axis() == CoordinateAxis::kLatitude
                   ? QStringLiteral("Latitude at most 90") + kDegreeSign
                   : QStringLiteral("Longitude at most 180") + kDegreeSign;
      }
      // The field's own range: max_ticks divided by 10 to the power of decimals, whole for degrees
      // and with the field's decimals for the others.
      std::string range = " 0 to ";
      const std::int64_t unit = PowerOfTen(field.decimals);
      if (field.letter == 'd') {
        AppendInteger(range, field.max_ticks / unit);
      } else {
        AppendFixed(range, static_cast<double>(field.max_ticks) / static_cast<double>(unit),
                    field.decimals);
      }
      return name + Qs(range);
    }
    // Too many decimals: a whole-number field says so outright, and the others name how many
    // decimals they take.
    case FieldError::kTooFine:
      if (field.decimals == 0) return QStringLiteral("Whole %1 only").arg(name.toLower());
      return name + QStringLiteral(" to %1 decimals").arg(field.decimals);
    // Every other error is a text the field cannot read.
    default:
      return field.decimals == 0 ? name + QStringLiteral(": digits only")
                                 : name + QStringLiteral(": digits and one point only");
  }
}

// Ignored while ShowCoreValue is writing or when the field is not in the layout.
void CCoordinateEditCtrl::OnTextEdited(NumberField& field) {
  const int index = CoreIndex(field.letter);
  if (updating_ || index < 0) return;
  const std::optional<double> before = Degrees();
  const auto coreIndex = static_cast<std::size_t>(index);
  const QString text = field.edit->text().trimmed();
  if (IsIncompleteText(text, core_.Fields()[coreIndex])) {
    // Counted as 0 meanwhile, so that it does not hold the other fields back.
    core_.SetFieldText(coreIndex, "0");
    field.incomplete = true;
  } else {
    // A text the core refuses also leaves the field incomplete, so Degrees() gives nothing.
    field.incomplete = core_.SetFieldText(coreIndex, text.toStdString()) != FieldError::kNone;
  }
  field.refusal.reset();
  ClearHint();
  EmitIfChanged(before);
  // A full field goes on to the next one, as a masked entry does.
  QLineEdit* edit = field.edit;
  // Moves on only when the user has typed the last character at the end of a full field with no
  // selection.
  if (edit->hasFocus() && !edit->hasSelectedText() && edit->text().size() >= edit->maxLength() &&
      edit->cursorPosition() == edit->text().size()) {
    FocusNeighbour(edit, +1, Landing::kSelectAll);
  }
}

// An incomplete field keeps its text as typed; otherwise it is replaced by the core's formatted
// text, and only if that differs.
void CCoordinateEditCtrl::OnEditingFinished(NumberField& field) {
  const int index = CoreIndex(field.letter);
  if (index < 0 || field.incomplete) return;
  // "30.6" is shown as the style writes it once the field is left.
  const QString shown = CoreText(index);
  if (field.edit->text() != shown) field.edit->setText(shown);
}

// A read-only control shows no hint. The refusal is cleared once used, so a stale one is never
// shown for a later rejection.
void CCoordinateEditCtrl::OnInputRejected(NumberField& field) {
  const int index = CoreIndex(field.letter);
  if (index < 0 || readOnly_) return;
  // No validated refusal: the field was full, which its range explains.
  const QString text =
      field.refusal ? *field.refusal : RefusalHint(index, FieldError::kOutOfRange, QString());
  field.refusal.reset();
  ShowHint(field, text);
}

// Does nothing when the layout has no hemisphere, while ShowCoreValue writes, or when the combo
// reports index -1.
void CCoordinateEditCtrl::OnHemisphereChosen(int index) {
  const int coreIndex = CoreIndex('h');
  if (updating_ || index < 0 || coreIndex < 0) return;
  const std::optional<double> before = Degrees();
  core_.SetFieldText(static_cast<std::size_t>(coreIndex),
                     hemisphere_->itemText(index).toStdString());
  ClearHint();
  EmitIfChanged(before);
}

// Upper-cases the key, so "n" works like "N"; "+" and "-" work on both axes. The caller passes
// exactly one character.
bool CCoordinateEditCtrl::SetHemisphereFromKey(const QString& text) {
  const QChar c = text.front().toUpper();
  int index = -1;
  if (c == QLatin1Char('+')) {
    index = 0;
  } else if (c == QLatin1Char('-')) {
    index = 1;
  } else if (Axis() == CoordinateAxis::kLatitude) {
    if (c == QLatin1Char('N')) index = 0;
    if (c == QLatin1Char('S')) index = 1;
  } else {
    if (c == QLatin1Char('E')) index = 0;
    if (c == QLatin1Char('W')) index = 1;
  }
  if (index < 0) return false;
  // Read-only still returns true, so the letter is consumed and never reaches a field.
  if (!readOnly_) hemisphere_->setCurrentIndex(index);
  return true;
}

bool CCoordinateEditCtrl::HandleKey(QWidget* editor, QKeyEvent* key) {
  // Keys with Ctrl, Alt or Meta go on unchanged, so shortcuts such as copy and paste still work in
  // the fields.
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  auto* edit = qobject_cast<QLineEdit*>(editor);
  // The combo has no cursor and counts as both at the start and at the end, so Left and Right
  // always leave it.
  const bool atStart = edit == nullptr || (!edit->hasSelectedText() && edit->cursorPosition() == 0);
  const bool atEnd = edit == nullptr ||
                     (!edit->hasSelectedText() && edit->cursorPosition() == edit->text().size());
  switch (key->key()) {
    case Qt::Key_Right:
      if (!atEnd) return false;
      FocusNeighbour(editor, +1, Landing::kAtStart);
      return true;
    case Qt::Key_Left:
      if (!atStart) return false;
      FocusNeighbour(editor, -1, Landing::kAtEnd);
      return true;
    case Qt::Key_Backspace:
      if (edit == nullptr || !atStart) break;
      FocusNeighbour(editor, -1, Landing::kAtEnd);
      return true;
    // Tab and Backtab keep the normal focus chain.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return false;
    default:
      break;
  }
  // A single typed character may set the hemisphere or, in a line edit, act as a separator;
  // anything else is left to the line edit and its validator.
  const QString text = key->text();
  if (text.size() == 1) {
    if (SetHemisphereFromKey(text)) return true;
    const NumberField* field = FieldOf(editor);
    const int index = field ? CoreIndex(field->letter) : -1;
    if (index >= 0 &&
        IsSeparatorKey(text.front(), core_.Fields()[static_cast<std::size_t>(index)])) {
      FocusNeighbour(editor, +1, Landing::kSelectAll);
      return true;
    }
  }
  // The combo would change the hemisphere on any other key.
  return editor == hemisphere_ && readOnly_;
}

// Clears first, so only one field carries the red frame; the "invalid" property marks which field
// ClearHint must reset.
void CCoordinateEditCtrl::ShowHint(NumberField& field, const QString& text) {
  ClearHint();
  hint_->setText(text);
  hint_->show();
  field.edit->setProperty("invalid", true);
  field.edit->setStyleSheet(invalidStyleSheet_);
}

// Only fields marked invalid lose their style sheet, so the others keep theirs.
void CCoordinateEditCtrl::ClearHint() {
  hint_->hide();
  hint_->clear();
  for (NumberField& field : fields_) {
    if (!field.edit->property("invalid").toBool()) continue;
    field.edit->setProperty("invalid", false);
    field.edit->setStyleSheet(QString());
  }
}

// A switch between a value and nullopt also counts as a change; emptying a field therefore emits
// Changed.
void CCoordinateEditCtrl::EmitIfChanged(const std::optional<double>& before) {
  if (Degrees() != before) emit Changed();
}

}  // namespace orv::ui
